/*
 * Runs one mode at a time on screen 0 and keeps the records its hooks are given. A start copies a
 * catalogue row into the shared driver settings, builds the colour table, fills the mode record
 * from both, then releases the running mode if it is another one and runs the new init. Each tick
 * and the final stop refresh that same record and use the row index saved by the start, so a start
 * has to come before them, with the drawing surface already attached.
 */
#include "saver/velm.h"

#include "saver/mode_choice.h"

#include <cstring>
#include <ctime>

#include "xdraw/color.h"
#include "xdraw/utils.h"

namespace {

constexpr int kRampColours = 64;
constexpr int kScreens = 1;  // only screen 0 is ever used

ModeInfo mode_infos[kScreens];
ScreenInfo screen_infos[kScreens];
DriverSettings driver_settings;

int chosen_index = 0;
ModeEntry* current_mode = nullptr;
ModeEntry* const default_mode = nullptr;  // what a null entry falls back to: nothing here

// The user's choice: the rows the pick may fall on and the pace of ticks.
ModeSet allowed_modes = kAllModes;
ModePace mode_pace = kPaceAsDesigned;
int required_row = -1;  // a row the next start takes whatever the pick says, or -1

} // namespace

ModeInfo* get_mode_info(int screen, Window window, bool view_switch)
{
    ModeInfo* mi = &mode_infos[screen];
    const DriverSettings& ds = driver_settings;
    // Runs once per record, until a reset clears MI_SET_UP. The pixel values and the mono and 3D
    // flags come from the colour table, so it must be built before the first call. With a ramp of
    // 64, white is index 64 and black 65, just past the ramp's 0 to 63.
    if (!(mi->flags & MI_SET_UP)) {
        std::memset(mi, 0, sizeof *mi);
        mi->display = ds.display;
        mi->screen_handle = nullptr;
        mi->screen = mi->screen_id = screen;
        mi->num_screens = mi->screen_limit = ds.screen_count;
        mi->black_pixel = static_cast<uint32_t>(colour_table.ramp_count + 1);
        mi->white_pixel = static_cast<uint32_t>(colour_table.ramp_count);
        mi->screen_info = &screen_infos[screen];
        const bool mono = ds.mono || colour_table.ramp_count <= 2;
        if (mono)
            mi->flags |= MI_MONO;
        for (int bit = 0; bit < 3; ++bit)
            if (ds.further_switches[bit])
                mi->flags |= 1u << (3 + bit);
        if (ds.install)
            mi->flags |= MI_INSTALL;
        if (ds.debug)
            mi->flags |= MI_DEBUG;
        if (ds.use3d && !ds.mono && colour_table.ramp_count > 2)
            mi->flags |= MI_USE3D;
        if (ds.verbose)
            mi->flags |= MI_VERBOSE;
        if (ds.fullrandom)
            mi->flags |= MI_FULLRANDOM;
        if (ds.wireframe)
            mi->flags |= MI_WIREFRAME;
        mi->flags |= MI_SET_UP;
    }
    // The size is read only when the window handle changes; ticks on the same window reuse the
    // stored width and height.
    if (window != mi->window) {
        mi->window = window;
        XWindowAttributes attributes;
        XGetWindowAttributes(mi->display, window, &attributes);
        mi->width = attributes.width;
        mi->height = attributes.height;
    }
    if (view_switch)
        mi->flags |= MI_VIEW_SWITCH;
    else
        mi->flags &= ~MI_VIEW_SWITCH;

    // The root window's attributes: a null handle, which the drawing layer answers too.
    XWindowAttributes root;
    XGetWindowAttributes(mi->display, nullptr, &root);
    mi->depth = root.depth;
    mi->visual = nullptr;
    mi->window_kind = 0;

    std::memcpy(mi->colour_info, mi->screen_info->colour_info, sizeof mi->colour_info);
    mi->root_window = nullptr;
    mi->delta3d = ds.delta3d;
    mi->delay = ds.delay;
    mi->batchcount = ds.batchcount;
    mi->cycles = ds.cycles;
    mi->size = ds.size;
    mi->saturation = ds.saturation;
    mi->imagefile = ds.imagefile;
    return mi;
}

// A null entry leaves everything as it was. Otherwise current_mode becomes null, whichever entry
// was passed.
void run_release_hook(ModeEntry* entry, ModeInfo* mi)
{
    if (!entry)
        return;
    mi->mode_entry = entry;
    if (entry->release)
        entry->release(mi);
    entry->flags &= ~ME_INITIALISED;
    current_mode = nullptr;
}

void run_init_hook(ModeEntry* entry, ModeInfo* mi)
{
    if (!entry)
        entry = default_mode;
    if (!entry)
        return;
    // The old mode lets go before the new init runs. Restarting the same entry skips release, so
    // its init must cope with being run again.
    if (current_mode != entry)
        run_release_hook(current_mode, mi);
    mi->mode_entry = entry;
    entry->init(mi);
    entry->flags |= ME_INITIALISED;
    mi->flags |= MI_JUST_INITIALISED;
    current_mode = entry;
}

void run_draw_hook(ModeEntry* entry, ModeInfo* mi)
{
    if (!entry)
        entry = default_mode;
    if (!entry)
        return;
    mi->mode_entry = entry;
    entry->draw(mi);
    // Cleared only after the draw, so the first draw following an init still sees the flag.
    mi->flags &= ~MI_JUST_INITIALISED;
}

ModeInfo* set_up_mode_row(int row)
{
    chosen_index = row;
    const ModeEntry& entry = mode_catalogue[row];
    DriverSettings& ds = driver_settings;
    ds.delay = entry.delay;
    ds.batchcount = entry.batchcount;
    ds.cycles = entry.cycles;
    ds.size = entry.size;
    ds.saturation = entry.saturation;
    ds.imagefile = entry.imagefile;

    // Must precede get_mode_info, which reads the ramp count, just as the settings above must be
    // in place for it to copy.
    build_colour_table(kRampColours, entry.saturation);

    ModeInfo* mi = get_mode_info(0, drawing_surface.window, false);
    ScreenInfo* si = &screen_infos[0];
    si->npixels = si->colour_info[0] = colour_table.ramp_count;
    si->gc = drawing_surface.device_context;
    for (int i = 0; i < kRampColours; ++i)
        si->pixels[i] = static_cast<uint32_t>(i);
    // get_mode_info copied the screen's colour count before it was updated above, so the record
    // needs it set directly.
    mi->colour_info[0] = colour_table.ramp_count;
    mi->num_screens = 1;
    return mi;
}

void start_mode_row(int row) { run_init_hook(&mode_catalogue[row], set_up_mode_row(row)); }

void start_mode_for_second(int32_t second)
{
    // The pick is made even when a required row overrides it, so init finds the generator equally
    // far advanced either way.
    const int picked = pick_row_for_second(second, allowed_modes);
    start_mode_row(required_row >= 0 ? required_row : picked);
}

void start_random_mode() { start_mode_for_second(static_cast<int32_t>(std::time(nullptr))); }

void start_mode_at(int seed, int row)
{
    seed_random(seed);
    next_random();
    start_mode_row(row);
}

int draw_tick()
{
    ModeInfo* mi = get_mode_info(0, drawing_surface.window, false);
    run_draw_hook(&mode_catalogue[chosen_index], mi);
    // Whole division drops the remainder: a delay of 33333 passes 33 on to the pace.
    return paced_period(mode_catalogue[chosen_index].delay / 1000, mode_pace);
}

void stop_mode()
{
    ModeInfo* mi = get_mode_info(0, drawing_surface.window, false);
    run_release_hook(&mode_catalogue[chosen_index], mi);
}

int chosen_mode_index() { return chosen_index; }

const ModeEntry* current_mode_entry() { return current_mode; }

// Bits outside kAllModes are dropped first, so a set holding nothing else also counts as empty.
// The running mode is not touched.
void set_allowed_modes(ModeSet allowed) { allowed_modes = allowed & kAllModes ? allowed & kAllModes : kAllModes; }

ModeSet allowed_mode_set() { return allowed_modes; }

void set_mode_pace(ModePace pace) { mode_pace = pace; }

ModePace current_mode_pace() { return mode_pace; }

void require_mode_row(int row) { required_row = row >= 0 && row < kModeCount ? row : -1; }

int required_mode_row() { return required_row; }

void reset_mode_driver()
{
    // Release needs the record, settings and row index, so it comes before they are wiped. Without
    // the test, row 0 would be released even if no mode had started.
    if (current_mode)
        stop_mode();
    std::memset(mode_infos, 0, sizeof mode_infos);
    std::memset(screen_infos, 0, sizeof screen_infos);
    driver_settings = DriverSettings{};
    chosen_index = 0;
    current_mode = nullptr;
    allowed_modes = kAllModes;
    mode_pace = kPaceAsDesigned;
    required_row = -1;
    reset_mode_process_state();
}

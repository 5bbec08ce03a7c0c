#include "driver/velm.h"

#include "driver/mode_choice.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "xdraw/color.h"
#include "xdraw/utils.h"

namespace {

constexpr int kRampColours = 64;

// The run the calls without a run argument act on: one saver window's.
DriverRun default_run = {};
// The opened runs, newest first; the default run is not among them.
DriverRun* open_runs = nullptr;

// The latest run set up or started, for chosen_mode_index and
// current_mode_entry; null once it is closed, when latest_row keeps its row.
DriverRun* latest_run = &default_run;
int latest_row = 0;

ModeEntry* const default_mode = nullptr;  // what a null entry falls back to: nothing here

// The user's choice, the same for every run: the rows the pick may fall on
// and the pace of ticks.
ModeSet allowed_modes = kAllModes;
ModePace mode_pace = kPaceAsDesigned;
int required_row = -1;  // a row the next start takes whatever the pick says, or -1
int screen_count = 1;   // the screens the caller announced

// Makes a run's surface, colour table and generator active for a scope, and
// the ones before active again after it. What the run lacks stays as it is:
// its saved pointer stays null (the active ones never are).
class RunScope {
public:
    explicit RunScope(const DriverRun& run)
        : surface_(run.surface ? use_drawing_surface(run.surface) : nullptr),
          colours_(run.colours ? use_colour_table(run.colours) : nullptr),
          random_(run.random_state ? use_random_state(run.random_state) : nullptr)
    {
    }
    ~RunScope()
    {
        if (random_)
            use_random_state(random_);
        if (colours_)
            use_colour_table(colours_);
        if (surface_)
            use_drawing_surface(surface_);
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    DrawingSurface* surface_;
    ColourTable* colours_;
    int32_t* random_;
};

// Whether a run other than `run` has `entry` running: then the entry's
// per-screen array, shared by every screen, must outlive this run's release.
bool running_elsewhere(const DriverRun& run, const ModeEntry* entry)
{
    if (&run != &default_run && default_run.current_mode == entry)
        return true;
    for (const DriverRun* other = open_runs; other; other = other->next_open)
        if (other != &run && other->current_mode == entry)
            return true;
    return false;
}

ModeInfo* fill_mode_info(DriverRun& run, Window window, bool view_switch)
{
    ModeInfo* mi = &run.mode_info;
    const DriverSettings& ds = run.settings;
    const ColourTable& table = active_colour_table();
    if (!(mi->flags & MI_SET_UP)) {
        std::memset(mi, 0, sizeof *mi);
        mi->display = ds.display;
        mi->screen_handle = nullptr;
        mi->screen = mi->screen_id = run.screen;
        mi->num_screens = mi->screen_limit = ds.screen_count;
        mi->black_pixel = static_cast<uint32_t>(table.ramp_count + 1);
        mi->white_pixel = static_cast<uint32_t>(table.ramp_count);
        mi->screen_info = &run.screen_info;
        const bool mono = ds.mono || table.ramp_count <= 2;
        if (mono)
            mi->flags |= MI_MONO;
        for (int bit = 0; bit < 3; ++bit)
            if (ds.further_switches[bit])
                mi->flags |= 1u << (3 + bit);
        if (ds.install)
            mi->flags |= MI_INSTALL;
        if (ds.debug)
            mi->flags |= MI_DEBUG;
        if (ds.use3d && !ds.mono && table.ramp_count > 2)
            mi->flags |= MI_USE3D;
        if (ds.verbose)
            mi->flags |= MI_VERBOSE;
        if (ds.fullrandom)
            mi->flags |= MI_FULLRANDOM;
        if (ds.wireframe)
            mi->flags |= MI_WIREFRAME;
        mi->flags |= MI_SET_UP;
    }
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

// The record for the run's own window: the one its surface holds.
ModeInfo* own_mode_info(DriverRun& run) { return fill_mode_info(run, active_drawing_surface().window, false); }

void release_on(DriverRun& run, ModeEntry* entry, ModeInfo* mi)
{
    if (!entry)
        return;
    const bool shared = running_elsewhere(run, entry);
    mi->mode_entry = entry;
    if (!shared) {
        if (entry->release)
            entry->release(mi);
        entry->flags &= ~ME_INITIALISED;
    }
    run.current_mode = nullptr;
}

void init_on(DriverRun& run, ModeEntry* entry, ModeInfo* mi)
{
    if (!entry)
        entry = default_mode;
    if (!entry)
        return;
    if (run.current_mode != entry)
        release_on(run, run.current_mode, mi);
    mi->mode_entry = entry;
    entry->init(mi);
    entry->flags |= ME_INITIALISED;
    mi->flags |= MI_JUST_INITIALISED;
    run.current_mode = entry;
    latest_run = &run;
}

void draw_on(ModeEntry* entry, ModeInfo* mi)
{
    if (!entry)
        entry = default_mode;
    if (!entry)
        return;
    mi->mode_entry = entry;
    entry->draw(mi);
    mi->flags &= ~MI_JUST_INITIALISED;
}

// The row a start takes: the required one when set, else what its pick gave
// (the pick's draw is spent either way).
int started_row(int picked) { return required_row >= 0 ? required_row : picked; }

} // namespace

void open_driver_run(DriverRun* run, DrawingSurface* surface, int screen)
{
    *run = DriverRun{};
    run->surface = surface;
    run->colours = &run->own_colours;
    run->random_state = &run->own_random_state;
    run->own_random_state = 1;
    run->screen = screen;
    run->next_open = open_runs;
    open_runs = run;
}

void close_driver_run(DriverRun* run)
{
    if (run->current_mode)
        stop_run(run);
    for (DriverRun** link = &open_runs; *link; link = &(*link)->next_open) {
        if (*link == run) {
            *link = run->next_open;
            break;
        }
    }
    free_colour_table(run->own_colours);
    if (latest_run == run) {
        latest_row = run->chosen_index;
        latest_run = nullptr;
    }
    run->next_open = nullptr;
}

void announce_screens(int count) { screen_count = std::max(1, count); }

int announced_screens() { return screen_count; }

int free_screen_index()
{
    for (int screen = 0;; ++screen) {
        bool held = default_run.current_mode && default_run.screen == screen;
        for (const DriverRun* run = open_runs; run && !held; run = run->next_open)
            held = run->screen == screen;
        if (!held)
            return screen;
    }
}

ModeInfo* run_mode_info(DriverRun* run, Window window, bool view_switch)
{
    RunScope scope(*run);
    return fill_mode_info(*run, window, view_switch);
}

ModeInfo* set_up_run_row(DriverRun* run, int row)
{
    RunScope scope(*run);
    run->chosen_index = row;
    latest_run = run;
    const ModeEntry& entry = mode_catalogue[row];
    DriverSettings& ds = run->settings;
    ds.delay = entry.delay;
    ds.batchcount = entry.batchcount;
    ds.cycles = entry.cycles;
    ds.size = entry.size;
    ds.saturation = entry.saturation;
    ds.imagefile = entry.imagefile;

    build_colour_table(kRampColours, entry.saturation);
    const ColourTable& table = active_colour_table();

    ModeInfo* mi = own_mode_info(*run);
    ScreenInfo* si = &run->screen_info;
    si->npixels = si->colour_info[0] = table.ramp_count;
    si->gc = active_drawing_surface().device_context;
    for (int i = 0; i < kRampColours; ++i)
        si->pixels[i] = static_cast<uint32_t>(i);
    mi->colour_info[0] = table.ramp_count;
    // Room in the modes' per-screen arrays for every screen announced, and
    // at least for this one.
    mi->num_screens = std::max(screen_count, run->screen + 1);
    return mi;
}

void start_run_row(DriverRun* run, int row)
{
    ModeInfo* mi = set_up_run_row(run, row);
    RunScope scope(*run);
    init_on(*run, &mode_catalogue[row], mi);
}

void start_run_for_second(DriverRun* run, int32_t second, ModeSet avoid)
{
    RunScope scope(*run);
    start_run_row(run, started_row(pick_row_for_second(second, allowed_modes, avoid)));
}

void start_run_next(DriverRun* run, ModeSet avoid)
{
    RunScope scope(*run);
    start_run_row(run, started_row(pick_allowed_row_avoiding(next_random(), allowed_modes, avoid)));
}

void start_run_at(DriverRun* run, int seed, int row)
{
    RunScope scope(*run);
    seed_random(seed);
    next_random();
    start_run_row(run, row);
}

int tick_run(DriverRun* run)
{
    RunScope scope(*run);
    ModeInfo* mi = own_mode_info(*run);
    draw_on(&mode_catalogue[run->chosen_index], mi);
    return paced_period(mode_catalogue[run->chosen_index].delay / 1000, mode_pace);
}

void stop_run(DriverRun* run)
{
    RunScope scope(*run);
    ModeInfo* mi = own_mode_info(*run);
    release_on(*run, &mode_catalogue[run->chosen_index], mi);
}

ModeInfo* get_mode_info(int screen, Window window, bool view_switch)
{
    return screen == default_run.screen ? fill_mode_info(default_run, window, view_switch) : nullptr;
}

void run_release_hook(ModeEntry* entry, ModeInfo* mi) { release_on(default_run, entry, mi); }

void run_init_hook(ModeEntry* entry, ModeInfo* mi) { init_on(default_run, entry, mi); }

void run_draw_hook(ModeEntry* entry, ModeInfo* mi) { draw_on(entry, mi); }

ModeInfo* set_up_mode_row(int row) { return set_up_run_row(&default_run, row); }

void start_mode_row(int row) { start_run_row(&default_run, row); }

void start_mode_for_second(int32_t second) { start_run_for_second(&default_run, second); }

void start_random_mode() { start_mode_for_second(static_cast<int32_t>(std::time(nullptr))); }

void start_mode_at(int seed, int row) { start_run_at(&default_run, seed, row); }

int draw_tick() { return tick_run(&default_run); }

void stop_mode() { stop_run(&default_run); }

int chosen_mode_index() { return latest_run ? latest_run->chosen_index : latest_row; }

const ModeEntry* current_mode_entry() { return latest_run ? latest_run->current_mode : nullptr; }

void set_allowed_modes(ModeSet allowed) { allowed_modes = allowed & kAllModes ? allowed & kAllModes : kAllModes; }

ModeSet allowed_mode_set() { return allowed_modes; }

void set_mode_pace(ModePace pace) { mode_pace = pace; }

ModePace current_mode_pace() { return mode_pace; }

void require_mode_row(int row) { required_row = row >= 0 && row < kModeCount ? row : -1; }

int required_mode_row() { return required_row; }

void reset_mode_driver()
{
    if (default_run.current_mode)
        stop_mode();
    default_run = DriverRun{};
    latest_run = &default_run;
    latest_row = 0;
    allowed_modes = kAllModes;
    mode_pace = kPaceAsDesigned;
    required_row = -1;
    screen_count = 1;
    reset_mode_process_state();
}

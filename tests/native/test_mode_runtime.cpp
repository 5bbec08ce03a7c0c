// The catalogue and the mode driver: the rows' values, the periods they give,
// the filling of ModeInfo, the flag bits and the calling order of the hooks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "modes/mode.h"
#include "saver/velm.h"
#include "softgdi/softgdi.h"
#include "tools/canvas_run.h"
#include "xdraw/color.h"
#include "xdraw/utils.h"

namespace {

// What a row's refresh or change hook is: the shared clear-window function, the
// shared empty function, the row's own init, or a function of the mode's own.
enum class Hook { kClear, kEmpty, kInit, kOwn };
constexpr Hook kClear = Hook::kClear, kEmpty = Hook::kEmpty, kInit = Hook::kInit, kOwn = Hook::kOwn;

// One expected catalogue row, written out apart from the catalogue itself so that a changed
// default shows up as a failure. The delay is in microseconds; the driver turns it into
// milliseconds. Negative counts and sizes are compared as they stand.
struct Row {
    const char* name;
    int32_t delay, batchcount, cycles, size;
    float saturation;
    Hook refresh, change;
    const char* description;
};

// The position in this table is the row number, which the pick, the bits of a mode set and
// find_mode depend on, so a new mode has to go in at the same place here and in the catalogue. One
// row too many fails to compile, while one too few leaves a last row with a null name.
const Row kRows[kModeCount] = {
    {"blot", 200000, 6, 30, 1, 0.4f, kClear, kInit, "Shows Rorschach's ink blot test"},
    {"braid", 1000, 15, 100, 1, 1.0f, kEmpty, kInit, "Shows random braids and knots"},
    {"clock", 100000, -16, 200, -200, 1.0f, kOwn, kInit, "Shows Marl's clock"},
    {"coral", 60000, -3, 1, 35, 0.8f, kInit, kInit, "Shows a coral reef"},
    {"daisy", 100000, 300, 350, 1, 1.0f, kOwn, kInit, "Shows a meadow of daisies"},
    {"deco", 1000000, -30, 2, -10, 0.8f, kInit, kInit, "Shows art as ugly as sin"},
    {"drift", 10000, 30, 1, 1, 1.0f, kClear, kInit, "Shows cosmic drifting flame fractals"},
    {"fadeplot", 30000, 10, 1500, 1, 0.6f, kEmpty, kInit, "Shows a fading plot of sine squared"},
    {"flame", 750000, 20, 10000, 1, 1.0f, kClear, kInit, "Shows cosmic flame fractals"},
    {"forest", 400000, 100, 200, 1, 1.0f, kOwn, kInit, "Shows binary trees of a fractal forest"},
    {"galaxy", 100, -5, 250, -3, 1.0f, kEmpty, kInit, "Shows crashing spiral galaxies"},
    {"geometry", 10000, -10, 1, 1, 1.0f, kEmpty, kInit, "Shows morphing of a complete graph"},
    {"grav", 10000, -12, 1, 1, 1.0f, kEmpty, kInit, "Shows orbiting planets"},
    {"helix", 25000, 1, 100, 1, 1.0f, kOwn, kInit, "Shows string art"},
    {"hop", 10000, 1000, 2500, 1, 1.0f, kClear, kInit, "Shows real plane iterated fractals"},
    {"lightning", 10000, 1, 1, 1, 0.6f, kEmpty, kInit, "Shows Veck's fractal lightning bolts"},
    {"lisa", 25000, 1, 256, -1, 1.0f, kOwn, kOwn, "Shows animated lisajous loops"},
    {"lissie", 10000, 1, 2000, -200, 0.6f, kOwn, kInit, "Shows lissajous worms"},
    {"petal", 10000, -500, 400, 1, 1.0f, kOwn, kInit, "Shows various GCD Flowers"},
    {"qix", 30000, 1, 64, 1, 1.0f, kOwn, kInit, "Shows spinning lines a la Qix(tm)"},
    {"roll", 100000, 25, 1, -64, 0.6f, kEmpty, kInit, "Shows a rolling ball"},
    {"rotor", 10000, 4, 20, 1, 0.4f, kOwn, kInit, "Shows Dorn's Roto-Rooter"},
    {"sierpinski", 400000, 2000, 100, 1, 1.0f, kEmpty, kInit, "Shows Sierpinski's triangle"},
    {"sphere", 5000, 1, 20, 0, 1.0f, kOwn, kInit, "Shows a bunch of shaded spheres"},
    {"spiral", 5000, -40, 350, 1, 1.0f, kOwn, kInit, "Shows a helical locus of points"},
    {"spline", 30000, -6, 2048, 1, 0.4f, kOwn, kInit, "Shows colorful moving splines"},
    {"triangle", 10000, 1, 1, 1, 1.0f, kEmpty, kInit, "Shows a triangle mountain range"},
    {"turtle", 1000000, 1, 20, 1, 1.0f, kInit, kInit, "Shows turtle fractals"},
    {"vines", 200000, 0, 1, 1, 1.0f, kEmpty, kInit, "Shows fractals"},
};

// Whether some row other than `row` has `hook` among its hooks.
bool another_row_has(int row, ModeHook hook)
{
    // Hooks are compared by address. The test relies on different functions having different
    // addresses, so a link step that folds identical functions together could make two modes seem
    // to share one.
    for (int i = 0; i < kModeCount; ++i) {
        const ModeEntry& e = mode_catalogue[i];
        const ModeHook hooks[] = {e.init, e.draw, e.release, e.refresh, e.change};
        // The row itself is skipped because the hook asked about is its own. Sharing within one
        // row therefore goes unnoticed here, and callers compare the row's hooks with one another
        // themselves.
        if (i != row && std::find(std::begin(hooks), std::end(hooks), hook) != std::end(hooks))
            return true;
    }
    return false;
}

// Checks a built row's refresh or change hook against its column.
void expect_hook(int row, const char* column, ModeHook hook, Hook kind, ModeHook other_own)
{
    // The first three kinds name one exact function. An own hook has no name the test could use,
    // so it is pinned down by exclusion: not null, not shared, not another hook of the same row
    // and not found in another row.
    const ModeEntry& e = mode_catalogue[row];
    switch (kind) {
    case Hook::kClear:
        EXPECT_EQ(hook, clear_window_hook) << column;
        break;
    case Hook::kEmpty:
        EXPECT_EQ(hook, empty_hook) << column;
        break;
    case Hook::kInit:
        EXPECT_EQ(hook, e.init) << column;
        break;
    case Hook::kOwn:
        // A function of this mode alone, none of its other hooks.
        EXPECT_NE(hook, nullptr) << column;
        EXPECT_NE(hook, clear_window_hook) << column;
        EXPECT_NE(hook, empty_hook) << column;
        EXPECT_NE(hook, e.init) << column;
        EXPECT_NE(hook, e.draw) << column;
        EXPECT_NE(hook, e.release) << column;
        // other_own is the row's other hook when that column is kOwn too, and null otherwise,
        // which makes this a repeat of the null check. Lisa is the one row with both columns kOwn,
        // so its refresh and change must be two different functions.
        EXPECT_NE(hook, other_own) << column;
        EXPECT_FALSE(another_row_has(row, hook)) << column;
        break;
    }
}

TEST(Catalogue, RowsInOrderWithTheirDefaults)
{
    // The trace names the mode in the failure output, since the checks inside the loop would
    // otherwise not tell which row they were on.
    for (int i = 0; i < kModeCount; ++i) {
        const ModeEntry& e = mode_catalogue[i];
        const Row& r = kRows[i];
        SCOPED_TRACE(r.name);
        EXPECT_STREQ(e.name, r.name);
        EXPECT_EQ(e.delay, r.delay);
        EXPECT_EQ(e.batchcount, r.batchcount);
        EXPECT_EQ(e.cycles, r.cycles);
        EXPECT_EQ(e.size, r.size);
        EXPECT_EQ(e.saturation, r.saturation);  // single precision, as the ramp needs it
        EXPECT_STREQ(e.imagefile, "");
        EXPECT_STREQ(e.description, r.description);
        EXPECT_EQ(e.reserved_hook, nullptr);
        EXPECT_EQ(e.user_data, nullptr);
        // These stop the test at a missing hook, because a null init would make the comparisons
        // below meaningless.
        ASSERT_NE(e.init, nullptr);
        ASSERT_NE(e.draw, nullptr);
        ASSERT_NE(e.release, nullptr);
        // Looking the name up must lead back to the same position, which also rules out an earlier
        // row with the same name.
        EXPECT_EQ(find_mode(r.name), i);
        // Its refresh and change hooks are the ones its columns name.
        expect_hook(i, "refresh", e.refresh, r.refresh, r.change == kOwn ? e.change : nullptr);
        expect_hook(i, "change", e.change, r.change, r.refresh == kOwn ? e.refresh : nullptr);
    }
    // An unknown name gives -1, so a result has to be checked before it is used as an index into
    // the catalogue.
    EXPECT_EQ(find_mode("nothing"), -1);
    // 0.4f widened to double is 0.4000000059604645. A field kept as a double and set from 0.4
    // would fail here.
    EXPECT_EQ(static_cast<double>(mode_catalogue[0].saturation), 0.4000000059604645);
}

TEST(Catalogue, EveryRowHasAModeOfItsOwn)
{
    // Its init, draw and release are functions of its own: no shared hook
    // stands in for a mode, and no two rows share one.
    for (int i = 0; i < kModeCount; ++i) {
        const ModeEntry& e = mode_catalogue[i];
        SCOPED_TRACE(e.name);
        for (ModeHook hook : {e.init, e.draw, e.release}) {
            EXPECT_NE(hook, empty_hook);
            EXPECT_NE(hook, clear_window_hook);
            EXPECT_FALSE(another_row_has(i, hook));
        }
        // another_row_has leaves out the row it is given, so a mode using one function for two of
        // its hooks is caught only by these three comparisons.
        EXPECT_NE(e.init, e.draw);
        EXPECT_NE(e.draw, e.release);
        EXPECT_NE(e.init, e.release);
    }
}

// The delay is divided by 1000 and the fraction dropped: galaxy's 100 microseconds become 0,
// braid's 1000 become 1 and deco's 1000000 become 1000.
TEST(Driver, TickPeriodIsTheRowDelayInWholeMilliseconds)
{
    struct Case {
        const char* name;
        int period;
    } cases[] = {{"galaxy", 0}, {"braid", 1}, {"deco", 1000}, {"turtle", 1000}, {"qix", 30}, {"blot", 200}};
    for (const Case& c : cases) {
        // The run lives for one pass of the loop, so its mode is released before the next one
        // starts.
        CanvasRun run(find_mode(c.name), 1234, 64, 48);
        EXPECT_EQ(run.tick(), c.period) << c.name;
    }
}

TEST(Driver, PickIsAFunctionOfTheSecond)
{
    for (int32_t second : {1, 1800000000, 1766361600}) {
        // The driver uses this same generator, so the expected row has to be taken before the
        // start. It is the first number after seeding with the second, modulo the row count.
        seed_random(second);
        const int expected = next_random() % kModeCount;
        // The second round repeats the start after a mode has already run and drawn numbers, which
        // shows that the pick depends on the second alone and not on where the generator was left.
        for (int twice = 0; twice < 2; ++twice) {
            reset_mode_driver();
            SurfaceCanvas surface(32, 32);
            start_mode_for_second(second);
            EXPECT_EQ(chosen_mode_index(), expected) << second;
            stop_mode();
        }
    }
    // These tests have no fixture to clean up after them, so the driver is reset by hand for
    // whichever test comes next.
    reset_mode_driver();
}

// Drawing code reads its surroundings from ModeInfo, so this pins what a start puts there: the
// canvas's size and window, the colour numbers and the row's settings.
TEST(Driver, ModeInfoAfterStart)
{
    CanvasRun run(find_mode("qix"), 99, 300, 200);
    ModeInfo* mi = get_mode_info(0, run.canvas().window(), false);
    EXPECT_EQ(mi->display, nullptr);
    EXPECT_EQ(mi->screen, 0);
    EXPECT_EQ(mi->num_screens, 1);
    EXPECT_EQ(mi->screen_limit, 0);
    EXPECT_EQ(mi->window, run.canvas().window());
    EXPECT_EQ(mi->width, 300);
    EXPECT_EQ(mi->height, 200);
    EXPECT_EQ(mi->depth, 8);
    EXPECT_EQ(mi->colour_info[0], 64);
    // The ramp holds 64 colours, numbered 0 to 63. White and black follow straight after it as 64
    // and 65, so neither can be reached by stepping through the ramp.
    EXPECT_EQ(mi->black_pixel, 65u);
    EXPECT_EQ(mi->white_pixel, 64u);
    // The delay stays in microseconds here, 30000 for qix. The conversion to 30 milliseconds shows
    // only in the period a tick returns.
    EXPECT_EQ(mi->delay, 30000);
    EXPECT_EQ(mi->cycles, 64);
    EXPECT_STREQ(mi->imagefile, "");
    EXPECT_EQ(mi->mode_entry, &mode_catalogue[find_mode("qix")]);
    const ScreenInfo* si = mi->screen_info;
    // Fatal, because the lines below read through the pointer.
    ASSERT_NE(si, nullptr);
    EXPECT_EQ(si->npixels, 64);
    EXPECT_EQ(si->gc, run.canvas().dc());
    // Pixel i is simply palette index i, so a mode may use its position in the ramp and the pixel
    // value alike.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(si->pixels[i], static_cast<uint32_t>(i));
}

// Both fields are spoilt by hand to tell two kinds apart. The width is measured from the window
// and survives the next call as 17; the batch count is copied from the row again, so 555 goes back
// to qix's 1.
TEST(Driver, ModeInfoIsFilledOnceAndRefreshedAfter)
{
    CanvasRun run(find_mode("qix"), 99, 300, 200);
    ModeInfo* mi = get_mode_info(0, run.canvas().window(), false);
    mi->width = 17;        // not refilled while the window is the same
    mi->batchcount = 555;  // a copied setting: refreshed at every call
    mi = get_mode_info(0, run.canvas().window(), true);
    EXPECT_EQ(mi->width, 17);
    EXPECT_EQ(mi->batchcount, 1);
    // The view switch bit follows the last argument of the latest call: true sets it and the false
    // below clears it again, so it doesn't linger.
    EXPECT_NE(mi->flags & MI_VIEW_SWITCH, 0u);
    mi = get_mode_info(0, run.canvas().window(), false);
    EXPECT_EQ(mi->flags & MI_VIEW_SWITCH, 0u);
}

TEST(Driver, FlagBitsOverTheModesLife)
{
    const int row = find_mode("blot");
    {
        // The inner scope ends the run before the last check, so that the flags are also seen
        // after the destructor has released the mode.
        CanvasRun run(row, 5, 64, 64);
        ModeInfo* mi = get_mode_info(0, run.canvas().window(), false);
        EXPECT_EQ(mi->flags, MI_SET_UP | MI_JUST_INITIALISED);
        EXPECT_EQ(mode_catalogue[row].flags, ME_INITIALISED);
        EXPECT_EQ(current_mode_entry(), &mode_catalogue[row]);
        run.tick();
        // The first tick clears the just-initialised bit, so a mode sees it on its first draw at
        // most. The pointer was fetched before the tick and still shows the change.
        EXPECT_EQ(mi->flags, MI_SET_UP);
        stop_mode();
        // Stopping clears the initialised bit in the shared catalogue row as well as the current
        // entry. If the bit stayed, the row would look set up to whatever runs next.
        EXPECT_EQ(mode_catalogue[row].flags, 0u);
        EXPECT_EQ(current_mode_entry(), nullptr);
        start_mode_row(row);  // the destructor releases again
    }
    EXPECT_EQ(mode_catalogue[row].flags, 0u);
}

// Hooks are plain function pointers and can't carry a log of their own, so the calls are gathered
// in this one list, which a test has to clear before using it.
std::vector<std::string> hook_calls;
void init_a(ModeInfo*) { hook_calls.push_back("init a"); }
void draw_a(ModeInfo*) { hook_calls.push_back("draw a"); }
void release_a(ModeInfo*) { hook_calls.push_back("release a"); }
void init_b(ModeInfo*) { hook_calls.push_back("init b"); }

TEST(Driver, HookRunnersKeepOneModeCurrent)
{
    ModeEntry a{"a", init_a, draw_a, release_a, empty_hook, empty_hook, nullptr, nullptr, 0, 0, 0, 0, 1.0f, "", "", 0,
                nullptr};
    // Copied before any hook runs, so b starts with clear flags. It keeps a's draw and would log
    // "draw a", but it is never drawn here.
    ModeEntry b = a;
    b.init = init_b;
    b.release = nullptr;  // a row may lack release: the runner skips it
    ModeInfo mi{};
    hook_calls.clear();
    // A mode left current by an earlier test would be released by the first init below, so the
    // driver has to start with none.
    reset_mode_driver();

    run_init_hook(&a, &mi);
    run_init_hook(&a, &mi);  // the same mode again: no release in between
    run_draw_hook(&a, &mi);
    run_init_hook(&b, &mi);  // another mode: the current one is released first
    // With no release function nothing is logged, but the runner still has to clear b's flags and
    // leave no mode current, as the checks below require.
    run_release_hook(&b, &mi);
    run_init_hook(nullptr, &mi);  // no default mode: nothing happens
    run_draw_hook(nullptr, &mi);
    run_release_hook(nullptr, &mi);

    // The order is what matters: "release a" comes before "init b", so two modes are never set up
    // at once. The release of b and the three null calls leave no entry.
    EXPECT_EQ(hook_calls, (std::vector<std::string>{"init a", "init a", "draw a", "release a", "init b"}));
    EXPECT_EQ(a.flags, 0u);
    EXPECT_EQ(b.flags, 0u);
    EXPECT_EQ(current_mode_entry(), nullptr);
    // Neither the release nor the calls without a mode touch this pointer, so it still names the
    // last mode that was initialised. current_mode_entry, and not this field, tells whether a mode
    // is running.
    EXPECT_EQ(mi.mode_entry, &b);
}

} // namespace

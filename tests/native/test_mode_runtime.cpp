// The catalogue and the mode driver: the rows' values, the periods they give,
// the filling of ModeInfo, the flag bits and the calling order of the hooks,
// and several runs drawing at once, one per window.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "modes/mode.h"
#include "driver/velm.h"
#include "softgdi/softgdi.h"
#include "tests/native/toolkit/mode_run.h"
#include "tools/canvas_run.h"
#include "xdraw/color.h"
#include "xdraw/utils.h"

namespace {

// What a row's refresh or change hook is: the shared clear-window function, the
// shared empty function, the row's own init, or a function of the mode's own.
enum class Hook { kClear, kEmpty, kInit, kOwn };
// The enum is scoped, so these short names let the table below stay in narrow columns.
constexpr Hook kClear = Hook::kClear, kEmpty = Hook::kEmpty, kInit = Hook::kInit, kOwn = Hook::kOwn;

// The expected values are written out a second time here instead of being read from the catalogue,
// so a default changed by accident fails the comparison.
struct Row {
    const char* name;
    // The delay is in microseconds, though ticks answer milliseconds: qix's 30000 is a period of
    // 30.
    int32_t delay, batchcount, cycles, size;
    float saturation;
    // Hooks are told by kind, since a mode's own function is checked only by what it differs from.
    Hook refresh, change;
    const char* description;
};

// The place in this table is the row number, which the sets and the pick count by, so rows may not
// be reordered here alone. One row too many does not compile, and a missing one leaves a null name
// at the end that fails the name check. Lisa is the one row whose change hook is not its init.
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
    // The row itself is passed over, so a function used twice within one row is not found here.
    // Callers compare a row's own hooks with each other separately.
    for (int i = 0; i < kModeCount; ++i) {
        const ModeEntry& e = mode_catalogue[i];
        const ModeHook hooks[] = {e.init, e.draw, e.release, e.refresh, e.change};
        if (i != row && std::find(std::begin(hooks), std::end(hooks), hook) != std::end(hooks))
            return true;
    }
    return false;
}

// Checks a built row's refresh or change hook against its column.
void expect_hook(int row, const char* column, ModeHook hook, Hook kind, ModeHook other_own)
{
    // The hook is passed in beside its row so that the same checks serve both columns. The row is
    // needed for comparing with its init, draw and release.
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
        // This matters when both columns are kOwn, as for lisa, whose refresh and change must be
        // two functions. Otherwise other_own is null, and the check adds nothing to the null check
        // above.
        EXPECT_NE(hook, other_own) << column;
        EXPECT_FALSE(another_row_has(row, hook)) << column;
        break;
    }
}

TEST(Catalogue, RowsInOrderWithTheirDefaults)
{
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
        // These are fatal, unlike the checks before them, because the hook checks further down
        // compare against these pointers.
        ASSERT_NE(e.init, nullptr);
        ASSERT_NE(e.draw, nullptr);
        ASSERT_NE(e.release, nullptr);
        // The search has to lead back to the same row, which also rules out two rows of one name:
        // a single search could not answer both numbers.
        EXPECT_EQ(find_mode(r.name), i);
        // Its refresh and change hooks are the ones its columns name.
        expect_hook(i, "refresh", e.refresh, r.refresh, r.change == kOwn ? e.change : nullptr);
        expect_hook(i, "change", e.change, r.change, r.refresh == kOwn ? e.refresh : nullptr);
    }
    // An unknown name gives -1, so a result must be checked before it indexes the catalogue.
    EXPECT_EQ(find_mode("nothing"), -1);
    // Widened to double, the single precision 0.4 is 0.4000000059604645. A field kept in double
    // would hold a value nearer 0.4 and fail here.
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
            // The scan leaves out this row, so the three comparisons after the loop are what keeps
            // init, draw and release apart from each other.
            EXPECT_FALSE(another_row_has(i, hook));
        }
        EXPECT_NE(e.init, e.draw);
        EXPECT_NE(e.draw, e.release);
        EXPECT_NE(e.init, e.release);
    }
}

// The division by 1000 drops the remainder: galaxy's 100 microseconds become a period of 0 rather
// than being rounded up to 1, and braid's 1000 become exactly 1.
TEST(Driver, TickPeriodIsTheRowDelayInWholeMilliseconds)
{
    struct Case {
        const char* name;
        int period;
    } cases[] = {{"galaxy", 0}, {"braid", 1}, {"deco", 1000}, {"turtle", 1000}, {"qix", 30}, {"blot", 200}};
    for (const Case& c : cases) {
        CanvasRun run(find_mode(c.name), 1234, 64, 48);
        EXPECT_EQ(run.tick(), c.period) << c.name;
    }
}

TEST(Driver, PickIsAFunctionOfTheSecond)
{
    for (int32_t second : {1, 1800000000, 1766361600}) {
        seed_random(second);
        const int expected = next_random() % kModeCount;
        // The second pass starts from a reset driver with the same second. A pick that leaned on
        // anything left over from the first pass would differ.
        for (int twice = 0; twice < 2; ++twice) {
            reset_mode_driver();
            SurfaceCanvas surface(32, 32);
            start_mode_for_second(second);
            EXPECT_EQ(chosen_mode_index(), expected) << second;
            stop_mode();
        }
    }
    reset_mode_driver();
}

// The colours are 64 ramp entries at indices 0 to 63, with white at 64 and black at 65 just behind
// them. A pixel value is thus an index into the table, and the last loop checks that entry i is i.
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
    EXPECT_EQ(mi->black_pixel, 65u);
    EXPECT_EQ(mi->white_pixel, 64u);
    // ModeInfo keeps the row's microseconds; the conversion to milliseconds shows only in what a
    // tick answers.
    EXPECT_EQ(mi->delay, 30000);
    EXPECT_EQ(mi->cycles, 64);
    EXPECT_STREQ(mi->imagefile, "");
    EXPECT_EQ(mi->mode_entry, &mode_catalogue[find_mode("qix")]);
    const ScreenInfo* si = mi->screen_info;
    ASSERT_NE(si, nullptr);
    EXPECT_EQ(si->npixels, 64);
    EXPECT_EQ(si->gc, run.canvas().dc());
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(si->pixels[i], static_cast<uint32_t>(i));
}

TEST(Driver, ModeInfoIsFilledOnceAndRefreshedAfter)
{
    // The two kinds of field are told apart by spoiling one of each. The width belongs to the
    // window and keeps the 17 on the next call, while the batch count is copied from the row again
    // and returns to 1.
    CanvasRun run(find_mode("qix"), 99, 300, 200);
    ModeInfo* mi = get_mode_info(0, run.canvas().window(), false);
    mi->width = 17;        // not refilled while the window is the same
    mi->batchcount = 555;  // a copied setting: refreshed at every call
    mi = get_mode_info(0, run.canvas().window(), true);
    EXPECT_EQ(mi->width, 17);
    EXPECT_EQ(mi->batchcount, 1);
    // The view switch bit follows the argument of the latest call: true sets it, and the next call
    // with false takes it away again.
    EXPECT_NE(mi->flags & MI_VIEW_SWITCH, 0u);
    mi = get_mode_info(0, run.canvas().window(), false);
    EXPECT_EQ(mi->flags & MI_VIEW_SWITCH, 0u);
}

TEST(Driver, FlagBitsOverTheModesLife)
{
    const int row = find_mode("blot");
    {
        CanvasRun run(row, 5, 64, 64);
        ModeInfo* mi = get_mode_info(0, run.canvas().window(), false);
        // Two sets of flags are kept: the ModeInfo's for this run, and the catalogue row's, which
        // says that the mode holds state. Just after the start both show a fresh init.
        EXPECT_EQ(mi->flags, MI_SET_UP | MI_JUST_INITIALISED);
        EXPECT_EQ(mode_catalogue[row].flags, ME_INITIALISED);
        EXPECT_EQ(current_mode_entry(), &mode_catalogue[row]);
        run.tick();
        // The first draw ends the just-initialised state, so a mode can see that bit in one draw
        // only. The set-up bit stays.
        EXPECT_EQ(mi->flags, MI_SET_UP);
        stop_mode();
        EXPECT_EQ(mode_catalogue[row].flags, 0u);
        EXPECT_EQ(current_mode_entry(), nullptr);
        start_mode_row(row);  // the destructor releases again
    }
    EXPECT_EQ(mode_catalogue[row].flags, 0u);
}

// Hooks are plain function pointers and cannot capture a local, so the log has to live outside the
// test. The test clears it before use.
std::vector<std::string> hook_calls;
void init_a(ModeInfo*) { hook_calls.push_back("init a"); }
void draw_a(ModeInfo*) { hook_calls.push_back("draw a"); }
void release_a(ModeInfo*) { hook_calls.push_back("release a"); }
void init_b(ModeInfo*) { hook_calls.push_back("init b"); }

TEST(Driver, HookRunnersKeepOneModeCurrent)
{
    ModeEntry a{"a", init_a, draw_a, release_a, empty_hook, empty_hook, nullptr, nullptr, 0, 0, 0, 0, 1.0f, "", "", 0,
                nullptr};
    // The copy is taken before any hook has run, so its flags start at 0. Both entries keep the
    // name "a", so the runners must tell them apart by something other than the name.
    ModeEntry b = a;
    b.init = init_b;
    b.release = nullptr;  // a row may lack release: the runner skips it
    // A zeroed ModeInfo is enough, because the hooks here only log and never look at it.
    ModeInfo mi{};
    hook_calls.clear();
    reset_mode_driver();

    run_init_hook(&a, &mi);
    run_init_hook(&a, &mi);  // the same mode again: no release in between
    run_draw_hook(&a, &mi);
    run_init_hook(&b, &mi);  // another mode: the current one is released first
    run_release_hook(&b, &mi);
    run_init_hook(nullptr, &mi);  // no default mode: nothing happens
    run_draw_hook(nullptr, &mi);
    run_release_hook(nullptr, &mi);

    // Five entries show the order: "release a" stands before "init b", so the old mode is gone
    // before the new one starts. Releasing b adds no line since it has no hook, but its flag is
    // cleared all the same.
    EXPECT_EQ(hook_calls, (std::vector<std::string>{"init a", "init a", "draw a", "release a", "init b"}));
    EXPECT_EQ(a.flags, 0u);
    EXPECT_EQ(b.flags, 0u);
    EXPECT_EQ(current_mode_entry(), nullptr);
    // The calls with a null entry leave this pointer alone, so it still names the last real mode.
    EXPECT_EQ(mi.mode_entry, &b);
}

// Several runs at once, one per window: each draws on its own surface with its
// own colour table, generator and screen index, and draws exactly what it
// draws alone.

// What a start and its ticks drew: the call log from the surface's attachment
// on, the periods the ticks answered, and the canvas at the end.
struct Drawn {
    // The lines of the start come first, then those of each tick in turn, so an extra call in init
    // shifts everything behind it.
    std::vector<std::string> log;
    std::vector<int> periods;
    std::vector<uint32_t> pixels;
};

// A copy is needed because the canvas goes away with its run, while the comparison comes later. It
// takes width times height values as one unbroken block.
std::vector<uint32_t> pixels_of(const softgdi::Canvas& canvas)
{
    return std::vector<uint32_t>(canvas.pixels(), canvas.pixels() + canvas.width() * canvas.height());
}

// A row started at `seed` and ticked `ticks` times as the one saver window of
// a process runs it: the default run, on the process's own surface.
Drawn drawn_alone(int row, int seed, int width, int height, int ticks)
{
    Drawn d;
    {
        // The inner scope closes this run before the second one below starts, since both use the
        // process's default run.
        ModeRun run(row, width, height, seed);
        d.log = run.calls();
        for (int i = 0; i < ticks; ++i) {
            run.tick();
            // calls() holds what the latest step drew, not the whole run, so it has to be appended
            // after each tick or the lines are lost.
            d.log.insert(d.log.end(), run.calls().begin(), run.calls().end());
        }
        d.pixels = pixels_of(run.canvas());
    }
    // ModeRun answers marks, not periods: take them from a run of the same start.
    reset_mode_driver();
    // The same row, seed and size make this run repeat the one above, so its periods belong to
    // that log.
    CanvasRun periods(row, seed, width, height);
    for (int i = 0; i < ticks; ++i)
        d.periods.push_back(periods.tick());
    return d;
}

// A window of its own with a log, for the runs below.
struct LoggedWindow {
    // Opening the window attaches the log but starts no mode. The tests call one of the start
    // functions on run() themselves.
    LoggedWindow(int width, int height, int screen) : window(width, height, screen, &drawn.log) {}
    DriverRun* run() { return window.run(); }
    int tick()
    {
        const int period = tick_run(run());
        drawn.periods.push_back(period);
        return period;
    }
    const Drawn& result()
    {
        // The pixels are taken at the moment of this call, so it belongs after the last tick to be
        // compared. The reference is good only as long as this object lives.
        drawn.pixels = pixels_of(window.canvas());
        return drawn;
    }
    // Declared before the window on purpose: members are built in this order and destroyed in
    // reverse, so the log exists before the window gets its address and is still there while the
    // window closes.
    Drawn drawn;
    RunCanvas window;
};

void expect_same(const Drawn& got, const Drawn& alone, const char* what)
{
    EXPECT_EQ(got.log.size(), alone.log.size()) << what;
    // With both ends given, the search stops at the end of the shorter log instead of running past
    // it. If one log is just the beginning of the other, one iterator is at its end and the other
    // is not, which the condition below still reports.
    const auto differ = std::mismatch(got.log.begin(), got.log.end(), alone.log.begin(), alone.log.end());
    if (differ.first != got.log.end() || differ.second != alone.log.end())
        ADD_FAILURE() << what << ": the call logs part at line " << (differ.first - got.log.begin()) << ": "
                      << (differ.first != got.log.end() ? *differ.first : "(end)") << " against "
                      << (differ.second != alone.log.end() ? *differ.second : "(end)");
    EXPECT_EQ(got.periods, alone.periods) << what;
    // Compared inside EXPECT_TRUE so that a failure gives one line and not a listing of pixel
    // values.
    EXPECT_TRUE(got.pixels == alone.pixels) << what << ": the canvases differ";
}

// Reset on both sides: before, because other tests may have left settings or a chosen row behind,
// and after, so that announced screens and allowed sets do not leak out of here.
class DriverRuns : public testing::Test {
protected:
    void SetUp() override { reset_mode_driver(); }
    void TearDown() override { reset_mode_driver(); }
};

TEST_F(DriverRuns, TwoModesInterleavedTickByTickDrawWhatEachDrawsAlone)
{
    // Pairs of other saturations, so that the colour tables differ, and of
    // modes that draw random numbers between their ticks.
    struct Side {
        const char* mode;
        int seed, width, height;
    };
    struct Case {
        Side first, second;
        int ticks;
    } cases[] = {
        {{"qix", 11, 160, 120}, {"spline", 12, 120, 100}, 200},     // 1.0 and 0.4
        {{"lissie", 3, 200, 150}, {"coral", 4, 96, 80}, 150},       // 0.6 and 0.8
        {{"blot", 1766361600, 90, 70}, {"galaxy", 9, 140, 110}, 60},  // 0.4 and 1.0
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.first.mode) + " beside " + c.second.mode;
        SCOPED_TRACE(what);
        const int first_row = find_mode(c.first.mode), second_row = find_mode(c.second.mode);
        // The reference runs are made before any window opens. They use the default run on screen
        // 0, which the first window takes below.
        const Drawn first_alone = drawn_alone(first_row, c.first.seed, c.first.width, c.first.height, c.ticks);
        const Drawn second_alone =
            drawn_alone(second_row, c.second.seed, c.second.width, c.second.height, c.ticks);
        reset_mode_driver();
        // Announced before the starts, because the number of screens goes into each run's ModeInfo
        // when it starts.
        announce_screens(2);
        {
            LoggedWindow first(c.first.width, c.first.height, 0);
            LoggedWindow second(c.second.width, c.second.height, 1);
            start_run_at(first.run(), c.first.seed, first_row);
            start_run_at(second.run(), c.second.seed, second_row);
            // Taking turns at every tick is the hardest order for shared state: a number drawn
            // from a common generator or a colour table overwritten by the other run would alter
            // the very next tick.
            for (int i = 0; i < c.ticks; ++i) {
                first.tick();
                second.tick();
            }
            expect_same(first.result(), first_alone, c.first.mode);
            expect_same(second.result(), second_alone, c.second.mode);
        }
        reset_mode_driver();
    }
}

TEST_F(DriverRuns, TheDefaultRunAndAnOpenedRunDrawSideBySide)
{
    // One window on the process's own surface, as the tools run one, and a
    // second window of its own drawing between its ticks.
    const int qix = find_mode("qix"), rotor = find_mode("rotor");
    // Both reference drawings are finished before the two windows open, so neither can be touched
    // by the sharing under test.
    const Drawn qix_alone = drawn_alone(qix, 21, 150, 110, 120);
    const Drawn rotor_alone = drawn_alone(rotor, 22, 130, 100, 120);
    reset_mode_driver();
    Drawn got;
    {
        ModeRun one(qix, 150, 110, 21);
        got.log = one.calls();
        // The free index is asked for after the default run has started, otherwise it would be 0
        // and both would claim the same screen.
        LoggedWindow other(130, 100, free_screen_index());
        EXPECT_EQ(other.run()->screen, 1) << "screen 0 is the default run's while its mode runs";
        announce_screens(2);
        start_run_at(other.run(), 22, rotor);
        for (int i = 0; i < 120; ++i) {
            one.tick();
            got.log.insert(got.log.end(), one.calls().begin(), one.calls().end());
            other.tick();
        }
        got.pixels = pixels_of(one.canvas());
        got.periods = qix_alone.periods;  // ModeRun answers no periods; the other's are checked
        expect_same(other.result(), rotor_alone, "rotor");
    }
    // Compared after both runs are closed, which works because got holds copies of the log and
    // pixels.
    expect_same(got, qix_alone, "qix");
}

TEST_F(DriverRuns, OneModeOnTwoScreensKeepsAStateEachUntilTheLastStops)
{
    const int qix = find_mode("qix");
    const ModeEntry& entry = mode_catalogue[qix];
    const Drawn zero_alone = drawn_alone(qix, 5, 160, 120, 80);
    // Screen 1's reference is longer, 200 ticks against 80, because it goes on alone after screen
    // 0 has stopped.
    const Drawn one_alone = drawn_alone(qix, 6, 120, 90, 200);
    reset_mode_driver();
    announce_screens(2);
    {
        LoggedWindow zero(160, 120, 0), one(120, 90, 1);
        start_run_at(zero.run(), 5, qix);
        start_run_at(one.run(), 6, qix);
        for (LoggedWindow* w : {&zero, &one}) {
            // Each run carries its own ModeInfo. Screen index and gc must be those of its own
            // window, and asking for the info again must give this same object, not a shared one.
            const ModeInfo& mi = w->run()->mode_info;
            EXPECT_EQ(mi.screen, w == &zero ? 0 : 1);
            EXPECT_EQ(mi.num_screens, 2);
            EXPECT_EQ(mi.screen_info->gc, w->window.canvas().dc());
            EXPECT_EQ(run_mode_info(w->run(), w->window.canvas().window(), false), &mi);
        }
        for (int i = 0; i < 80; ++i) {
            zero.tick();
            one.tick();
        }
        // Screen 0 stops: qix's array stays, for screen 1 draws on in it.
        stop_run(zero.run());
        // The row's flag is shared by the runs that show the mode. The hook that frees the state
        // may run only when the last of them stops, or screen 1 would lose its state in the middle
        // of drawing.
        EXPECT_EQ(entry.flags, ME_INITIALISED) << "released while screen 1 still runs it";
        EXPECT_EQ(zero.run()->current_mode, nullptr);
        const size_t stopped_at = zero.drawn.log.size();
        for (int i = 80; i < 200; ++i)
            one.tick();
        EXPECT_EQ(zero.drawn.log.size(), stopped_at);
        // Screen 0's log goes past its stop while the reference ends at tick 80, so equality also
        // shows that stopping draws nothing.
        expect_same(zero.result(), zero_alone, "screen 0");
        expect_same(one.result(), one_alone, "screen 1");
        stop_run(one.run());
        EXPECT_EQ(entry.flags, 0u) << "the last stop releases";
        // Started again, screen 1 finds no state left over.
        start_run_at(one.run(), 6, qix);
        EXPECT_EQ(entry.flags, ME_INITIALISED);
    }
    EXPECT_EQ(entry.flags, 0u) << "closing the run released its mode";
}

TEST_F(DriverRuns, ARunChangingModeLeavesTheOtherRunsModeDrawing)
{
    const int qix = find_mode("qix"), lissie = find_mode("lissie");
    const Drawn steady_alone = drawn_alone(qix, 5, 160, 120, 150);
    reset_mode_driver();
    announce_screens(2);
    // With just these two allowed, avoiding qix leaves lissie as the single choice, so the test
    // does not depend on what number is drawn.
    set_allowed_modes((1u << qix) | (1u << lissie));
    {
        LoggedWindow steady(160, 120, 0), changing(120, 90, 1);
        start_run_at(steady.run(), 5, qix);
        start_run_at(changing.run(), 6, qix);
        for (int i = 0; i < 50; ++i) {
            steady.tick();
            changing.tick();
        }
        // A change of mode: released, then the next pick, kept off the row before.
        stop_run(changing.run());
        // The second argument is a set, not a row number, hence the shift. The stop before it
        // releases nothing of qix, which the steady run still holds.
        start_run_next(changing.run(), 1u << qix);
        EXPECT_EQ(changing.run()->chosen_index, lissie);
        EXPECT_EQ(mode_catalogue[lissie].flags, ME_INITIALISED);
        for (int i = 50; i < 100; ++i) {
            steady.tick();
            const size_t before = changing.drawn.log.size();
            // Lissie's delay of 10000 microseconds is a period of 10, a sign that the run has
            // taken over the new row's settings.
            EXPECT_EQ(changing.tick(), 10);
            EXPECT_GT(changing.drawn.log.size(), before) << "lissie draws nothing at tick " << i;
        }
        // And back to qix with no stop between: lissie goes, qix starts again on screen 1.
        start_run_row(changing.run(), qix);
        // Starting a row on a run that still has a mode releases the old one first, and here no
        // other run keeps lissie alive.
        EXPECT_EQ(mode_catalogue[lissie].flags, 0u) << "lissie was not released";
        for (int i = 100; i < 150; ++i) {
            steady.tick();
            changing.tick();
        }
        expect_same(steady.result(), steady_alone, "the run that kept its mode");
    }
    EXPECT_EQ(mode_catalogue[qix].flags, 0u);
}

TEST_F(DriverRuns, ScreensAreAnnouncedAndHeldByOpenRuns)
{
    // The number of screens is the larger of the announced count and the run's own index plus one.
    // With 1 announced, a run on screen 2 sees 3, so its index stays below the number a mode may
    // size its state by.
    struct Case {
        int announced, screen, num_screens;
    } cases[] = {{1, 0, 1}, {3, 0, 3}, {3, 2, 3}, {1, 2, 3}};
    for (const Case& c : cases) {
        announce_screens(c.announced);
        RunCanvas window(32, 24, c.screen);
        start_run_at(window.run(), 1, find_mode("qix"));
        EXPECT_EQ(window.run()->mode_info.screen, c.screen);
        EXPECT_EQ(window.run()->mode_info.num_screens, c.num_screens) << c.announced << " announced";
    }
    // Zero is raised to 1, as there is at least the default screen.
    announce_screens(0);
    EXPECT_EQ(announced_screens(), 1);
    EXPECT_EQ(get_mode_info(1, nullptr, false), nullptr) << "the default run is screen 0 alone";

    EXPECT_EQ(free_screen_index(), 0);
    // An open run holds its screen from construction on, before any mode starts. Pointers let the
    // first be closed while the second stays open, which shows that the lowest free index is given
    // out again and not the next higher one.
    auto a = std::make_unique<RunCanvas>(16, 16, free_screen_index());
    auto b = std::make_unique<RunCanvas>(16, 16, free_screen_index());
    EXPECT_EQ(a->run()->screen, 0);
    EXPECT_EQ(b->run()->screen, 1);
    EXPECT_EQ(free_screen_index(), 2);
    a.reset();
    EXPECT_EQ(free_screen_index(), 0);
    {
        // The default run holds screen 0 while its mode runs.
        SurfaceCanvas surface(16, 16);
        start_mode_at(1, find_mode("qix"));
        // Screen 0 is held by the default run and screen 1 by b, so 2 is the lowest left. The stop
        // frees 0 even though the surface is still there: it is the running mode that holds it.
        EXPECT_EQ(free_screen_index(), 2);
        stop_mode();
        EXPECT_EQ(free_screen_index(), 0);
    }
}

TEST_F(DriverRuns, AStartForASecondPicksWithOneDrawAvoidingRowsWhileOthersAreAllowed)
{
    // Seeded with 1 the pick's draw is 48270: 48270 % 29 = 14, 48270 % 28 = 26, 48270 % 2 = 0.
    const int hop = find_mode("hop"), turtle = find_mode("turtle"), qix = find_mode("qix"),
              lissie = find_mode("lissie");
    struct Case {
        const char* what;
        ModeSet allowed, avoid;
        int required, row;
    } cases[] = {
        {"every row", kAllModes, 0, -1, hop},
        {"hop avoided", kAllModes, 1u << hop, -1, turtle},
        {"of two, the first avoided", (1u << qix) | (1u << lissie), 1u << lissie, -1, qix},
        {"of two, both avoided", (1u << qix) | (1u << lissie), (1u << qix) | (1u << lissie), -1, lissie},
        {"a required row wins", kAllModes, 1u << qix, qix, qix},
    };
    // Without hop 28 rows are left and the remainder is 26; rows from 15 up have moved down one
    // place, so that is row 27, turtle. With both of two avoided, the pick returns to the pair,
    // and remainder 0 gives lissie, whose number is lower than qix's.
    for (const Case& c : cases) {
        set_allowed_modes(c.allowed);
        // -1 asks for no row. In the last case the required row is also the avoided one, and the
        // requirement wins.
        require_mode_row(c.required);
        {
            RunCanvas window(48, 32, 0);
            start_run_for_second(window.run(), 1, c.avoid);
            EXPECT_EQ(window.run()->chosen_index, c.row) << c.what;
            EXPECT_EQ(window.run()->current_mode, &mode_catalogue[c.row]) << c.what;
            EXPECT_EQ(chosen_mode_index(), c.row) << c.what;
        }
        reset_mode_driver();
    }
}

TEST_F(DriverRuns, TheChosenRowIsTheLatestRunsAndOutlivesIt)
{
    const int qix = find_mode("qix"), blot = find_mode("blot");
    {
        RunCanvas first(32, 24, 0);
        start_run_at(first.run(), 3, qix);
        EXPECT_EQ(chosen_mode_index(), qix);
        EXPECT_EQ(current_mode_entry(), &mode_catalogue[qix]);
        {
            RunCanvas second(32, 24, 1);
            start_run_at(second.run(), 3, blot);
            EXPECT_EQ(chosen_mode_index(), blot);
            EXPECT_EQ(current_mode_entry(), &mode_catalogue[blot]);
        }
        // The latest run is closed: its row stays, its mode is gone.
        EXPECT_EQ(chosen_mode_index(), blot);
        // The answer does not fall back to the first run, although that one is still open and its
        // qix still initialised.
        EXPECT_EQ(current_mode_entry(), nullptr);
        EXPECT_EQ(mode_catalogue[qix].flags, ME_INITIALISED);
    }
    EXPECT_EQ(mode_catalogue[qix].flags, 0u);
}

TEST_F(DriverRuns, TheDefaultRunsReleaseSparesARowAnotherRunHas)
{
    // Not const, because the release runner takes an entry it may change.
    ModeEntry& qix = mode_catalogue[find_mode("qix")];
    RunCanvas window(64, 48, 1);
    start_run_at(window.run(), 2, find_mode("qix"));
    ModeInfo mi{};
    // This runner acts for the default run, which has not started qix. It still records the entry
    // in the ModeInfo, but must leave the state that the window on screen 1 draws from.
    run_release_hook(&qix, &mi);
    EXPECT_EQ(qix.flags, ME_INITIALISED);
    EXPECT_EQ(mi.mode_entry, &qix);
    // A mode without its state draws nothing, so a rising count of drawing calls after one more
    // tick shows that the state survived. The flag alone could not prove that.
    const uint64_t before = xdraw::gdi_calls;
    tick_run(window.run());
    EXPECT_GT(xdraw::gdi_calls, before) << "the other run's qix lost its state";
}

} // namespace

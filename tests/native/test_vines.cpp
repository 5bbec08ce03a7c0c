// Vines: the first vine of a start traced segment by segment, vines spread
// over ticks by a positive batchcount, the countdown of vines per picture,
// and what a missing state, release and tiny windows give, read from the
// drawing calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "modes/mode.h"
#include "modes/modes.h"
#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

namespace {

using namespace marks;

// What one tick drew, in order: clears, the colours its lines show in (as
// colour indices) and its lines.
struct Tick {
    int clears = 0;
    bool clear_first = false;  // a clear before every line
    std::vector<int> colours;
    std::vector<Mark> lines;
};

Tick read_tick(const std::vector<Mark>& drawn)
{
    Tick tick;
    tick.lines = lines(drawn);
    for (COLORREF c : colour_changes(tick.lines))
        tick.colours.push_back(table_index_of(c));
    tick.clears = static_cast<int>(count(drawn, Kind::Clear));
    tick.clear_first = !drawn.empty() && drawn[0].is(Kind::Clear);
    return tick;
}

std::vector<Tick> run_vines(int width, int height, int ticks, int seed)
{
    ModeRun run("vines", width, height, seed);
    std::vector<Tick> result;
    for (int t = 0; t < ticks; ++t)
        result.push_back(read_tick(run.tick()));
    return result;
}

// The vines hooks on a staged start, with batchcount values the catalogue row
// does not have; init has not run.
class VinesStage {
public:
    VinesStage(int width, int height, int batchcount, int seed) : run_("vines", width, height, seed, Start::staged)
    {
        run_.mi().batchcount = batchcount;
    }

    void init() { run_.init(); }
    void release() { run_.release(); }
    Tick tick() { return read_tick(run_.tick()); }
    // The calls the last hook made.
    const std::vector<std::string>& calls() const { return run_.calls(); }

private:
    ModeRun run_;
};

// A vine as its description traces it: `length` segments from the origin,
// each turning by segment * turn more than the last (the angle kept modulo
// 2^32 as a signed whole number of radians) and growing by 360 / 2 pi times
// the segment index, in units of 1 / scale pixel, y up.
struct VineDraws {
    int origin_x, origin_y, turn, length, scale, colour;
};

std::vector<Mark> trace_vine(const VineDraws& v, bool* angle_wrapped = nullptr)
{
    std::vector<Mark> lines;
    long long angle = 0;
    long long x1 = 0, y1 = 0, x2 = 1, y2 = 0;
    for (long long segment = 0; segment < v.length; ++segment) {
        lines.push_back(line(v.origin_x + static_cast<int>(x1 / v.scale), v.origin_y - static_cast<int>(y1 / v.scale),
                             v.origin_x + static_cast<int>(x2 / v.scale), v.origin_y - static_cast<int>(y2 / v.scale),
                             v.colour));
        angle += segment * v.turn;
        if (angle > 2147483647LL) {
            angle -= 4294967296LL;
            if (angle_wrapped)
                *angle_wrapped = true;
        }
        x1 = x2;
        y1 = y2;
        const double radians = static_cast<double>(angle);
        x2 += static_cast<long long>(std::cos(radians) * 360 * 0.15915494309189535 * static_cast<double>(segment));
        y2 += static_cast<long long>(std::sin(radians) * 360 * 0.15915494309189535 * static_cast<double>(segment));
    }
    return lines;
}

// The draws of a catalogue start at second `seed`: the pick, the countdown,
// then the first vine.
VineDraws replay_first_vine(int seed, int width, int height, int* countdown = nullptr)
{
    replay_start("vines", seed);
    const int vines_left = next_random() % 100 + 30;
    if (countdown)
        *countdown = vines_left;
    VineDraws v{};
    v.origin_x = next_random() % width;
    v.origin_y = next_random() % height;
    v.turn = next_random() % 720 + 60;
    v.length = next_random() % 3000 + 100;
    v.scale = (next_random() % 10 + 10) * v.length;
    v.colour = next_random() % 64;
    return v;
}

TEST(Vines, FirstVineIsTracedWholeInTheFirstTick)
{
    struct Case {
        int width, height, seed;
    };
    std::vector<Case> cases = {{640, 480, 12345}, {1920, 1080, 1766361600}, {152, 112, 3}, {800, 600, 424242}};
    // And the first start whose vine turns its angle past the 32-bit range.
    int wrapping_seed = 1;
    for (bool wrapped = false; !wrapped; ++wrapping_seed)
        trace_vine(replay_first_vine(wrapping_seed, 1024, 768), &wrapped);
    cases.push_back({1024, 768, wrapping_seed - 1});
    int wrapped_cases = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " seed " + std::to_string(c.seed));
        const VineDraws v = replay_first_vine(c.seed, c.width, c.height);
        bool wrapped = false;
        const std::vector<Mark> expected = trace_vine(v, &wrapped);
        wrapped_cases += wrapped;

        const Tick tick = run_vines(c.width, c.height, 1, c.seed)[0];
        EXPECT_EQ(tick.clears, 0) << "init cleared the window already";
        ASSERT_EQ(tick.colours.size(), 1u);
        EXPECT_EQ(tick.colours[0], v.colour);
        ASSERT_EQ(tick.lines.size(), expected.size()) << "one line per segment, the whole vine at batchcount 0";
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(tick.lines[i], expected[i]) << "segment " << i;

        // The vine starts at its origin; its first segments are shorter than a pixel.
        EXPECT_EQ(tick.lines[0], line(v.origin_x, v.origin_y, v.origin_x, v.origin_y, v.colour));
        for (size_t i = 1; i < tick.lines.size(); ++i) {
            EXPECT_EQ(tick.lines[i][0], tick.lines[i - 1][2]);
            EXPECT_EQ(tick.lines[i][1], tick.lines[i - 1][3]);
        }
    }
    EXPECT_GT(wrapped_cases, 0) << "some vine turns past the 32-bit range of its angle";
}

TEST(Vines, EachTickStartsTheNextVineInANewColour)
{
    const std::vector<Tick> ticks = run_vines(640, 480, 20, 777);
    for (size_t t = 0; t < ticks.size(); ++t) {
        SCOPED_TRACE("tick " + std::to_string(t + 1));
        ASSERT_EQ(ticks[t].colours.size(), 1u);
        ASSERT_GE(ticks[t].lines.size(), 100u);
        ASSERT_LE(ticks[t].lines.size(), 3099u);
        EXPECT_GE(ticks[t].colours[0], 0);
        EXPECT_LT(ticks[t].colours[0], 64);
        const Mark& first = ticks[t].lines[0];
        EXPECT_EQ(first[0], first[2]);
        EXPECT_EQ(first[1], first[3]);
        EXPECT_GE(first[0], 0);
        EXPECT_LT(first[0], 640);
        EXPECT_GE(first[1], 0);
        EXPECT_LT(first[1], 480);
    }
}

TEST(Vines, APositiveBatchcountSpreadsAVineOverTicks)
{
    // The same generator state gives the same vine, cut into pieces of batchcount segments.
    const int seed = 2468;
    std::vector<Mark> whole;
    {
        VinesStage stage(640, 480, 0, seed);
        stage.init();
        whole = stage.tick().lines;
    }
    ASSERT_GE(whole.size(), 100u);
    for (int batchcount : {1, 7, 100, 1000, static_cast<int>(whole.size()), 5000, 2147483647}) {
        SCOPED_TRACE("batchcount " + std::to_string(batchcount));
        VinesStage stage(640, 480, batchcount, seed);
        stage.init();
        std::vector<Mark> pieces;
        const size_t per_tick = std::min(static_cast<size_t>(batchcount), whole.size());
        const size_t ticks = (whole.size() + per_tick - 1) / per_tick;
        for (size_t t = 0; t < ticks; ++t) {
            const Tick tick = stage.tick();
            EXPECT_EQ(tick.colours.size(), 1u) << "tick " << t;
            EXPECT_EQ(tick.lines.size(), std::min(per_tick, whole.size() - t * per_tick)) << "tick " << t;
            pieces.insert(pieces.end(), tick.lines.begin(), tick.lines.end());
        }
        EXPECT_TRUE(same_marks(pieces, whole));  // in the vine's one colour throughout
        // The vine is complete: the next tick starts another one.
        const Tick next = stage.tick();
        EXPECT_EQ(next.colours.size(), 1u);
        ASSERT_FALSE(next.lines.empty());
        EXPECT_EQ(next.lines[0][0], next.lines[0][2]);
    }
}

TEST(Vines, ThePictureIsClearedWhenItsCountOfVinesRunsOut)
{
    // 30..129 vines per picture; the vine that empties the count is drawn
    // after the clear, as the first of the next picture. Small windows keep it quick.
    const int seed = 90210;
    int countdown = 0;
    replay_first_vine(seed, 64, 48, &countdown);
    const std::vector<Tick> ticks = run_vines(64, 48, 600, seed);
    std::vector<int> clear_ticks;
    for (size_t t = 0; t < ticks.size(); ++t) {
        ASSERT_LE(ticks[t].clears, 1);
        EXPECT_EQ(ticks[t].colours.size(), 1u) << "every tick starts a vine";
        if (ticks[t].clears) {
            EXPECT_TRUE(ticks[t].clear_first);
            EXPECT_FALSE(ticks[t].lines.empty());
            clear_ticks.push_back(static_cast<int>(t) + 1);
        }
    }
    ASSERT_GE(clear_ticks.size(), 4u);
    EXPECT_EQ(clear_ticks[0], countdown) << "init's countdown: its last vine opens the next picture";
    for (size_t i = 1; i < clear_ticks.size(); ++i) {
        EXPECT_GE(clear_ticks[i] - clear_ticks[i - 1], 30);
        EXPECT_LE(clear_ticks[i] - clear_ticks[i - 1], 129);
    }
}

TEST(Vines, WithoutStateDrawDoesNothing)
{
    VinesStage stage(320, 240, 0, 5);
    stage.tick();
    EXPECT_TRUE(stage.calls().empty()) << "before the first init";

    stage.init();
    stage.release();
    stage.tick();
    EXPECT_TRUE(stage.calls().empty()) << "after release";

    // A later init allocates again and the next draw starts a vine at once.
    stage.init();
    EXPECT_EQ(stage.tick().colours.size(), 1u);
}

TEST(Vines, TinyWindowsStartEveryVineInside)
{
    struct Case {
        int width, height;
    } cases[] = {{1, 1}, {2, 2}, {3, 1}, {1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::vector<Tick> ticks = run_vines(c.width, c.height, 100, 13);
        for (const Tick& tick : ticks) {
            ASSERT_FALSE(tick.lines.empty());
            EXPECT_GE(tick.lines[0][0], 0);
            EXPECT_LT(tick.lines[0][0], c.width);
            EXPECT_GE(tick.lines[0][1], 0);
            EXPECT_LT(tick.lines[0][1], c.height);
        }
    }
}

} // namespace

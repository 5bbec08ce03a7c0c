// Flame: the pictures of the first ticks for a fixed seed against a plain
// depth-first walk of the same maps, the clear and colour schedule, the reuse
// of each random number by the colour and map-count draws, the nine
// variations, tiny windows, and no drawing without a state array.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "modes/modes.h"
#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/color.h"
#include "xdraw/utils.h"

// Defined by the mode.
void flame_vary(int variation, double& nx, double& ny);

namespace {

using namespace marks;

struct Point {
    int x, y;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

// What one hook drew: whether it cleared, its points, and the pen it left selected.
struct Tick {
    bool cleared = false;
    std::vector<Mark> points;
    Pen pen;
};

Tick read_tick(const std::vector<Mark>& drawn, const Pen& pen)
{
    return {count(drawn, Kind::Clear) > 0, marks::points(drawn), pen};
}

// The whole life of the mode from program start: element 0 is what init drew,
// element n what tick n drew.
std::vector<Tick> run_flame(int width, int height, int ticks, int seed)
{
    ModeRun run("flame", width, height, seed);
    std::vector<Tick> drawn;
    drawn.push_back(read_tick(run.drawn(), run.pen()));
    for (int t = 0; t < ticks; ++t) {
        run.tick();
        drawn.push_back(read_tick(run.drawn(), run.pen()));
    }
    return drawn;
}

struct Maps {
    int count;
    double coef[2][3][4];
};

// Coefficients are drawn map by map, x row before y row, x factor, y factor, constant.
Maps draw_maps(int count)
{
    Maps m{count, {}};
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j)
                m.coef[i][j][k] = (next_random() & 1023) / 512.0 - 1.0;
    return m;
}

// A depth-first walk to depth 20 with map 0 first, stopping at the 10001st
// leaf; leaves inside the open square (-1, 1)^2 are plotted.
struct Walk {
    const Maps& maps;
    int varied, variation, width, height;
    int leaves = 0;
    std::vector<Point> plotted;

    bool visit(double x, double y, int level)
    {
        if (level == 20) {
            if (++leaves > 10000)
                return false;
            if (std::fabs(x) < 1.0 && std::fabs(y) < 1.0)
                plotted.push_back({static_cast<int>((width / 2) * (x + 1.0)), static_cast<int>((height / 2) * (y + 1.0))});
            return true;
        }
        for (int k = 0; k < maps.count; ++k) {
            double nx = maps.coef[0][0][k] * x + maps.coef[0][1][k] * y + maps.coef[0][2][k];
            double ny = maps.coef[1][0][k] * x + maps.coef[1][1][k] * y + maps.coef[1][2][k];
            if (k < varied)
                flame_vary(variation, nx, ny);
            if (!visit(nx, ny, level + 1))
                return false;
        }
        return true;
    }
};

// The points of one picture in the ramp slot it is drawn in.
std::vector<Mark> picture(const Maps& maps, int varied, int variation, int width, int height, int slot)
{
    Walk walk{maps, varied, variation, width, height, 0, {}};
    walk.visit(0.0, 0.0, 0);
    std::vector<Mark> out;
    for (const Point& p : walk.plotted)
        out.push_back(point(p.x, p.y, slot));
    return out;
}

TEST(Flame, FirstRunIsPlainAndTheSecondBendsItsMapsWithTheInitVariation)
{
    // Per seed: tick 1 plain with 3 maps; tick 21 (the second run) bends both
    // of its 2 maps, taking the map count from the upper half of init's colour
    // number; tick 22 draws a fresh number for it and tick 23 reuses that one's
    // upper half. Init's colour stays for tick 1 and 2, then counts down
    // once a tick, the clear tick 21 keeping the colour of tick 20.
    for (int seed : {12345, 777, 31}) {
        for (const auto& size : {std::pair<int, int>{640, 480}, {151, 111}}) {
            const int w = size.first, h = size.second;
            replay_start("flame", seed);
            const int32_t colour_draw = next_random();
            const int spare = colour_draw >> 16;
            ASSERT_NE(spare, 0) << "seed " << seed;
            const int slot = colour_draw % 64;
            const int variation = next_random() % 9;
            const auto down = [&](int steps) { return ((slot - steps) % 64 + 64) % 64; };

            std::map<int, std::vector<Mark>> expected;
            expected[1] = picture(draw_maps(3), 0, variation, w, h, slot);
            for (int frame = 2; frame <= 20; ++frame)
                draw_maps(frame % 3 + 2);
            ASSERT_EQ(21 % 3 + 2, 2);
            const int varied21 = spare % 2 + 2;
            expected[21] = picture(draw_maps(2), varied21, variation, w, h, down(18));
            const int32_t fresh = next_random();
            expected[22] = picture(draw_maps(3), fresh % 3 + 2, variation, w, h, down(19));
            const int varied23 = (fresh >> 16) % 4 + 2;
            expected[23] = picture(draw_maps(4), varied23, variation, w, h, down(20));

            const std::vector<Tick> ticks = run_flame(w, h, 23, seed);
            for (const auto& e : expected) {
                EXPECT_FALSE(e.second.empty()) << "seed " << seed << " tick " << e.first;
                EXPECT_TRUE(same_marks(ticks[e.first].points, e.second))
                    << "seed " << seed << " size " << w << "x" << h << " tick " << e.first << " variation "
                    << variation;
            }
        }
    }
}

TEST(Flame, ClearsEveryTwentyTicksAndCountsTheColourDown)
{
    // A seed whose init colour sits near the bottom of the ramp, so the
    // countdown wraps from slot 0 to 63 within the first run.
    int seed = 1;
    for (;; ++seed) {
        replay_start("flame", seed);
        if (next_random() % 64 <= 3)
            break;
    }
    replay_start("flame", seed);
    const int init_slot = next_random() % 64;

    const std::vector<Tick> ticks = run_flame(320, 200, 45, seed);
    ASSERT_TRUE(ticks[0].cleared);
    EXPECT_TRUE(ticks[0].points.empty());
    EXPECT_EQ(ticks[0].pen, thin_pen(init_slot));

    int slot = init_slot;
    bool wrapped = false;
    for (int t = 1; t <= 45; ++t) {
        const bool clear_tick = t == 1 || t == 21 || t == 41;
        EXPECT_EQ(ticks[t].cleared, clear_tick) << "tick " << t;
        // The picture after a clear keeps the colour of the one before it;
        // every other tick takes the next slot down.
        const int shown = clear_tick ? table_index_of(ticks[t - 1].pen.colour) : slot;
        EXPECT_EQ(ticks[t].pen, thin_pen(shown)) << "tick " << t;
        ASSERT_FALSE(ticks[t].points.empty()) << "tick " << t;
        EXPECT_EQ(colour_changes(ticks[t].points), std::vector<COLORREF>{table_colour(shown)}) << "tick " << t;
        if (!clear_tick) {
            wrapped = wrapped || slot == 0;
            slot = slot == 0 ? 63 : slot - 1;
        }
    }
    EXPECT_TRUE(wrapped);
}

TEST(Flame, InitColourSpendsEachRandomNumberTwice)
{
    // Three inits in a row: the colour takes a number modulo 64, then its
    // upper half modulo 64, then a fresh number; the variation always draws
    // directly. A number below 65536 has no upper half to give, so the next
    // colour draws afresh.
    int low_seed = 1;
    for (;; ++low_seed) {
        replay_start("flame", low_seed);
        if (next_random() < 65536)
            break;
    }
    for (int seed : {4242, low_seed}) {
        replay_start("flame", seed);
        std::vector<int> expected;
        int32_t spare = 0;
        for (int init = 0; init < 3; ++init) {
            if (spare != 0) {
                expected.push_back(spare % 64);
                spare = 0;
            } else {
                const int32_t r = next_random();
                expected.push_back(r % 64);
                spare = r >> 16;
            }
            next_random();  // the variation
        }
        if (seed == low_seed) {
            EXPECT_EQ(spare, 0) << "the third colour reuses the fresh second number's upper half";
        }

        // The colour each init leaves selected: the start's, then two changes'.
        std::vector<int> slots;
        ModeRun run("flame", 64, 64, seed);
        slots.push_back(ramp_slot_of(run.pen().colour));
        for (int change = 0; change < 2; ++change) {
            run.change();
            EXPECT_EQ(run.pen(), thin_pen(ramp_slot_of(run.pen().colour))) << "a one-pixel pen";
            slots.push_back(ramp_slot_of(run.pen().colour));
        }
        EXPECT_EQ(slots, expected) << "seed " << seed;
    }
}

struct VariationCase {
    int variation;
    double x, y;
    double new_x, new_y;
};

TEST(Flame, VariationsBendAPointAsTabled)
{
    const double r2 = 5.0;  // of (1, 2)
    const double pi = 3.14159265358979323846;
    const VariationCase cases[] = {
        {0, 0.5, -1.0, std::sin(0.5), std::sin(-1.0)},
        {1, 1.0, 2.0, 1.0 / (r2 + 1e-6), 2.0 / (r2 + 1e-6)},
        {1, 0.0, 0.0, 0.0, 0.0},
        {2, -0.5, -0.5, -1.0, -0.25},
        {2, 0.5, 0.5, 0.5, 0.5},
        // The new x turns with the new y.
        {3, 1.0, 2.0, std::sin(r2) * 1.0 - std::cos(r2) * (std::cos(r2) * 1.0 + std::sin(r2) * 2.0),
         std::cos(r2) * 1.0 + std::sin(r2) * 2.0},
        // Exactly 10000 is still inside; beyond it the new y is 10000.
        {3, 10000.0, 0.0, std::sin(1e8) * 10000.0 - std::cos(1e8) * (std::cos(1e8) * 10000.0),
         std::cos(1e8) * 10000.0},
        {3, 0.0, -10000.5, -std::cos(10000.5 * 10000.5) * 10000.0, 10000.0},
        // The angle is atan2(x, y): x plays the part of y.
        {4, 1.0, 0.0, std::sin(pi / 2) * 1.0 - std::cos(pi / 2) * 0.0, std::cos(pi / 2) * 1.0 + std::sin(pi / 2) * 0.0},
        {5, 1.0, 0.0, 0.5, 0.0},
        {5, 0.0, -1.0, 1.0, 0.0},
        // The origin has angle 0, also as negative zero.
        {5, 0.0, 0.0, 0.0, -1.0},
        {5, -0.0, -0.0, 0.0, -1.0},
        {5, 0.0, -0.0, 0.0, -1.0},
        {5, -10000.0, 0.0, -0.5, 9999.0},
        {5, 10001.0, 0.0, 0.5, 10000.0},
        {6, 1.5, -1.5, 0.5, -0.5},
        {6, -1.5, 1.25, -0.5, 0.25},
        {6, 1.0, -1.0, 1.0, -1.0},
        {6, 0.25, 3.0, 0.25, 2.0},
        {7, 3.0, 4.0, 3.0 / (std::sqrt(25.0 + 1e-6) + 0.5), 4.0 / (std::sqrt(25.0 + 1e-6) + 0.5)},
        {8, 1.0, -1.0, 0.5, -0.5},
    };
    for (const VariationCase& c : cases) {
        double x = c.x, y = c.y;
        flame_vary(c.variation, x, y);
        EXPECT_NEAR(x, c.new_x, 1e-12) << "variation " << c.variation << " at (" << c.x << ", " << c.y << ")";
        EXPECT_NEAR(y, c.new_y, 1e-12) << "variation " << c.variation << " at (" << c.x << ", " << c.y << ")";
    }
}

TEST(Flame, TinyWindowsKeepEveryPointInside)
{
    const std::pair<int, int> sizes[] = {{1, 1}, {2, 2}, {3, 2}, {1, 7}, {152, 112}};
    for (const auto& size : sizes) {
        const std::vector<Tick> ticks = run_flame(size.first, size.second, 45, 99);
        size_t drawn = 0;
        for (size_t t = 1; t < ticks.size(); ++t) {
            EXPECT_LE(ticks[t].points.size(), 10000u);
            for (const Mark& p : ticks[t].points) {
                ASSERT_GE(p[0], 0) << size.first << "x" << size.second << " tick " << t;
                ASSERT_LT(p[0], size.first) << size.first << "x" << size.second << " tick " << t;
                ASSERT_GE(p[1], 0) << size.first << "x" << size.second << " tick " << t;
                ASSERT_LT(p[1], size.second) << size.first << "x" << size.second << " tick " << t;
            }
            drawn += ticks[t].points.size();
        }
        EXPECT_GT(drawn, 0u) << size.first << "x" << size.second;
    }
}

TEST(Flame, DrawsNothingWithoutItsArrayUntilTheNextInit)
{
    ModeRun run("flame", 100, 80, 5);
    EXPECT_FALSE(run.tick().empty());
    run.release();  // the release frees the array

    for (int t = 0; t < 3; ++t) {
        uint64_t before = xdraw::gdi_calls;
        run.tick();
        EXPECT_TRUE(run.calls().empty()) << "a tick after release drew";
        EXPECT_EQ(xdraw::gdi_calls, before) << "a tick after release drew";
    }

    run.init();
    const uint64_t before = xdraw::gdi_calls;
    EXPECT_FALSE(run.tick().empty()) << "a tick after a new init drew nothing";
    EXPECT_GT(xdraw::gdi_calls, before);
}

} // namespace

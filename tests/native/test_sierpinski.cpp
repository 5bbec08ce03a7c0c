// Sierpinski: the first ticks and a figure restart against a model worked out
// from the generator, the corner count and colour spread, the points per tick,
// tiny windows and a later init that asks for more points.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "modes/modes.h"
#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

namespace {

using namespace marks;

// The mode worked out from its rules with n = 64 ramp colours, drawing from
// next_random in the same order.
class SierpinskiModel {
public:
    SierpinskiModel(int width, int height, int points_per_tick, int cycles)
        : width_(width), height_(height), per_tick_(points_per_tick), cycles_(cycles)
    {
    }

    // Has to be the first call after the generator is rewound: the corner count, the colours and
    // the corner positions come off one sequence, so a single draw too many or too few changes all
    // that follows.
    std::vector<Mark> init(int size)
    {
        // The generator is read only when the size leaves the count open. A size of 3 or 4 takes
        // no draw, so the first colour then comes from the first number of the sequence and not
        // from the second.
        corner_count = size == 3 || size == 4 ? size : 3 + (next_random() & 1);
        std::vector<Mark> out;
        figure(out);
        return out;
    }

    std::vector<Mark> tick()
    {
        // Points are collected per corner and joined in corner order, so the marks of a tick form
        // one run of each colour and not the order in which the points were found. The other tests
        // rely on this when they count colour changes.
        std::vector<std::vector<Mark>> per_corner(corner_count);
        for (int i = 0; i < per_tick_; ++i) {
            const int k = next_random() % corner_count;
            // Each point is the midpoint between the last one and the chosen corner, and it
            // carries over from tick to tick. Both values lie in 0..width - 1, so the truncated
            // half does too: 151 and 0 give 75.
            x_ = (x_ + corners_[k][0]) / 2;
            y_ = (y_ + corners_[k][1]) / 2;
            per_corner[k].push_back(point(x_, y_, colours[k]));
        }
        std::vector<Mark> out;
        for (const auto& list : per_corner)
            out.insert(out.end(), list.begin(), list.end());
        // The restart comes after the points, so the last tick of a figure shows its points and
        // then the clear. With cycles_ = 2 the clears end ticks 2, 4, 6 and so on.
        if (++ticks_ >= cycles_)
            figure(out);
        return out;
    }

    int corner_count = 0;
    int colours[4] = {};

private:
    void figure(std::vector<Mark>& out)
    {
        // The first colour is stored before the others because they are offsets from it, wrapped
        // at 64: a first slot of 50 and an offset of 20 give slot 6. The offset ranges keep any
        // two corners at least 9 slots apart, also across the wrap (54 to 64 leaves 10).
        colours[0] = next_random() % 64;
        if (corner_count == 3) {
            colours[1] = (9 + next_random() % 19 + colours[0]) % 64;   // 9..27 slots on
            colours[2] = (36 + next_random() % 19 + colours[0]) % 64;  // 36..54
        } else {
            colours[1] = (9 + next_random() % 10 + colours[0]) % 64;   // 9..18
            colours[2] = (27 + next_random() % 10 + colours[0]) % 64;  // 27..36
            colours[3] = (45 + next_random() % 10 + colours[0]) % 64;  // 45..54
        }
        // The corner count stays as init set it; a restart only draws new places. Separate
        // statements for x and y fix the order of the two draws, which a single expression might
        // not.
        for (int i = 0; i < corner_count; ++i) {
            corners_[i][0] = next_random() % width_;
            corners_[i][1] = next_random() % height_;
        }
        x_ = next_random() % width_;
        y_ = next_random() % height_;
        ticks_ = 0;
        out.push_back(clear(width_, height_));
    }

    int width_, height_, per_tick_, cycles_;
    int corners_[4][2] = {};
    int x_ = 0, y_ = 0, ticks_ = 0;
};

TEST(Sierpinski, TicksAndRestartsAreTheChaosGameOfTheSeed)
{
    // Saver starts with the catalogue row (2000 points a tick, a new figure
    // after 100 ticks), and staged starts with other rows' values.
    struct Case {
        int width, height, seed;
        Start start;
        int batchcount, cycles, size;
        int ticks;
        int corners;  // what the seed gives
    };
    const Case cases[] = {
        {152, 112, 1766361600, Start::saver, 2000, 100, 1, 3, 4},
        {640, 480, 1766361601, Start::saver, 2000, 100, 1, 3, 3},
        {61, 37, 1766361602, Start::saver, 2000, 100, 1, 102, 3},
        {300, 200, 77, Start::staged, 40, 2, 4, 5, 4},
        {300, 200, 78, Start::staged, 40, 3, 3, 7, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        std::vector<std::vector<Mark>> drawn;
        {
            // The mode's whole run is recorded before the model starts. Both read the same
            // generator, so taking turns would give each of them numbers meant for the other.
            ModeRun run("sierpinski", c.width, c.height, c.seed, c.start);
            // A staged start waits for init, which lets the case set its values first. A saver
            // start has already drawn, so its marks are picked up with drawn() and the case's
            // values only feed the model.
            if (c.start == Start::staged) {
                run.mi().batchcount = c.batchcount;
                run.mi().cycles = c.cycles;
                run.mi().size = c.size;
                drawn.push_back(run.init());
            } else {
                drawn.push_back(run.drawn());
            }
            for (int t = 0; t < c.ticks; ++t)
                drawn.push_back(run.tick());
        }

        replay_start("sierpinski", c.seed, c.start);
        SierpinskiModel model(c.width, c.height, c.batchcount, c.cycles);
        EXPECT_TRUE(same_marks(drawn[0], model.init(c.size)));
        EXPECT_EQ(model.corner_count, c.corners);
        // Entry 0 holds init's marks, so tick t is at index t. The loop stops at the first
        // difference, because each tick continues from the point before it and later ones would
        // differ as well.
        for (int t = 1; t <= c.ticks; ++t)
            ASSERT_TRUE(same_marks(drawn[t], model.tick())) << "tick " << t;
    }
}

TEST(Sierpinski, SizeThreeOrFourFixesTheCornersAndAnyOtherDrawsThem)
{
    // The corners show as the colours of a tick's points: each corner's own.
    struct Case {
        int size;
        std::set<size_t> corner_counts;  // over the seeds
    };
    const Case cases[] = {{3, {3}}, {4, {4}}, {1, {3, 4}}, {0, {3, 4}}, {5, {3, 4}}, {-4, {3, 4}}};
    for (const Case& c : cases) {
        std::set<size_t> seen;
        for (int seed = 1; seed <= 12; ++seed) {
            replay_start("sierpinski", seed, Start::staged);
            // Reading the number here moves the generator on, but the run below is started with
            // the same seed and so meets the same number again as its first draw.
            const size_t drawn_corners = 3u + (next_random() & 1);  // init's first draw, where the size leaves it open
            ModeRun run("sierpinski", 400, 300, seed, Start::staged);
            run.mi().size = c.size;
            run.init();
            // A corner shows up in this count only if at least one point of the tick went to it.
            const size_t corners = colour_changes(run.tick()).size();
            if (c.size != 3 && c.size != 4) {
                EXPECT_EQ(corners, drawn_corners) << "size " << c.size << " seed " << seed;
            }
            seen.insert(corners);
        }
        EXPECT_EQ(seen, c.corner_counts) << "size " << c.size;
    }
}

TEST(Sierpinski, CornerColoursAreSpreadRoundTheRamp)
{
    // Slots after the first corner's colour, each reached over enough figures.
    struct Case {
        int size;
        std::vector<std::pair<int, int>> ranges;
    };
    const Case cases[] = {
        {3, {{9, 27}, {36, 54}}},
        {4, {{9, 18}, {27, 36}, {45, 54}}},
    };
    for (const Case& c : cases) {
        std::vector<std::set<int>> offsets(c.ranges.size());
        ModeRun run("sierpinski", 500, 500, 4242, Start::staged);
        run.mi().size = c.size;
        // A tick draws with the colours of the figure set up before it, and the new figure at its
        // end supplies the next tick's colours. 400 ticks therefore sample 400 figures.
        run.mi().cycles = 1;  // a new figure every tick
        run.init();
        for (int t = 0; t < 400; ++t) {
            std::vector<int> slots;
            for (COLORREF colour : colour_changes(run.tick()))
                slots.push_back(ramp_slot_of(colour));
            // Stops the test on a wrong count, since the loop below reads slots[k + 1] for each
            // range. Slot 0 is the first corner because the points come out in corner order.
            ASSERT_EQ(slots.size(), c.ranges.size() + 1);
            // Adding 64 keeps the difference positive when the ramp wraps: slot 5 after slot 60
            // gives 5 - 60 + 64 = 9.
            for (size_t k = 0; k < c.ranges.size(); ++k)
                offsets[k].insert((slots[k + 1] - slots[0] + 64) % 64);
        }
        for (size_t k = 0; k < c.ranges.size(); ++k) {
            std::set<int> expected;
            for (int v = c.ranges[k].first; v <= c.ranges[k].second; ++v)
                expected.insert(v);
            // Comparing whole sets checks both directions: no offset falls outside the range, and
            // each value in it, ends included, turns up.
            EXPECT_EQ(offsets[k], expected) << "size " << c.size << ", corner " << k + 1;
        }
    }
}

TEST(Sierpinski, PointsPerTickComeFromBatchcountAndAtLeastOne)
{
    const std::pair<int, size_t> cases[] = {{2000, 2000}, {7, 7}, {1, 1}, {0, 1}, {-30, 1}};
    for (const auto& [batchcount, expected] : cases) {
        ModeRun run("sierpinski", 100, 100, 5, Start::staged);
        run.mi().batchcount = batchcount;
        run.init();
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(points(run.tick()).size(), expected) << "batchcount " << batchcount;
    }
}

TEST(Sierpinski, TinyAndHugeWindowsKeepEveryPointInside)
{
    struct Case {
        int width, height, ticks;
    };
    // In a window one pixel wide the only valid x is 0. The 150 ticks exceed the catalogue row's
    // 100 per figure, so the small windows also pass through a restart.
    const Case cases[] = {{1, 1, 150}, {2, 2, 150}, {1, 9, 50}, {3840, 2160, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        for (int seed : {11, 12}) {
            ModeRun run("sierpinski", c.width, c.height, seed);
            for (int t = 0; t < c.ticks; ++t) {
                const std::vector<Mark> drawn = run.tick();
                // Without the count, a tick that drew nothing would pass the bounds check below.
                ASSERT_EQ(points(drawn).size(), 2000u);
                for (const Mark& m : points(drawn))
                    ASSERT_TRUE(m[0] >= 0 && m[0] < c.width && m[1] >= 0 && m[1] < c.height) << m;
            }
        }
    }
}

TEST(Sierpinski, ALaterInitAskingForMorePointsGetsBuffersThatHoldThem)
{
    // The buffers are kept from one init to the next; a change to more points
    // per tick must not write past the ones the first init made.
    ModeRun run("sierpinski", 200, 200, 9, Start::staged);
    run.mi().batchcount = 10;
    run.mi().size = 3;
    run.init();
    EXPECT_EQ(points(run.tick()).size(), 10u);
    // Both sizes grow at once: the points per tick from 10 to 5000 and the corners from 3 to 4.
    run.mi().batchcount = 5000;
    run.mi().size = 4;
    run.change();
    EXPECT_EQ(points(run.tick()).size(), 5000u);
    // drawn() still holds the marks of the tick above, so this looks at the same 5000 points
    // without drawing more.
    EXPECT_EQ(colour_changes(run.drawn()).size(), 4u);
}

} // namespace

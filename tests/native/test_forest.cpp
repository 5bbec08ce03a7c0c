// Forest: every line of the first trees replayed from the seed by a model of
// the growing rules; the forest's life of `batchcount` trees and `cycles`
// ticks, the tree count rule, refresh and the two-colour screen.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

namespace {

using namespace marks;

// Runs the forest mode from a seed, then winds the generator back with replay_start and lets a
// small model grow the same trees, comparing the two mark by mark. Mode and model share one global
// generator, so their runs must not overlap, and each tree() call has to stand for the next tree
// the mode grew. One random draw too many or too few on either side shifts every later tree. Tests
// that change batchcount, cycles or npixels stage the run first and call init() themselves, after
// the change.
constexpr double kDegree = 0.017453292519943295;
constexpr double kHalfPi = 1.5707963267948966;
// Forks sit on ten levels, 1 + 2 + 4 + ... + 512 = 1023 of them, and two branches each make the
// 2046.
constexpr size_t kLinesPerTree = 2 + 2046 + 2;  // the doubled trunk, two per fork, the doubled first fork

// Trees as the rules grow them, drawing from the generator in their order.
class ForestModel {
public:
    // Without colour the model skips the colour draw and gives every line index 64, just past the
    // ramp slots 0 to 63.
    ForestModel(int width, int height, bool colour) : width_(width), height_(height), colour_(colour) {}

    // Takes its random numbers in separate statements because their order is part of what is
    // compared: base x, base y, lean, spread, size, then colour.
    std::vector<Mark> tree()
    {
        out_.clear();
        const int bx = next_random() % width_;
        // The base may lie up to 39 pixels below the window's bottom edge.
        const int by = next_random() % (height_ + 40);
        // The lean is -15 to 14 degrees around straight up, which is minus a quarter turn because
        // y grows downwards. Narrowing to float matters, as the rounded angle decides the end
        // pixels.
        const float a = static_cast<float>((next_random() % 30 - 15) * kDegree - kHalfPi);
        const float s = static_cast<float>((next_random() % 20 + 15) * kDegree);
        // All in integers, so the order of the divisions counts: width 640 gives 20..39 times 32,
        // over 50, plus 2, a trunk of 14 to 26.
        const int size = (next_random() % 20 + 20) * (width_ / 20) / 50 + 2;
        int c = colour_ ? next_random() % 64 : 0;
        const int trunk_colour = colour_ ? c : 64;
        if (colour_)
            c = (c + 2) % 64;
        const int tx = bx + static_cast<int>(size * std::cos(static_cast<double>(a)));
        const int ty = by + static_cast<int>(size * std::sin(static_cast<double>(a)));
        out_.push_back(line(bx, by, tx, ty, trunk_colour));
        out_.push_back(line(bx + 1, by, tx + 1, ty, trunk_colour));
        fork(tx, ty, size * 90 / 100, a, s, c, 1);
        return out_;
    }

private:
    // Draws both angle offsets before going deeper, then finishes the whole first subtree before
    // the second starts. The parameters are copies, so sister branches share the same colour,
    // length and level.
    void fork(int x, int y, int n, float a, float s, int c, int k)
    {
        ++k;
        // The spread s is the same for the whole tree. With a at -90 and s at 20 degrees, the
        // first branch lands between -85 and -56 degrees and the second between -125 and -96.
        const float a1 = static_cast<float>(static_cast<double>(s) + a + (next_random() % 30 - 15) * kDegree);
        const int x1 = x + static_cast<int>(n * std::cos(static_cast<double>(a1)));
        const int y1 = y + static_cast<int>(n * std::sin(static_cast<double>(a1)));
        const float a2 = static_cast<float>(static_cast<double>(a) - s + (next_random() % 30 - 15) * kDegree);
        const int x2 = x + static_cast<int>(n * std::cos(static_cast<double>(a2)));
        const int y2 = y + static_cast<int>(n * std::sin(static_cast<double>(a2)));
        const int index = colour_ ? c : 64;
        if (colour_)
            c = (c + 2) % 64;
        out_.push_back(line(x, y, x1, y1, index));
        out_.push_back(line(x, y, x2, y2, index));
        // k was raised on entry, so it is 2 at the first fork and only that fork is doubled, one
        // pixel to the right.
        if (k < 3) {
            out_.push_back(line(x + 1, y, x1 + 1, y1, index));
            out_.push_back(line(x + 1, y, x2 + 1, y2, index));
        }
        if (k >= 11)
            return;
        // Each level keeps nine tenths, cut to an integer: a trunk of 26 leads to branches of 23,
        // 20, 18, 16 and so on.
        fork(x1, y1, n * 900 / 1000, a1, s, c, k);
        fork(x2, y2, n * 900 / 1000, a2, s, c, k);
    }

    int width_, height_;
    bool colour_;
    std::vector<Mark> out_;
};

TEST(Forest, TreesReplayFromTheSeed)
{
    struct Case {
        int width, height, seed;
    };
    // Windows under 20 pixels wide grow trees of size 2 and branches of
    // length 1 and 0; the widest gives the longest branches and the points
    // farthest off the window.
    const Case cases[] = {{640, 480, 1766361600}, {640, 480, 3}, {152, 112, 2024}, {1920, 1080, 77},
                          {3840, 2160, 4711},     {1, 1, 10},    {2, 2, 11},       {19, 7, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " seed " << c.seed);
        // The inner block ends the mode's run before the generator is wound back for the model.
        std::vector<std::vector<Mark>> drawn;
        {
            ModeRun run("forest", c.width, c.height, c.seed, Start::staged);
            drawn.push_back(run.init());
            for (int t = 0; t < 3; ++t)
                drawn.push_back(run.tick());
        }
        EXPECT_EQ(drawn[0], (std::vector<Mark>{clear(c.width, c.height)}));
        replay_start("forest", c.seed, Start::staged);
        ForestModel model(c.width, c.height, true);
        for (int t = 1; t <= 3; ++t) {
            const std::vector<Mark> expected = model.tree();
            ASSERT_EQ(expected.size(), kLinesPerTree);
            EXPECT_TRUE(same_marks(drawn[t], expected)) << "tree " << t;
        }
    }
}

TEST(Forest, ForestGrowsAHundredTreesStandsAndStartsAgainAtTick201)
{
    ModeRun run("forest", 48, 36, 1766361600);
    EXPECT_EQ(run.drawn(), (std::vector<Mark>{clear(48, 36)}));
    for (int t = 1; t <= 202; ++t) {
        const std::vector<Mark>& drawn = run.tick();
        if (t <= 100 || t == 202)
            EXPECT_EQ(lines(drawn).size(), kLinesPerTree) << "tick " << t << " grows a tree";
        else if (t == 201)
            EXPECT_EQ(drawn, (std::vector<Mark>{clear(48, 36)})) << "tick 201 clears for a new forest";
        else
            EXPECT_TRUE(drawn.empty()) << "tick " << t << " shows the finished forest";
    }
}

TEST(Forest, TreeCountFollowsBatchcount)
{
    struct Case {
        int batchcount;
        int expected;  // 0: one more than a random integer below -batchcount
    };
    const Case cases[] = {{5, 5}, {1, 1}, {0, 1}, {-1, 1}, {-2, 0}, {-7, 0}};
    const int seed = 123456;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "batchcount " << c.batchcount);
        int expected = c.expected;
        // Only counts below -1 reach this, so the modulus is at least 2; -7 gives 1 to 7 trees.
        if (expected == 0) {
            replay_start("forest", seed, Start::staged);
            expected = 1 + next_random() % -c.batchcount;
        }
        int trees = 0;
        std::vector<Mark> first_tree;
        {
            ModeRun run("forest", 64, 48, seed, Start::staged);
            run.mi().batchcount = c.batchcount;
            run.mi().cycles = 20;
            run.init();
            // Twenty ticks equal the cycles set above and exceed the largest possible count, 7, so
            // the forest is complete when its trees are counted.
            for (int t = 0; t < 20; ++t) {
                const std::vector<Mark>& drawn = run.tick();
                if (t == 0)
                    first_tree = drawn;
                if (!lines(drawn).empty())
                    ++trees;
            }
        }
        EXPECT_EQ(trees, expected);
        // The count's own draw comes before the first tree's.
        replay_start("forest", seed, Start::staged);
        if (c.batchcount < -1)
            next_random();
        EXPECT_TRUE(same_marks(first_tree, ForestModel(64, 48, true).tree()));
    }
}

// One unbroken model sequence covers all six trees, which also shows that neither refresh uses up
// a random number.
TEST(Forest, RefreshClearsWhileGrowingAndRestartsAFinishedForest)
{
    const int seed = 31415;
    std::vector<std::vector<Mark>> growing, restarted;
    {
        ModeRun run("forest", 120, 90, seed, Start::staged);
        run.mi().batchcount = 3;
        run.mi().cycles = 10;
        run.init();
        growing.push_back(run.tick());
        growing.push_back(run.refresh());
        growing.push_back(run.tick());
        growing.push_back(run.tick());
        restarted.push_back(run.refresh());
        for (int t = 0; t < 4; ++t)
            restarted.push_back(run.tick());
    }
    replay_start("forest", seed, Start::staged);
    ForestModel model(120, 90, true);
    EXPECT_TRUE(same_marks(growing[0], model.tree()));
    EXPECT_EQ(growing[1], (std::vector<Mark>{clear(120, 90)})) << "refresh while growing only clears";
    EXPECT_TRUE(same_marks(growing[2], model.tree())) << "growth goes on";
    EXPECT_TRUE(same_marks(growing[3], model.tree()));
    EXPECT_EQ(restarted[0], (std::vector<Mark>{clear(120, 90)})) << "refresh of a finished forest starts a new one";
    for (int t = 1; t <= 3; ++t)
        EXPECT_TRUE(same_marks(restarted[t], model.tree())) << "new forest, tree " << t;
    EXPECT_TRUE(restarted[4].empty()) << "the new forest has its full count and no more";
}

// The skipped draw comes after the size, so a stray one would leave the trunk in place but change
// the angles of the forks.
TEST(Forest, TwoColourScreenDrawsWhiteWithoutTheColourDraw)
{
    const int seed = 2718;
    std::vector<Mark> drawn;
    {
        ModeRun run("forest", 320, 200, seed, Start::staged);
        run.mi().screen_info->npixels = 2;
        run.init();
        drawn = run.tick();
    }
    replay_start("forest", seed, Start::staged);
    EXPECT_TRUE(same_marks(drawn, ForestModel(320, 200, false).tree()));
}

} // namespace

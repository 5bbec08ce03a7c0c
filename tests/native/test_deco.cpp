// Deco: the background fill, the halving of the window into inset leaves in
// successive ramp colours, the depth and size limits, the life of a picture,
// and what tiny windows get, read from the drawing calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modes/mode.h"
#include "modes/modes.h"
#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

namespace {

using namespace marks;

// The filled rectangles of each tick of the catalogue row, as the saver runs it.
std::vector<std::vector<Mark>> run_deco(int width, int height, int ticks, int seed)
{
    ModeRun run("deco", width, height, seed);
    std::vector<std::vector<Mark>> frames;
    for (const std::vector<Mark>& drawn : run.tick_marks(ticks))
        frames.push_back(only(drawn, Kind::Rectangle));
    return frames;
}

// The first picture of the deco row with batchcount and size values the
// catalogue row does not have: the generator seeded without a pick's draw.
std::vector<Mark> first_picture(int width, int height, int batchcount, int size, int seed)
{
    ModeRun run("deco", width, height, seed, Start::staged);
    run.mi().batchcount = batchcount;
    run.mi().size = size;
    run.init();
    return only(run.tick(), Kind::Rectangle);
}

// A piece of the window: a leaf and the pixel around it.
struct Piece {
    int left, top, right, bottom;
};

// A side after k halvings is the floor or the ceiling of side / 2^k.
bool is_halving_of(int piece, int side)
{
    for (int parts = 1; parts <= side; parts *= 2)
        if (piece == side / parts || piece == (side + parts - 1) / parts)
            return true;
    return false;
}

TEST(Deco, FirstPictureIsBackgroundThenInsetHalvingsInSuccessiveRampColours)
{
    struct Case {
        int width, height, seed;
    } cases[] = {{640, 480, 12345}, {640, 480, 77}, {152, 112, 5}, {1920, 1080, 2024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " seed " + std::to_string(c.seed));
        // init draws the background slot, then the first leaf slot (after the mode pick).
        replay_start("deco", c.seed);
        const int background = next_random() % 64;
        const int first_slot = next_random() % 64;

        const std::vector<Mark> fills = run_deco(c.width, c.height, 1, c.seed)[0];
        ASSERT_GE(fills.size(), 3u) << "the window is split at least once";
        EXPECT_EQ(fills[0], rectangle(0, 0, c.width, c.height, background));

        std::vector<int> cover(static_cast<size_t>(c.width) * c.height, 0);
        for (size_t i = 1; i < fills.size(); ++i) {
            const Mark& leaf = fills[i];
            const int slot = (first_slot + static_cast<int>(i) - 1) % 64;
            EXPECT_EQ(leaf.colour, table_colour(slot)) << "leaf " << i;
            EXPECT_EQ(leaf.pen, thin_pen(slot)) << "leaf " << i;
            // The piece of the window the leaf stands for: one pixel more on every side.
            const Piece piece{leaf[0] - 1, leaf[1] - 1, leaf[2] + 1, leaf[3] + 1};
            ASSERT_GE(piece.left, 0) << leaf;
            ASSERT_GE(piece.top, 0) << leaf;
            ASSERT_LE(piece.right, c.width) << leaf;
            ASSERT_LE(piece.bottom, c.height) << leaf;
            EXPECT_GT(piece.right - piece.left, 2) << leaf;
            EXPECT_GT(piece.bottom - piece.top, 2) << leaf;
            EXPECT_TRUE(is_halving_of(piece.right - piece.left, c.width)) << leaf;
            EXPECT_TRUE(is_halving_of(piece.bottom - piece.top, c.height)) << leaf;
            for (int y = piece.top; y < piece.bottom; ++y)
                for (int x = piece.left; x < piece.right; ++x)
                    ++cover[static_cast<size_t>(y) * c.width + x];
        }
        int overlaps = 0;
        for (int n : cover)
            overlaps += n > 1;
        EXPECT_EQ(overlaps, 0) << "pieces of the window never overlap";
    }
}

TEST(Deco, MaxDepthOneCutsTheWindowTwiceIntoFourLeaves)
{
    // Seed 1010 on 41 x 31: the window is halved across its width, the left
    // half then across its height, the right half across its width again; the
    // second half of an odd side is the longer one. Batchcount -1, 0 and 1 all
    // mean a depth limit of 1 and spend no draw.
    for (int batchcount : {-1, 0, 1}) {
        SCOPED_TRACE(batchcount);
        const std::vector<Mark> fills = first_picture(41, 31, batchcount, 2, 1010);
        EXPECT_TRUE(same_marks(fills, {rectangle(0, 0, 41, 31, 45), rectangle(1, 1, 19, 14, 56),
                                       rectangle(1, 16, 19, 30, 57), rectangle(21, 1, 29, 30, 58),
                                       rectangle(31, 1, 40, 30, 59)}));
    }
}

TEST(Deco, LeavesLieAtMostOneHalvingBelowTheDepthLimit)
{
    // In a 1024 x 512 window every piece is 1024 / 2^a by 512 / 2^b, made by a + b halvings.
    int limit_two_at_full_depth = 0;
    for (int k = 1; k <= 200; ++k) {
        const int seed = k * 1000003;  // spread out: neighbouring seeds start alike
        replay_start("deco", seed);  // seeded, the mode pick spent
        next_random();  // background
        next_random();  // first leaf colour
        const int depth_limit = 1 + next_random() % 30;

        const std::vector<Mark> fills = run_deco(1024, 512, 1, seed)[0];
        int deepest = 0;
        for (const Mark& leaf : fills) {
            int depth = 0;
            for (int w = 1024; w > leaf[2] - leaf[0] + 2; w /= 2)
                ++depth;
            for (int h = 512; h > leaf[3] - leaf[1] + 2; h /= 2)
                ++depth;
            deepest = std::max(deepest, depth);
        }
        EXPECT_LE(deepest, depth_limit + 1) << "seed " << seed;
        // Pieces this large are never stopped by the smallest sides: a limit of
        // 1 always gives four leaves two halvings deep; a limit of 2 often goes one deeper.
        if (depth_limit == 1) {
            EXPECT_EQ(fills.size(), 5u) << "seed " << seed;
            EXPECT_EQ(deepest, 2) << "seed " << seed;
        }
        if (depth_limit == 2 && deepest == 3)
            ++limit_two_at_full_depth;
    }
    EXPECT_GT(limit_two_at_full_depth, 2);
}

TEST(Deco, AWindowTooSmallToSplitIsOneInsetLeafOrJustTheBackground)
{
    struct Case {
        int width, height, size;
        std::vector<std::vector<int>> fills;
    } cases[] = {
        {9, 50, 10, {{0, 0, 9, 50}, {1, 1, 8, 49}}},  // narrower than the smallest splittable side
        {50, 9, 10, {{0, 0, 50, 9}, {1, 1, 49, 8}}},  // lower than it
        {3, 3, 4, {{0, 0, 3, 3}, {1, 1, 2, 2}}},      // the smallest leaf that is drawn
        {2, 2, 0, {{0, 0, 2, 2}}},                    // split into pieces too thin to draw
        {1, 1, 0, {{0, 0, 1, 1}}},
        {3, 1, 0, {{0, 0, 3, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::vector<Mark> fills = first_picture(c.width, c.height, -30, c.size, 99);
        ASSERT_EQ(fills.size(), c.fills.size());
        for (size_t i = 0; i < fills.size(); ++i)
            EXPECT_EQ(fills[i].at, c.fills[i]);
    }
}

TEST(Deco, ATenPixelSquareIsAlwaysSplitSinceNoSmallestSideExceedsTen)
{
    // Unsplit, the square would be the background and the one leaf (1, 1, 9, 9).
    for (int seed = 1; seed <= 300; ++seed) {
        const std::vector<Mark> fills = run_deco(10, 10, 1, seed)[0];
        ASSERT_FALSE(fills.empty());
        for (size_t i = 1; i < fills.size(); ++i)
            ASSERT_NE(fills[i].at, (std::vector<int>{1, 1, 9, 9})) << "seed " << seed;
    }
}

TEST(Deco, APictureStaysForCyclesPlusOneTicksThenANewOneIsPainted)
{
    const std::vector<std::vector<Mark>> frames = run_deco(320, 200, 13, 31337);
    for (size_t t = 0; t < frames.size(); ++t) {
        const bool paints = t % 3 == 0;  // cycles 2: ticks 1, 4, 7, 10, 13
        if (paints) {
            ASSERT_FALSE(frames[t].empty()) << "tick " << t + 1;
            EXPECT_EQ(frames[t][0].at, (std::vector<int>{0, 0, 320, 200})) << "tick " << t + 1;
        } else {
            EXPECT_TRUE(frames[t].empty()) << "tick " << t + 1;
        }
    }
    // Each picture is drawn with new parameters.
    for (size_t t = 3; t < frames.size(); t += 3) {
        EXPECT_FALSE(frames[t] == frames[t - 3]) << "tick " << t + 1;
    }
}



} // namespace

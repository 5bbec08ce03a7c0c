// Deco: the background fill, the halving of the window into inset leaves in
// successive ramp colours, the depth and size limits, the life of a picture,
// and what tiny windows get, read from the drawing calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modes/mode.h"
#include "modes/modes.h"
#include "tests/native/call_log.h"
#include "tests/native/mode_stage.h"
#include "xdraw/utils.h"

namespace {

struct Rect {
    int left, top, right, bottom;
    bool operator==(const Rect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << "(" << r.left << " " << r.top << " " << r.right << " " << r.bottom << ")";
}

// One filled rectangle and the foreground it was filled in.
struct Fill {
    COLORREF colour;
    Rect rect;
    bool operator==(const Fill& o) const { return colour == o.colour && rect == o.rect; }
};

std::vector<Fill> fills_of(const std::vector<std::string>& log)
{
    std::vector<Fill> fills;
    COLORREF colour = 0;
    for (const std::string& line : log) {
        const LoggedCall call = read_call(line);
        if (call.name == "CreatePen")
            colour = static_cast<COLORREF>(call.arg(2));
        else if (call.name == "Rectangle")
            fills.push_back({colour, {call.arg(0), call.arg(1), call.arg(2), call.arg(3)}});
    }
    return fills;
}

// The fills of each tick of the catalogue row, as the saver runs it.
std::vector<std::vector<Fill>> run_deco(int width, int height, int ticks, int seed)
{
    LoggedRun run(find_mode("deco"), seed, width, height);
    std::vector<std::vector<Fill>> frames;
    for (int t = 0; t < ticks; ++t)
        frames.push_back(fills_of(run.tick()));
    return frames;
}

// The deco hooks on a stage, with batchcount and size values the catalogue
// row does not have.
class DecoStage : public ModeStage {
public:
    DecoStage(int width, int height, int batchcount, int size, int seed) : ModeStage("deco", width, height, seed)
    {
        mi.batchcount = batchcount;
        mi.size = size;
    }

    std::vector<Fill> first_picture()
    {
        init();
        return fills_of(tick());
    }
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
        const std::vector<Fill> fills = run_deco(c.width, c.height, 1, c.seed)[0];

        // init draws the background slot, then the first leaf slot (after the mode pick).
        seed_random(c.seed);
        next_random();
        const int background = next_random() % 64;
        const int first_slot = next_random() % 64;

        ASSERT_GE(fills.size(), 3u) << "the window is split at least once";
        EXPECT_EQ(fills[0].rect, (Rect{0, 0, c.width, c.height}));
        EXPECT_EQ(fills[0].colour, table_colour(background));

        std::vector<int> cover(static_cast<size_t>(c.width) * c.height, 0);
        for (size_t i = 1; i < fills.size(); ++i) {
            const Fill& leaf = fills[i];
            EXPECT_EQ(leaf.colour, table_colour((first_slot + static_cast<int>(i) - 1) % 64)) << "leaf " << i;
            // The piece of the window the leaf stands for: one pixel more on every side.
            const Rect piece{leaf.rect.left - 1, leaf.rect.top - 1, leaf.rect.right + 1, leaf.rect.bottom + 1};
            ASSERT_GE(piece.left, 0) << leaf.rect;
            ASSERT_GE(piece.top, 0) << leaf.rect;
            ASSERT_LE(piece.right, c.width) << leaf.rect;
            ASSERT_LE(piece.bottom, c.height) << leaf.rect;
            EXPECT_GT(piece.right - piece.left, 2) << leaf.rect;
            EXPECT_GT(piece.bottom - piece.top, 2) << leaf.rect;
            EXPECT_TRUE(is_halving_of(piece.right - piece.left, c.width)) << leaf.rect;
            EXPECT_TRUE(is_halving_of(piece.bottom - piece.top, c.height)) << leaf.rect;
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
    const std::vector<Rect> leaves = {{1, 1, 19, 14}, {1, 16, 19, 30}, {21, 1, 29, 30}, {31, 1, 40, 30}};
    for (int batchcount : {-1, 0, 1}) {
        SCOPED_TRACE(batchcount);
        DecoStage stage(41, 31, batchcount, 2, 1010);
        const std::vector<Fill> fills = stage.first_picture();
        ASSERT_EQ(fills.size(), 5u);
        EXPECT_EQ(fills[0].rect, (Rect{0, 0, 41, 31}));
        EXPECT_EQ(fills[0].colour, table_colour(45));
        for (size_t i = 0; i < leaves.size(); ++i) {
            EXPECT_EQ(fills[i + 1].rect, leaves[i]);
            EXPECT_EQ(fills[i + 1].colour, table_colour(56 + static_cast<int>(i)));
        }
    }
}

TEST(Deco, LeavesLieAtMostOneHalvingBelowTheDepthLimit)
{
    // In a 1024 x 512 window every piece is 1024 / 2^a by 512 / 2^b, made by a + b halvings.
    int limit_two_at_full_depth = 0;
    for (int k = 1; k <= 200; ++k) {
        const int seed = k * 1000003;  // spread out: neighbouring seeds start alike
        seed_random(seed);
        next_random();  // the mode pick
        next_random();  // background
        next_random();  // first leaf colour
        const int depth_limit = 1 + next_random() % 30;

        const std::vector<Fill> fills = run_deco(1024, 512, 1, seed)[0];
        int deepest = 0;
        for (const Fill& leaf : fills) {
            int depth = 0;
            for (int w = 1024; w > leaf.rect.right - leaf.rect.left + 2; w /= 2)
                ++depth;
            for (int h = 512; h > leaf.rect.bottom - leaf.rect.top + 2; h /= 2)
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
        std::vector<Rect> fills;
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
        DecoStage stage(c.width, c.height, -30, c.size, 99);
        const std::vector<Fill> fills = stage.first_picture();
        ASSERT_EQ(fills.size(), c.fills.size());
        for (size_t i = 0; i < fills.size(); ++i)
            EXPECT_EQ(fills[i].rect, c.fills[i]);
    }
}

TEST(Deco, ATenPixelSquareIsAlwaysSplitSinceNoSmallestSideExceedsTen)
{
    // Unsplit, the square would be the background and the one leaf (1, 1, 9, 9).
    for (int seed = 1; seed <= 300; ++seed) {
        const std::vector<Fill> fills = run_deco(10, 10, 1, seed)[0];
        ASSERT_FALSE(fills.empty());
        for (size_t i = 1; i < fills.size(); ++i)
            ASSERT_FALSE(fills[i].rect == (Rect{1, 1, 9, 9})) << "seed " << seed;
    }
}

TEST(Deco, APictureStaysForCyclesPlusOneTicksThenANewOneIsPainted)
{
    const std::vector<std::vector<Fill>> frames = run_deco(320, 200, 13, 31337);
    for (size_t t = 0; t < frames.size(); ++t) {
        const bool paints = t % 3 == 0;  // cycles 2: ticks 1, 4, 7, 10, 13
        if (paints) {
            ASSERT_FALSE(frames[t].empty()) << "tick " << t + 1;
            EXPECT_EQ(frames[t][0].rect, (Rect{0, 0, 320, 200})) << "tick " << t + 1;
        } else {
            EXPECT_TRUE(frames[t].empty()) << "tick " << t + 1;
        }
    }
    // Each picture is drawn with new parameters.
    for (size_t t = 3; t < frames.size(); t += 3) {
        EXPECT_FALSE(frames[t] == frames[t - 3]) << "tick " << t + 1;
    }
}

TEST(Deco, DrawIsSilentBeforeInitAndAfterRelease)
{
    DecoStage stage(64, 48, -30, -10, 7);
    stage.draw();
    EXPECT_TRUE(stage.log.empty());
    stage.init();
    stage.release();
    stage.log.clear();
    stage.draw();
    EXPECT_TRUE(stage.log.empty());
}

} // namespace

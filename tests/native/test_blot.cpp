// Blot: points per frame, the symmetry of every walk step, the colour per
// frame and the restart after `cycles` frames, read from the drawing calls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modes/mode.h"
#include "tests/native/call_log.h"
#include "tests/native/mode_stage.h"

namespace {

struct Point {
    int x, y;
};

struct Frame {
    bool cleared;  // the window was cleared during this tick
    std::vector<Point> points;
    std::vector<COLORREF> pens;
};

std::vector<Frame> run_blot(int width, int height, int ticks, int seed)
{
    LoggedRun run(find_mode("blot"), seed, width, height);
    std::vector<Frame> frames;
    for (int t = 0; t < ticks; ++t) {
        Frame f{false, {}, {}};
        for (const std::string& line : run.tick()) {
            const LoggedCall call = read_call(line);
            if (call.name == "SetPixelV")
                f.points.push_back({call.arg(0), call.arg(1)});
            else if (call.name == "CreatePen")
                f.pens.push_back(static_cast<COLORREF>(call.arg(2)));
            else if (call.name == "FillRect")
                f.cleared = true;
        }
        frames.push_back(f);
    }
    return frames;
}

// How many points each walk step gives: 2 with one mirror, 4 with both.
int group_size(const Frame& f, int width, int height)
{
    const Point& p = f.points[0];
    const Point& q = f.points[1];
    if (q.x == width - p.x && q.y == p.y && f.points.size() >= 4 && f.points[2].x == p.x &&
        f.points[2].y == height - p.y)
        return 4;
    return 2;
}

TEST(Blot, PointsPerFrameFollowTheWindowArea)
{
    // 1024 x 768: (32 + 1) x (24 + 1) cells of 6 points.
    const int budget = 33 * 25 * 6;
    for (int seed : {11, 12, 13, 14}) {
        const std::vector<Frame> frames = run_blot(1024, 768, 5, seed);
        for (const Frame& f : frames) {
            const int group = group_size(f, 1024, 768);
            EXPECT_LE(static_cast<int>(f.points.size()), budget);
            EXPECT_GT(static_cast<int>(f.points.size()), budget - 4);
            EXPECT_EQ(f.points.size() % group, 0u);
        }
    }
}

TEST(Blot, EveryStepIsMirroredAndWalksAtMostFourPixels)
{
    const int w = 320, h = 200;
    int kinds[3] = {0, 0, 0};  // left-right only, top-bottom only, both
    for (int seed = 1; seed <= 12; ++seed) {
        const Frame f = run_blot(w, h, 1, seed)[0];
        const Point& a = f.points[0];
        const Point& b = f.points[1];
        const bool lr_first = b.x == w - a.x && b.y == a.y;
        const bool tb_first = b.x == a.x && b.y == h - a.y;
        ASSERT_TRUE(lr_first || tb_first) << "seed " << seed;
        const int group = group_size(f, w, h);
        ++kinds[group == 4 ? 2 : lr_first ? 0 : 1];
        Point previous{w / 2, h / 2};
        for (size_t i = 0; i + group <= f.points.size(); i += group) {
            const Point& p = f.points[i];
            EXPECT_LE(std::abs(p.x - previous.x), 4) << "seed " << seed;
            EXPECT_LE(std::abs(p.y - previous.y), 4) << "seed " << seed;
            if (group == 4) {
                EXPECT_EQ(f.points[i + 1].x, w - p.x);
                EXPECT_EQ(f.points[i + 2].y, h - p.y);
                EXPECT_EQ(f.points[i + 3].x, w - p.x);
                EXPECT_EQ(f.points[i + 3].y, h - p.y);
            } else if (lr_first) {
                EXPECT_EQ(f.points[i + 1].x, w - p.x);
                EXPECT_EQ(f.points[i + 1].y, p.y);
            } else {
                EXPECT_EQ(f.points[i + 1].x, p.x);
                EXPECT_EQ(f.points[i + 1].y, h - p.y);
            }
            previous = p;
        }
    }
    // Twelve seeds see more than one kind of symmetry.
    EXPECT_LT(std::max({kinds[0], kinds[1], kinds[2]}), 12);
}

TEST(Blot, NewBlotAfterCyclesFramesAndOneHuePerFrame)
{
    const std::vector<Frame> frames = run_blot(200, 150, 70, 99);
    for (size_t t = 0; t < frames.size(); ++t) {
        // Frames 31 and 62 (ticks 30 and 61 counted from 0) end in a new blot.
        const bool restart = t == 30 || t == 61;
        EXPECT_EQ(frames[t].cleared, restart) << "tick " << t;
        // One ramp colour per frame, then white for the new blot's start.
        ASSERT_EQ(frames[t].pens.size(), restart ? 2u : 1u) << "tick " << t;
        if (restart) {
            EXPECT_EQ(frames[t].pens[1], RGB(255, 255, 255));
        }
        if (t > 0 && t != 31 && t != 62) {
            EXPECT_NE(frames[t].pens[0], frames[t - 1].pens[0]) << "tick " << t;
        }
    }
}

TEST(Blot, TinyWindowsDrawOneStep)
{
    for (int side : {1, 2, 31}) {
        const std::vector<Frame> frames = run_blot(side, side, 40, 3);
        for (const Frame& f : frames) {
            EXPECT_GE(f.points.size(), 2u) << side;  // 6 points budget: one step of 2 or 4 points
            EXPECT_LE(f.points.size(), 4u) << side;
        }
    }
}

} // namespace

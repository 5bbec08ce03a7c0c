// Blot: points per frame, the symmetry of every walk step, the colour per
// frame and the restart after `cycles` frames, read from the marks drawn;
// every mark of a blot's frames and its restart replayed from the seed.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modes/mode.h"
#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

namespace {

using namespace marks;

// What each tick drew, and the pen each left selected.
std::vector<std::vector<Mark>> run_blot(int width, int height, int ticks, int seed,
                                        std::vector<Pen>* pens_after = nullptr)
{
    ModeRun run("blot", width, height, seed);
    std::vector<std::vector<Mark>> frames;
    for (int t = 0; t < ticks; ++t) {
        frames.push_back(run.tick());
        if (pens_after)
            pens_after->push_back(run.pen());
    }
    return frames;
}

// How many points each walk step gives: 2 with one mirror, 4 with both.
int group_size(const std::vector<Mark>& points, int width, int height)
{
    const Mark& p = points[0];
    const Mark& q = points[1];
    if (q[0] == width - p[0] && q[1] == p[1] && points.size() >= 4 && points[2][0] == p[0] &&
        points[2][1] == height - p[1])
        return 4;
    return 2;
}

// The blots of one start worked out from the generator by the mode's rules,
// independently of the mode: each init's draws, then each frame's walk.
class BlotReplay {
public:
    enum Symmetry { kLeftRight, kTopBottom, kBoth };

    // The generator stands where the first init begins; the catalogue's
    // batchcount 6 and cycles 30.
    BlotReplay(int width, int height) : width_(width), height_(height), start_(init()) {}

    // What the first init drew.
    const std::vector<Mark>& start() const { return start_; }

    // One frame's marks, with the next blot's init after frame cycles + 1.
    std::vector<Mark> frame()
    {
        std::vector<Mark> drawn;
        const int colour = slot_;
        slot_ = (slot_ + 1) % 64;
        int x = width_ / 2, y = height_ / 2;
        for (unsigned left = static_cast<unsigned>(budget_); left >= 4;) {
            x += next_random() % 9 - 4;
            y += next_random() % 9 - 4;
            drawn.push_back(point(x, y, colour));
            --left;
            if (mirror_x_) {
                drawn.push_back(point(width_ - x, y, colour));
                --left;
            }
            if (mirror_y_) {
                drawn.push_back(point(x, height_ - y, colour));
                --left;
            }
            if (mirror_x_ && mirror_y_) {
                drawn.push_back(point(width_ - x, height_ - y, colour));
                --left;
            }
        }
        if (++frame_ > 30) {
            const std::vector<Mark> restart = init();
            drawn.insert(drawn.end(), restart.begin(), restart.end());
        }
        return drawn;
    }

    const std::vector<Symmetry>& symmetries() const { return symmetries_; }

private:
    std::vector<Mark> init()
    {
        mirror_y_ = next_random() & 1;
        mirror_x_ = mirror_y_ ? next_random() & 1 : 1;
        symmetries_.push_back(mirror_x_ && mirror_y_ ? kBoth : mirror_x_ ? kLeftRight : kTopBottom);
        slot_ = next_random() % 64;
        budget_ = (width_ / 32 + 1) * (height_ / 32 + 1) * 6;
        frame_ = 0;
        return {clear(width_, height_)};
    }

    int width_, height_;
    bool mirror_x_ = false, mirror_y_ = false;
    int slot_ = 0, budget_ = 0, frame_ = 0;
    std::vector<Symmetry> symmetries_;
    std::vector<Mark> start_;  // declared last: the init that fills it sets the fields above
};

TEST(Blot, PointsPerFrameFollowTheWindowArea)
{
    // 1024 x 768: (32 + 1) x (24 + 1) cells of 6 points.
    const int budget = 33 * 25 * 6;
    for (int seed : {11, 12, 13, 14}) {
        for (const std::vector<Mark>& frame : run_blot(1024, 768, 5, seed)) {
            const std::vector<Mark> drawn = points(frame);
            const int group = group_size(drawn, 1024, 768);
            EXPECT_LE(static_cast<int>(drawn.size()), budget);
            EXPECT_GT(static_cast<int>(drawn.size()), budget - 4);
            EXPECT_EQ(drawn.size() % group, 0u);
        }
    }
}

TEST(Blot, EveryStepIsMirroredAndWalksAtMostFourPixels)
{
    const int w = 320, h = 200;
    int kinds[3] = {0, 0, 0};  // left-right only, top-bottom only, both
    for (int seed = 1; seed <= 12; ++seed) {
        const std::vector<Mark> f = points(run_blot(w, h, 1, seed)[0]);
        const Mark& a = f[0];
        const Mark& b = f[1];
        const bool lr_first = b[0] == w - a[0] && b[1] == a[1];
        const bool tb_first = b[0] == a[0] && b[1] == h - a[1];
        ASSERT_TRUE(lr_first || tb_first) << "seed " << seed;
        const int group = group_size(f, w, h);
        ++kinds[group == 4 ? 2 : lr_first ? 0 : 1];
        int previous_x = w / 2, previous_y = h / 2;
        for (size_t i = 0; i + group <= f.size(); i += group) {
            const int x = f[i][0], y = f[i][1];
            EXPECT_LE(std::abs(x - previous_x), 4) << "seed " << seed;
            EXPECT_LE(std::abs(y - previous_y), 4) << "seed " << seed;
            if (group == 4) {
                EXPECT_EQ(f[i + 1][0], w - x);
                EXPECT_EQ(f[i + 2][1], h - y);
                EXPECT_EQ(f[i + 3][0], w - x);
                EXPECT_EQ(f[i + 3][1], h - y);
            } else if (lr_first) {
                EXPECT_EQ(f[i + 1][0], w - x);
                EXPECT_EQ(f[i + 1][1], y);
            } else {
                EXPECT_EQ(f[i + 1][0], x);
                EXPECT_EQ(f[i + 1][1], h - y);
            }
            previous_x = x;
            previous_y = y;
        }
    }
    // Twelve seeds see more than one kind of symmetry.
    EXPECT_LT(std::max({kinds[0], kinds[1], kinds[2]}), 12);
}

TEST(Blot, NewBlotAfterCyclesFramesAndOneHuePerFrame)
{
    std::vector<Pen> pens_after;
    const std::vector<std::vector<Mark>> frames = run_blot(200, 150, 70, 99, &pens_after);
    for (size_t t = 0; t < frames.size(); ++t) {
        // Frames 31 and 62 (ticks 30 and 61 counted from 0) end in a new blot.
        const bool restart = t == 30 || t == 61;
        EXPECT_EQ(count(frames[t], Kind::Clear), restart ? 1u : 0u) << "tick " << t;
        if (restart) {
            EXPECT_EQ(frames[t].back(), clear(200, 150)) << "tick " << t << ": the clear ends the frame";
        }
        // One ramp colour per frame, then white for the new blot's start.
        const std::vector<COLORREF> colours = colour_changes(points(frames[t]));
        ASSERT_EQ(colours.size(), 1u) << "tick " << t;
        EXPECT_GE(ramp_slot_of(colours[0]), 0) << "tick " << t;
        EXPECT_EQ(pens_after[t], (restart ? thin_pen(64) : Pen{0, 0, colours[0]})) << "tick " << t;
        if (t > 0 && t != 31 && t != 62) {
            EXPECT_NE(colours[0], colour_changes(points(frames[t - 1]))[0]) << "tick " << t;
        }
    }
}

TEST(Blot, EveryCallOfABlotAndItsRestartFollowsFromTheSeed)
{
    // Init's draws (the top-bottom mirror, the left-right one only when that is
    // on, the ramp slot), then per walk step x's draw and y's, each -4..4, decide
    // every call of the 31 frames of the first blot and the restart's.
    struct Case {
        int width, height, seed;
    } cases[] = {{200, 150, 99}, {320, 200, 1}, {320, 200, 2}, {320, 200, 3}, {100, 70, 12}, {1, 1, 5}};
    const int frames = 32;
    std::vector<BlotReplay::Symmetry> seen;
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height) + " seed " +
                                  std::to_string(c.seed);
        // The replay and the mode draw from the one generator: the whole run is
        // worked out first, in the colours the run's table will hold.
        replay_start("blot", c.seed);
        BlotReplay replay(c.width, c.height);
        const std::vector<Mark> start = replay.start();
        std::vector<std::vector<Mark>> expected;
        for (int f = 1; f <= frames; ++f)
            expected.push_back(replay.frame());
        seen.insert(seen.end(), replay.symmetries().begin(), replay.symmetries().end());

        ModeRun run("blot", c.width, c.height, c.seed);
        EXPECT_TRUE(same_marks(run.drawn(), start)) << where << ", start";
        EXPECT_EQ(run.pen(), thin_pen(64)) << where << ": a blot starts in white";
        for (int f = 1; f <= frames; ++f) {
            EXPECT_TRUE(same_marks(run.tick(), expected[static_cast<size_t>(f - 1)])) << where << ", frame " << f;
            // Each frame draws in its hue; the restart leaves white selected.
            const Pen frame_pen{0, 0, expected[static_cast<size_t>(f - 1)].front().colour};
            EXPECT_EQ(run.pen(), f == 31 ? thin_pen(64) : frame_pen) << where << ", frame " << f;
        }
    }
    // The replayed blots had each symmetry.
    for (BlotReplay::Symmetry symmetry : {BlotReplay::kLeftRight, BlotReplay::kTopBottom, BlotReplay::kBoth})
        EXPECT_NE(std::find(seen.begin(), seen.end(), symmetry), seen.end()) << symmetry;
}

TEST(Blot, TinyWindowsDrawOneStep)
{
    for (int side : {1, 2, 31}) {
        for (const std::vector<Mark>& frame : run_blot(side, side, 40, 3)) {
            EXPECT_GE(points(frame).size(), 2u) << side;  // 6 points budget: one step of 2 or 4 points
            EXPECT_LE(points(frame).size(), 4u) << side;
        }
    }
}

} // namespace

// Blot: points per frame, the symmetry of every walk step, the colour per
// frame and the restart after `cycles` frames, read from the drawing calls;
// every call of a blot's frames and its restart replayed from the seed.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modes/mode.h"
#include "tests/native/call_log.h"
#include "tests/native/mode_stage.h"
#include "xdraw/utils.h"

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

// The calls one drawing operation makes, as the log shows them.
std::string point(int x, int y, int index)
{
    return "SetPixelV " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(table_colour(index));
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
    const std::vector<std::string>& start() const { return start_; }

    // One frame's calls, with the next blot's init after frame cycles + 1.
    std::vector<std::string> frame()
    {
        std::vector<std::string> calls{foreground_call(slot_)};
        const int colour = slot_;
        slot_ = (slot_ + 1) % 64;
        int x = width_ / 2, y = height_ / 2;
        for (unsigned left = static_cast<unsigned>(budget_); left >= 4;) {
            x += next_random() % 9 - 4;
            y += next_random() % 9 - 4;
            calls.push_back(point(x, y, colour));
            --left;
            if (mirror_x_) {
                calls.push_back(point(width_ - x, y, colour));
                --left;
            }
            if (mirror_y_) {
                calls.push_back(point(x, height_ - y, colour));
                --left;
            }
            if (mirror_x_ && mirror_y_) {
                calls.push_back(point(width_ - x, height_ - y, colour));
                --left;
            }
        }
        if (++frame_ > 30) {
            const std::vector<std::string> restart = init();
            calls.insert(calls.end(), restart.begin(), restart.end());
        }
        return calls;
    }

    const std::vector<Symmetry>& symmetries() const { return symmetries_; }

private:
    std::vector<std::string> init()
    {
        mirror_y_ = next_random() & 1;
        mirror_x_ = mirror_y_ ? next_random() & 1 : 1;
        symmetries_.push_back(mirror_x_ && mirror_y_ ? kBoth : mirror_x_ ? kLeftRight : kTopBottom);
        slot_ = next_random() % 64;
        budget_ = (width_ / 32 + 1) * (height_ / 32 + 1) * 6;
        frame_ = 0;
        return {clear_call(width_, height_), foreground_call(64)};
    }

    int width_, height_;
    bool mirror_x_ = false, mirror_y_ = false;
    int slot_ = 0, budget_ = 0, frame_ = 0;
    std::vector<Symmetry> symmetries_;
    std::vector<std::string> start_;  // declared last: the init that fills it sets the fields above
};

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
        build_colour_table(64, mode_catalogue[find_mode("blot")].saturation);
        seed_random(c.seed);
        next_random();  // the driver's pick
        BlotReplay replay(c.width, c.height);
        std::vector<std::string> start{foreground_call(64)};  // the driver's white pen, before init
        start.insert(start.end(), replay.start().begin(), replay.start().end());
        std::vector<std::vector<std::string>> expected;
        for (int f = 1; f <= frames; ++f)
            expected.push_back(replay.frame());
        seen.insert(seen.end(), replay.symmetries().begin(), replay.symmetries().end());

        LoggedRun run(find_mode("blot"), c.seed, c.width, c.height);
        expect_same_calls(calls_named(run.log, {"CreatePen", "FillRect", "SetPixelV"}), start, where + ", start");
        for (int f = 1; f <= frames; ++f)
            expect_same_calls(calls_named(run.tick(), {"CreatePen", "FillRect", "SetPixelV"}), expected[static_cast<size_t>(f - 1)],
                              where + ", frame " + std::to_string(f));
    }
    // The replayed blots had each symmetry.
    for (BlotReplay::Symmetry symmetry : {BlotReplay::kLeftRight, BlotReplay::kTopBottom, BlotReplay::kBoth})
        EXPECT_NE(std::find(seen.begin(), seen.end(), symmetry), seen.end()) << symmetry;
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

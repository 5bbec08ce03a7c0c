// Qix: the trail length, the speeds, the bounce rule and the hue sequence,
// read from the drawing calls of whole runs; every mark of a start and its
// first frames replayed from the seed, and of the redraw a refresh starts.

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

// What one frame drew: the erased line and the new line, in their pens.
struct Frame {
    Mark erased, drawn;
};

std::vector<Frame> run_qix(int width, int height, int ticks, int seed = 4242)
{
    ModeRun run("qix", width, height, seed);
    std::vector<Frame> frames;
    for (int t = 0; t < ticks; ++t) {
        const std::vector<Mark> drawn = lines(run.tick());
        EXPECT_EQ(drawn.size(), 2u);
        if (drawn.size() == 2) {
            EXPECT_EQ(drawn[0].pen, thin_pen(65)) << "the erase draws in black";
            frames.push_back({drawn[0], drawn[1]});
        }
    }
    return frames;
}

// The qix of one start worked out from the generator by the mode's rules,
// independently of the mode: the draws of init, then each frame's marks.
class QixReplay {
public:
    // How often a coordinate has left the window, on each side.
    struct Bounces {
        int x_low = 0, x_high = 0, y_low = 0, y_high = 0;
    };

    // The generator stands where init begins; cycles is the catalogue's 64.
    QixReplay(int width, int height) : width_(width), height_(height)
    {
        const int ring = 2 * 64 + 2;
        points_.assign(ring, Pt{0, 0});
        point_count_ = width < 100 ? ring / 4 : ring;
        speed_range_ = width < 100 ? 4 : 16;
        min_speed_ = speed_range_ / 3;
        slot_ = next_random() % 64;
        for (int* v : {&dx1_, &dy1_, &dx2_, &dy2_})
            *v = speed();
        x1_ = next_random() % width;
        y1_ = next_random() % height;
        x2_ = next_random() % width;
        y2_ = next_random() % height;
    }

    // What init drew.
    std::vector<Mark> start() const { return {clear(width_, height_)}; }

    // Asks for the stored lines to be drawn again from the next frame on.
    void refresh()
    {
        redrawing_ = true;
        redraw_pos_ = 0;
    }
    int redrawn() const { return redrawn_; }

    std::vector<Mark> frame()
    {
        const int oldest = (next_point_ + 2) % point_count_;
        x1_ += dx1_;
        y1_ += dy1_;
        x2_ += dx2_;
        y2_ += dy2_;
        bounce(x1_, width_, dx1_, bounces_.x_low, bounces_.x_high);
        bounce(y1_, height_, dy1_, bounces_.y_low, bounces_.y_high);
        bounce(x2_, width_, dx2_, bounces_.x_low, bounces_.x_high);
        bounce(y2_, height_, dy2_, bounces_.y_low, bounces_.y_high);

        // The oldest line erased in black, then the new one in the next hue.
        std::vector<Mark> drawn{
            line(points_[oldest].x, points_[oldest].y, points_[oldest + 1].x, points_[oldest + 1].y, 65)};
        drawn.push_back(line(x1_, y1_, x2_, y2_, slot_));
        const int colour = slot_;
        slot_ = (slot_ + 1) % 64;
        points_[next_point_] = {x1_, y1_};
        next_point_ = (next_point_ + 1) % point_count_;
        points_[next_point_] = {x2_, y2_};
        next_point_ = (next_point_ + 1) % point_count_;

        // The redraw walks back from the line before the oldest, three lines a
        // frame, in the colour of the new line, until the ring is done.
        for (int k = 0; redrawing_ && k < 3; ++k) {
            const int at = (point_count_ - redraw_pos_ + oldest - 2) % point_count_;
            drawn.push_back(line(points_[at].x, points_[at].y, points_[at + 1].x, points_[at + 1].y, colour));
            ++redrawn_;
            redraw_pos_ += 2;
            if (redraw_pos_ >= point_count_ - 2)
                redrawing_ = false;
        }
        return drawn;
    }

    const Bounces& bounces() const { return bounces_; }

private:
    struct Pt {
        int x, y;
    };

    int speed() { return next_random() % speed_range_ + min_speed_; }

    // Beyond an edge a coordinate draws a new speed back into the window; on the edge it keeps its own.
    void bounce(int position, int limit, int& velocity, int& low, int& high)
    {
        if (position < 0) {
            velocity = speed();
            ++low;
        } else if (position > limit) {
            velocity = -speed();
            ++high;
        }
    }

    int width_, height_;
    std::vector<Pt> points_;
    int point_count_, speed_range_, min_speed_;
    int slot_;
    int dx1_, dy1_, dx2_, dy2_;
    int x1_, y1_, x2_, y2_;
    int next_point_ = 0;
    Bounces bounces_;
    bool redrawing_ = false;
    int redraw_pos_ = 0;
    int redrawn_ = 0;  // lines drawn again so far
};

TEST(Qix, TrailLengthAndSpeedsDependOnTheWidth)
{
    struct Case {
        int width;
        size_t trail;  // lines kept visible
        int min_speed, max_speed;
    } cases[] = {{99, 15, 1, 4}, {100, 64, 5, 20}, {640, 64, 5, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const std::vector<Frame> frames = run_qix(c.width, 300, 400);
        ASSERT_EQ(frames.size(), 400u);
        for (size_t t = 0; t < frames.size(); ++t) {
            if (t < c.trail)
                EXPECT_EQ(frames[t].erased.at, (std::vector<int>{0, 0, 0, 0})) << "tick " << t;
            else
                EXPECT_EQ(frames[t].erased.at, frames[t - c.trail].drawn.at) << "tick " << t;
        }
        for (size_t t = 1; t < frames.size(); ++t) {
            for (int d : {frames[t].drawn[0] - frames[t - 1].drawn[0], frames[t].drawn[1] - frames[t - 1].drawn[1],
                          frames[t].drawn[2] - frames[t - 1].drawn[2], frames[t].drawn[3] - frames[t - 1].drawn[3]}) {
                EXPECT_GE(std::abs(d), c.min_speed) << "tick " << t;
                EXPECT_LE(std::abs(d), c.max_speed) << "tick " << t;
            }
        }
    }
}

TEST(Qix, BouncesOnlyBeyondTheEdges)
{
    // A window two pixels high puts the y coordinates on and beyond its edges all the time.
    const int height = 2;
    const std::vector<Frame> frames = run_qix(99, height, 3000, 77);
    int on_edge = 0, beyond = 0;
    for (size_t t = 1; t + 1 < frames.size(); ++t) {
        for (int end = 0; end < 2; ++end) {
            const size_t y = end ? 3 : 1;
            const int before = frames[t - 1].drawn[y];
            const int now = frames[t].drawn[y];
            const int next = frames[t + 1].drawn[y];
            if (now == height || now == 0) {
                ++on_edge;
                EXPECT_EQ(next - now, now - before) << "tick " << t << ": on the edge keeps its velocity";
            } else if (now > height) {
                ++beyond;
                EXPECT_LT(next, now) << "tick " << t;
            } else if (now < 0) {
                ++beyond;
                EXPECT_GT(next, now) << "tick " << t;
            }
        }
    }
    EXPECT_GT(on_edge, 10);
    EXPECT_GT(beyond, 100);
}

TEST(Qix, EachFrameTakesTheNextHue)
{
    const std::vector<Frame> frames = run_qix(640, 480, 130);
    int first = -1;
    for (int slot = 0; slot < 64; ++slot)
        if (table_colour(slot) == frames[0].drawn.colour)
            first = slot;
    ASSERT_GE(first, 0);
    for (size_t t = 0; t < frames.size(); ++t) {
        const int slot = static_cast<int>((first + t) % 64);
        EXPECT_EQ(frames[t].drawn.pen, thin_pen(slot)) << "tick " << t;
    }
}

TEST(Qix, EveryCallOfTheFirstFramesFollowsFromTheSeed)
{
    // Init's draws in their order (ramp slot; dx1, dy1, dx2, dy2; x1, y1, x2, y2)
    // and each frame's bounce draws decide every call. In a narrow window the
    // ring is a quarter as long and the speeds 1..4.
    struct Case {
        int width, height, seed;
    } cases[] = {{200, 150, 4242}, {640, 480, 7}, {99, 60, 77}, {100, 40, 12345}};
    const int frames = 70;
    QixReplay::Bounces all;
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height) + " seed " +
                                  std::to_string(c.seed);
        // The replay and the mode draw from the one generator: the whole run is
        // worked out first, in the colours the run's table will hold.
        replay_start("qix", c.seed);
        QixReplay replay(c.width, c.height);
        const std::vector<Mark> start = replay.start();
        std::vector<std::vector<Mark>> expected;
        for (int f = 1; f <= frames; ++f)
            expected.push_back(replay.frame());

        ModeRun run("qix", c.width, c.height, c.seed);
        EXPECT_TRUE(same_marks(run.drawn(), start)) << where << ", start";
        for (int f = 1; f <= frames; ++f)
            EXPECT_TRUE(same_marks(run.tick(), expected[static_cast<size_t>(f - 1)])) << where << ", frame " << f;
        all.x_low += replay.bounces().x_low;
        all.x_high += replay.bounces().x_high;
        all.y_low += replay.bounces().y_low;
        all.y_high += replay.bounces().y_high;
    }
    // The replayed frames bounced off every edge.
    EXPECT_GT(all.x_low, 0);
    EXPECT_GT(all.x_high, 0);
    EXPECT_GT(all.y_low, 0);
    EXPECT_GT(all.y_high, 0);
}

TEST(Qix, RefreshRedrawsTheStoredLinesThreeAFrame)
{
    // After a refresh the frames draw the ring's lines again, three each, in
    // the new line's colour: 64 lines from a full ring, 15 in a narrow window.
    struct Case {
        int width, height, seed, frames_before;
        int redrawn;
    } cases[] = {{200, 150, 4242, 70, 64}, {99, 60, 77, 40, 15}, {200, 150, 9, 10, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        replay_start("qix", c.seed);
        QixReplay replay(c.width, c.height);
        std::vector<std::vector<Mark>> expected;
        for (int f = 1; f <= c.frames_before; ++f)
            expected.push_back(replay.frame());
        replay.refresh();
        for (int f = 1; f <= 30; ++f)
            expected.push_back(replay.frame());
        EXPECT_EQ(replay.redrawn(), c.redrawn);

        ModeRun run("qix", c.width, c.height, c.seed);
        for (int f = 1; f <= c.frames_before; ++f)
            ASSERT_TRUE(same_marks(run.tick(), expected[static_cast<size_t>(f - 1)])) << "frame " << f;
        EXPECT_TRUE(same_marks(run.refresh(), {})) << "refresh itself draws nothing";
        for (int f = c.frames_before + 1; f <= c.frames_before + 30; ++f)
            ASSERT_TRUE(same_marks(run.tick(), expected[static_cast<size_t>(f - 1)])) << "frame " << f;
    }
}

TEST(Qix, TinyWindowsDrawWithoutFault)
{
    for (int side : {1, 2, 3})
        EXPECT_EQ(run_qix(side, side, 200).size(), 200u) << side;
}

} // namespace

// Spiral: thousands of frames replayed from the seed, the dots of a ring, when
// the oldest ring is erased, the refresh replay, the trail across inits and
// tiny windows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

namespace {

using namespace marks;

constexpr int kBlack = 65;
constexpr double kTwoPi = 6.283185307179586;

// The generator on a state of its own, so that a model can draw frame by
// frame beside the mode: the minimal standard generator with multiplier 48271.
class Generator {
public:
    explicit Generator(int seed) : state_(seed) {}
    int operator()()
    {
        state_ = static_cast<int>(48271LL * state_ % 2147483647);
        return state_ - 1;
    }

private:
    int state_;
};

// The mode worked out from its rules, starting where a staged init begins,
// for the catalogue's 64 colours. Counts the rare events it meets, so that a
// test can tell it has been through them.
class SpiralModel {
public:
    struct Ring {
        float x = 0, y = 0, angle = 0, radius = 0;
    };
    struct Events {
        int velocity_changes = 0, d_radius_changes = 0, d_angle_changes = 0, d_angle_flips = 0, radius_turns = 0,
            wall_bounces = 0;
    } seen;

    SpiralModel(int width, int height, int seed, int batchcount, int cycles)
        : next_random(seed), width_(width), height_(height), rings_(cycles)
    {
        virt_width_ = static_cast<float>(static_cast<double>(width) / height * 10000);
        cx_ = static_cast<float>((5000 - next_random() % 2000) * static_cast<double>(virt_width_) * 0.0001);
        cy_ = static_cast<float>(5000 - next_random() % 2000);
        radius_ = static_cast<float>(200 + next_random() % 200);
        vx_ = static_cast<float>(2 * (10 - next_random() % 20));
        vy_ = static_cast<float>(2 * (10 - next_random() % 20));
        const bool odd = next_random() % 2 == 1;
        dr_ = static_cast<float>((odd ? -1 : 1) * (4 + next_random() % 10));
        da_ = static_cast<float>(0.01 + (next_random() % 360) * 0.0001388888888888889);
        colour_ = static_cast<float>(next_random() % 64);
        rings_[0] = {cx_, cy_, 0.0f, radius_};
        dots_ = batchcount < -1 ? 1 + next_random() % -batchcount : std::max(batchcount, 1);
    }

    std::vector<Mark> ring_points(const Ring& r, int index) const
    {
        std::vector<Mark> out;
        const float step = static_cast<float>(kTwoPi / dots_);
        for (float a = 0; a < kTwoPi; a += step) {
            const double t = static_cast<double>(r.angle) + a;
            const double x = r.x + r.radius * std::cos(t), y = r.y + r.radius * std::sin(t);
            out.push_back(point(static_cast<int>(width_ * x / virt_width_), static_cast<int>(height_ * y / 10000.0),
                                index));
        }
        return out;
    }

    std::vector<Mark> tick()
    {
        std::vector<Mark> out;
        const int length = static_cast<int>(rings_.size());
        Ring& r = rings_[slot_];
        if (wrapped_)
            out = ring_points(r, kBlack);
        r.x = cx_ += vx_;
        if (cx_ > 9000 || cx_ < 1000)
            vx_ = -vx_, ++seen.wall_bounces;
        r.y = cy_ += vy_;
        if (cy_ > 9000 || cy_ < 1000)
            vy_ = -vy_, ++seen.wall_bounces;
        r.radius = radius_ += dr_;
        if ((radius_ > 2500 && dr_ > 0) || (radius_ < 50 && dr_ < 0))
            dr_ = -dr_, ++seen.radius_turns;
        if (next_random() % 3000 < 4 && cx_ > 2000 && cx_ < 8000 && cy_ > 2000 && cy_ < 8000) {
            vx_ = static_cast<float>(2 * (10 - next_random() % 20));
            vy_ = static_cast<float>(2 * (10 - next_random() % 20));
            ++seen.velocity_changes;
        }
        if (next_random() % 3000 < 4) {
            const bool odd = next_random() % 2 == 1;
            const int by = 1 + next_random() % 3;
            dr_ = std::min(std::max(dr_ + (odd ? by : -by), 4.0f), 18.0f);
            ++seen.d_radius_changes;
        }
        if (next_random() % 3000 < 4)
            da_ = static_cast<float>(0.01 + (next_random() % 360) * 0.0001388888888888889), ++seen.d_angle_changes;
        if (next_random() % 3000 < 4)
            da_ = -da_, ++seen.d_angle_flips;
        r.angle = angle_ += da_;
        if (angle_ > kTwoPi)
            angle_ = static_cast<float>(angle_ - kTwoPi);
        else if (angle_ < 0)
            angle_ = static_cast<float>(angle_ + kTwoPi);
        colour_ = static_cast<float>(colour_ + 64.0 / (2 * length));
        if (colour_ >= 64)
            colour_ = 0;
        const std::vector<Mark> ring = ring_points(r, static_cast<int>(colour_));
        out.insert(out.end(), ring.begin(), ring.end());
        if (++slot_ == length)
            slot_ = 0, wrapped_ = true;
        return out;
    }

private:
    Generator next_random;
    int width_, height_;
    std::vector<Ring> rings_;
    float virt_width_, cx_, cy_, radius_, vx_, vy_, dr_, da_, colour_, angle_ = 0;
    int dots_, slot_ = 1;
    bool wrapped_ = false;
};

TEST(Spiral, ThousandsOfFramesReplayFromTheSeed)
{
    // Long enough for the buffer to wrap, the radius to turn at both ends and
    // every rare change to happen at least once over the seeds.
    SpiralModel::Events totals;
    for (int seed : {1766361600, 42, 777}) {
        SpiralModel model(640, 480, seed, -40, 350);
        ModeRun run("spiral", 640, 480, seed, Start::staged);
        ASSERT_TRUE(same_marks(run.init(), {clear(640, 480)}));
        for (int t = 1; t <= 3000; ++t) {
            const std::vector<Mark> expected = model.tick();
            ASSERT_TRUE(same_marks(run.tick(), expected)) << "seed " << seed << " frame " << t;
        }
        totals.velocity_changes += model.seen.velocity_changes;
        totals.d_radius_changes += model.seen.d_radius_changes;
        totals.d_angle_changes += model.seen.d_angle_changes;
        totals.d_angle_flips += model.seen.d_angle_flips;
        totals.radius_turns += model.seen.radius_turns;
        totals.wall_bounces += model.seen.wall_bounces;
    }
    EXPECT_GT(totals.velocity_changes, 0);
    EXPECT_GT(totals.d_radius_changes, 0);
    EXPECT_GT(totals.d_angle_changes, 0);
    EXPECT_GT(totals.d_angle_flips, 0);
    EXPECT_GT(totals.radius_turns, 1);
    EXPECT_GT(totals.wall_bounces, 0);
}

TEST(Spiral, DotsPerRingFromBatchcount)
{
    struct Case {
        int batchcount;
        size_t dots;
    };
    const Case cases[] = {
        {1, 1},   // a single point per ring
        {0, 1},   // below 1 becomes 1
        {-1, 1},
        {5, 5},
        {6, 7},   // the float angle steps fall just short of a full turn: one dot more, over the first
        {40, 40},
    };
    for (const Case& c : cases) {
        ModeRun run("spiral", 320, 240, 9, Start::staged);
        run.mi().batchcount = c.batchcount;
        run.init();
        EXPECT_EQ(points(run.tick()).size(), c.dots) << "batchcount " << c.batchcount;
    }
}

TEST(Spiral, TheOldestRingIsErasedOnceTheBufferIsFull)
{
    for (int cycles : {1, 2, 5, 350}) {
        ModeRun run("spiral", 320, 240, 31, Start::staged);
        run.mi().batchcount = 5;
        run.mi().cycles = cycles;
        run.init();
        std::vector<std::vector<std::vector<int>>> rings(1);  // the points of each frame's new ring; frame 0 drew none
        for (int frame = 1; frame <= cycles + 3; ++frame) {
            const std::vector<Mark> drawn = points(run.tick());
            std::vector<std::vector<int>> erased, fresh;
            for (const Mark& m : drawn)
                (m.colour == table_colour(kBlack) ? erased : fresh).push_back(m.at);
            ASSERT_EQ(fresh.size(), 5u);
            if (frame < cycles)
                EXPECT_TRUE(erased.empty()) << "cycles " << cycles << " frame " << frame;
            else if (frame == cycles)
                EXPECT_EQ(erased.size(), 5u) << "cycles " << cycles << ": the ring of init, never drawn";
            else
                EXPECT_EQ(erased, rings[frame - cycles]) << "cycles " << cycles << " frame " << frame;
            rings.push_back(fresh);
        }
    }
}

TEST(Spiral, RefreshRedrawsTheRememberedRingsThreeAFrame)
{
    ModeRun run("spiral", 320, 240, 8, Start::staged);
    run.mi().batchcount = 4;
    run.mi().cycles = 5;
    run.init();
    std::vector<std::vector<Mark>> ring(1);  // each frame's new ring
    for (int frame = 1; frame <= 7; ++frame) {
        std::vector<Mark> drawn = points(run.tick());
        if (frame >= 5)  // the buffer is full: the erased ring comes first
            drawn.erase(drawn.begin(), drawn.begin() + 4);
        ring.push_back(drawn);
    }

    EXPECT_TRUE(run.refresh().empty());
    // In this frame's colour: the new ring, then the ring in the slot the next
    // frame reuses, then back from the newest.
    auto recoloured = [&](int frame, COLORREF colour) {
        std::vector<Mark> out = ring[frame];
        for (Mark& m : out)
            m.colour = colour;
        return out;
    };
    const std::vector<Mark> eighth = points(run.tick());
    ASSERT_EQ(eighth.size(), 5u * 4u);
    const std::vector<Mark> new8(eighth.begin() + 4, eighth.begin() + 8);
    const COLORREF c8 = new8[0].colour;
    ring.push_back(new8);
    std::vector<Mark> expected8 = recoloured(3, table_colour(kBlack));
    for (int frame : {8, 4, 8, 7}) {
        const std::vector<Mark> r = recoloured(frame, c8);
        expected8.insert(expected8.end(), r.begin(), r.end());
    }
    EXPECT_TRUE(same_marks(eighth, expected8));

    const std::vector<Mark> ninth = points(run.tick());
    ASSERT_EQ(ninth.size(), 4u * 4u);  // the replay ends after five rings
    const COLORREF c9 = ninth[4].colour;
    std::vector<Mark> expected9 = recoloured(4, table_colour(kBlack));
    expected9.insert(expected9.end(), ninth.begin() + 4, ninth.begin() + 8);
    for (int frame : {7, 6}) {
        const std::vector<Mark> r = recoloured(frame, c9);
        expected9.insert(expected9.end(), r.begin(), r.end());
    }
    EXPECT_TRUE(same_marks(ninth, expected9));
    EXPECT_EQ(points(run.tick()).size(), 2u * 4u);
}

TEST(Spiral, ALaterInitWithMoreCyclesGetsATrailThatHoldsThem)
{
    ModeRun run("spiral", 320, 240, 12, Start::staged);
    run.mi().batchcount = 3;
    run.mi().cycles = 5;
    run.init();
    run.ticks(12);
    run.mi().cycles = 400;
    EXPECT_TRUE(same_marks(run.change(), {clear(320, 240)}));
    for (int frame = 1; frame <= 401; ++frame) {
        const std::vector<Mark> drawn = points(run.tick());
        const bool erases = drawn.size() > 3;
        ASSERT_EQ(erases, frame >= 400) << "frame " << frame;
    }
}

TEST(Spiral, TinyWindowsKeepEveryDotNearTheWindow)
{
    struct Case {
        int width, height;
        int low, high;  // every coordinate of every dot lies in low..high
    };
    const Case cases[] = {
        {0, 0, 0, 0},  // no pixels: a side of 0 counts as 1 for the scale, every dot lands on the corner
        {0, 5, 0, 5},
        {1, 1, 0, 1},
        {2, 2, 0, 2},
    };
    for (const Case& c : cases) {
        ModeRun run("spiral", c.width, c.height, 23, Start::staged);
        run.init();
        for (int frame = 0; frame < 1500; ++frame)
            for (const Mark& m : points(run.tick()))
                ASSERT_TRUE(m[0] >= c.low && m[0] <= c.high && m[1] >= c.low && m[1] <= c.high)
                    << c.width << "x" << c.height << " frame " << frame << ": " << m;
    }
}

} // namespace

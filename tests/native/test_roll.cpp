// Roll: runs replayed from the seed (the launch, the radius and point-count
// rules, the sphere, the spin, the projection and the bounces), the erase of
// exactly the frame before, the colour per frame and a re-init with another
// point count.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "modes/mode.h"
#include "modes/modes.h"
#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/color.h"
#include "xdraw/utils.h"

namespace {

using namespace marks;

// The colour counter stays in 0..63, so an erasing mark can be told from a drawn one by its colour
// alone.
constexpr int kBlack = 65;

// A rolling ball worked out from the generator by the mode's rules,
// independently of the mode. The generator stands where init begins.
class RollModel {
public:
    // The draws must come in the order init makes them: angle, the two signs, radius, x, y, point
    // count, colour. Radius takes a draw only for a size below -8, the count only for a batchcount
    // below -1; one draw more or less shifts all that follow.
    RollModel(int width, int height, int size, int batchcount) : w_(width), h_(height)
    {
        // The angle is 7.5 to 81.5 degrees in radians, so after truncation both speeds lie between
        // 3 and 24 and neither can be zero.
        const double a = (next_random() % 75 + 7.5) * 0.017453292519943295;
        vx_ = (next_random() & 1 ? 1 : -1) * static_cast<int>(25 * std::sin(a));
        vy_ = (next_random() & 1 ? 1 : -1) * static_cast<int>(25 * std::cos(a));

        // The floor of 8 also keeps the modulus below at 1 or more. On 152 x 112 the limit is 28,
        // so size -64 gives 8 + draw % 21, a radius of 8 to 28.
        const int lim = std::max(std::min(width, height) / 4, 8);
        if (size < -8)
            radius_ = 8 + next_random() % (std::min(-size, lim) - 7);
        else if (size == 0)
            radius_ = lim;
        else if (size < 8)
            radius_ = 8;
        else
            radius_ = std::min(size, lim);
        // The drawn ball reaches two radii from its centre, hence the margin. Without the floor of
        // 1, width 30 and radius 8 would give a modulus of -2; with it the draw is still used up
        // and x is 16.
        x_ = 2 * radius_ + next_random() % std::max(width - 4 * radius_, 1);
        y_ = 2 * radius_ + next_random() % std::max(height - 4 * radius_, 1);

        const int n = batchcount < -1 ? 1 + next_random() % -batchcount : batchcount < 1 ? 1 : batchcount;
        colour_ = next_random() % 64;

        // Both angles run through four whole turns in n steps, giving n * n points. Some may
        // coincide, as for n = 2, but they stay separate marks.
        const double step = 8 * 3.14159265358979323846 / n;
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) {
                const double u = j * step, v = k * step;
                // The sine is rounded to float before the multiplication, unlike the other
                // factors. The marks are compared exactly, so the rounding has to be kept.
                const float sin_u = static_cast<float>(std::sin(u));
                sphere_.push_back({static_cast<float>(radius_ * std::cos(v) * std::cos(u)),
                                   static_cast<float>(radius_ * std::sin(v) * std::cos(u)),
                                   static_cast<float>(radius_ * static_cast<double>(sin_u))});
            }
    }

    int radius() const { return radius_; }
    int centre_x() const { return x_; }
    int centre_y() const { return y_; }
    size_t point_count() const { return sphere_.size(); }

    // Erases the last frame at its stored positions, turns the sphere, draws it, and only then
    // moves the centre. The first frame therefore erases nothing and appears at the starting
    // centre. No random numbers are drawn here, so ticks of model and mode can alternate.
    std::vector<Mark> tick()
    {
        std::vector<Mark> out;
        for (const Mark& m : shown_)
            out.push_back(point(m[0], m[1], kBlack));

        // A step is 7.2 degrees, 50 frames to a turn. The sum is rounded to float each frame, and
        // that error carries on into later frames.
        angle_ = static_cast<float>(angle_ + 3.14159265358979323846 / 25);
        if (angle_ > 8 * 3.14159265358979323846)
            angle_ = static_cast<float>(angle_ - 8 * 3.14159265358979323846);
        // The three angles are always equal.
        const double c = static_cast<float>(std::cos(static_cast<double>(angle_)));
        const double s = static_cast<float>(std::sin(static_cast<double>(angle_)));
        const double cf = c, sf = s, ct = c, st = s, cp = c, sp = s;  // phi, theta, psi

        // The step comes before drawing, so the first frame shows the colour after the one drawn
        // in the constructor.
        colour_ = (colour_ + 1) % 64;
        shown_.clear();
        for (const Xyz& p : sphere_) {
            const double x = p.x, y = p.y, z = p.z;
            const float rz = static_cast<float>((cf * st * cp + sf * sp) * x + (cf * st * sp - sf * cp) * y + cf * ct * z);
            // Only points strictly in front are shown; a depth of exactly zero is skipped.
            if (!(rz > 0))
                continue;
            const float rx = static_cast<float>(ct * cp * x + ct * sp * y - st * z);
            const float ry = static_cast<float>((sf * st * cp - cf * sp) * x + (sf * st * sp + cf * cp) * y + sf * ct * z);
            // Doubled offsets truncate toward zero: -3.7 becomes -7.4, then -7.
            shown_.push_back(point(static_cast<int16_t>(static_cast<int>(2.0 * rx)) + x_,
                                   static_cast<int16_t>(static_cast<int>(2.0 * ry)) + y_, colour_));
        }
        out.insert(out.end(), shown_.begin(), shown_.end());

        // The test uses the centre just drawn, and a reversed speed already applies to this move.
        bounce(x_, w_, vx_);
        bounce(y_, h_, vy_);
        x_ += vx_;
        y_ += vy_;
        return out;
    }

private:
    struct Xyz {
        float x, y, z;
    };

    // A wall normally turns the ball at two radii: with extent 640 and radius 50, moving right, at
    // 540. Where the two margins overlap, that test is waived near the opposite wall and one
    // radius decides. Checking the sign of the speed lets a ball already heading back go on
    // instead of flipping again.
    void bounce(int pos, int extent, int& vel) const
    {
        const int r = radius_;
        if (vel > 0 && (pos >= extent - r || (pos >= extent - 2 * r && pos > 2 * r)))
            vel = -vel;
        else if (vel < 0 && (pos <= r || (pos <= 2 * r && pos < extent - 2 * r)))
            vel = -vel;
    }

    int w_, h_;
    int vx_, vy_, radius_, x_, y_, colour_;
    float angle_ = 0;
    // Kept unrotated and turned afresh by the total angle each tick, so rounding does not pile up
    // in the points.
    std::vector<Xyz> sphere_;
    std::vector<Mark> shown_;
};

TEST(Roll, SaverStartReplaysFromTheSeed)
{
    // 250 frames: the spin wraps after 200, and the ball meets every wall.
    const int seed = 1766361600;
    // The model takes its draws before the run is created, since both read the same generator.
    replay_start("roll", seed);
    RollModel model(640, 480, -64, 25);
    ModeRun run("roll", 640, 480, seed);
    EXPECT_TRUE(same_marks(run.drawn(), {clear(640, 480)}));
    for (int t = 0; t < 250; ++t)
        ASSERT_TRUE(same_marks(run.tick(), model.tick())) << "tick " << t;
}

TEST(Roll, SizesAndPointCountsReplayFromTheSeed)
{
    struct Case {
        const char* what;
        int width, height, seed, size, batchcount;
        int radius;  // -1: random
    } cases[] = {
        {"size -64 on the smallest preview", 152, 112, 41, -64, 25, -1},
        {"size -9: radius 8 or 9", 640, 480, 5, -9, 25, -1},
        {"size -8 and 7: radius 8", 640, 480, 6, -8, 25, 8},
        {"size 7", 640, 480, 6, 7, 25, 8},
        {"size 0: a quarter of the smaller side", 640, 480, 7, 0, 25, 120},
        {"size 0 on a small window: at least 8", 20, 20, 7, 0, 25, 8},
        {"size 100 capped at a quarter of the smaller side", 400, 300, 8, 100, 25, 75},
        {"size 30 under the cap", 400, 300, 8, 30, 25, 30},
        {"batchcount -5: 1..5 points a circle", 300, 200, 9, -64, -5, -1},
        {"batchcount 0: a single point", 300, 200, 10, -64, 0, -1},
        {"batchcount 2", 300, 200, 10, -64, 2, -1},
        {"narrower than four radii: the ball starts at 2r", 30, 200, 12, 8, 25, 8},
        {"1x1", 1, 1, 13, -64, 25, 8},
        {"2x2", 2, 2, 14, -64, 25, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        replay_start("roll", c.seed, Start::staged);
        RollModel model(c.width, c.height, c.size, c.batchcount);
        // Where the radius is random, only the comparison of marks checks it.
        if (c.radius >= 0) {
            EXPECT_EQ(model.radius(), c.radius);
        }
        if (c.width < 4 * model.radius()) {
            EXPECT_EQ(model.centre_x(), 2 * model.radius());
        }

        // A staged run leaves init to the test, so size and batchcount can be set first.
        ModeRun run("roll", c.width, c.height, c.seed, Start::staged);
        run.mi().size = c.size;
        run.mi().batchcount = c.batchcount;
        ASSERT_TRUE(same_marks(run.init(), {clear(c.width, c.height)}));
        for (int t = 0; t < 80; ++t)
            ASSERT_TRUE(same_marks(run.tick(), model.tick())) << "tick " << t;
    }
}

// No model is used here: the marks are split by colour and compared with the previous frame.
TEST(Roll, EachFrameErasesExactlyTheFrameBeforeAndMovesOnOneColour)
{
    ModeRun run("roll", 320, 240, 99);
    std::vector<Mark> before;
    int slot = -1;
    for (int t = 0; t < 60; ++t) {
        const std::vector<Mark> drawn = points(run.tick());
        std::vector<Mark> erased, shown;
        for (const Mark& m : drawn)
            (m.colour == table_colour(kBlack) ? erased : shown).push_back(m);
        ASSERT_EQ(erased.size(), before.size()) << "tick " << t;
        for (size_t i = 0; i < erased.size(); ++i)
            ASSERT_TRUE(erased[i].at == before[i].at) << "tick " << t << " point " << i;
        // The split keeps the drawing order, so a matching prefix means no new point was drawn
        // before the last erase.
        ASSERT_TRUE(std::equal(drawn.begin(), drawn.begin() + erased.size(), erased.begin())) << "erase comes first";
        // Roughly the front half of the 625 points.
        EXPECT_GT(shown.size(), 250u);
        EXPECT_LT(shown.size(), 375u);
        const int now = ramp_slot_of(shown.front().colour);
        // The first frame has no predecessor; after slot 63 comes 0.
        if (slot >= 0) {
            EXPECT_EQ(now, (slot + 1) % 64) << "tick " << t;
        }
        slot = now;
        before = shown;
    }
}

TEST(Roll, ReInitWithMorePointsGetsALargerSphere)
{
    // A sphere kept from an init with 2 x 2 points cannot hold 30 x 30.
    const int seed = 321;
    // Seeded once for the model and again just before the second init, so both see the same draws
    // whatever the first init used. The model starts at angle 0 with nothing shown, so a match
    // also needs the re-init to restart the spin and erase none of the old points.
    seed_random(seed);
    RollModel model(500, 400, -64, 30);
    ModeRun run("roll", 500, 400, 7, Start::staged);
    run.mi().batchcount = 2;
    run.init();
    run.ticks(3);
    run.mi().batchcount = 30;
    seed_random(seed);
    run.init();
    for (int t = 0; t < 5; ++t)
        ASSERT_TRUE(same_marks(run.tick(), model.tick())) << "tick " << t;
}

} // namespace

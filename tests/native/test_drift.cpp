// Drift: the first ticks of a start against a model of the chaos game worked
// out from the generator, the fractal change on its point count, the
// variations, tiny windows, the two-colour path and refresh.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "modes/modes.h"
#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

// Defined by the mode.
void drift_vary(int variation, double& nx, double& ny);

namespace {

using namespace marks;

// The mode worked out from its rules, drawing from next_random in the same
// order: the start, the fractal, each step, and the marks each tick leaves.
class DriftModel {
public:
    int runaways = 0;     // points replaced for running away, over the model's life
    int variation = -1;   // of the current fractal

    DriftModel(int width, int height, int batchcount) : width_(width), height_(height), batchcount_(batchcount) {}

    std::vector<Mark> init()
    {
        std::vector<Mark> out;
        begin(out);
        new_fractal();
        return out;
    }

    std::vector<Mark> tick()
    {
        std::vector<Mark> out;
        for (int i = 0; i < 3000; ++i) {
            step();
            plot(out);
            if (total_++ > length_) {
                flush(out);
                begin(out, true);
                new_fractal();
            }
        }
        flush(out);
        for (Map& m : maps_)
            for (int r = 0; r < 6; ++r) {
                m.coef[r] += m.step[r];
                if (m.coef[r] > 1.0 || m.coef[r] < -1.0)
                    m.step[r] = -m.step[r];
            }
        return out;
    }

private:
    struct Map {
        double coef[6];
        double step[6];
    };
    struct XY {
        int x, y;
    };

    // Each random number serves two calls: the whole, then its upper half.
    int half(int n)
    {
        if (spare_) {
            const int v = spare_ % n;
            spare_ = 0;
            return v;
        }
        const int r = next_random();
        spare_ = r >> 16;
        return r % n;
    }
    int bits(int count)
    {
        if (left_ < 3) {
            word_ = next_random();
            left_ = 31;
        }
        const int v = word_ & ((1 << count) - 1);
        word_ >>= count;
        left_ -= count;
        return v;
    }
    int map_choice(int n)
    {
        switch (n) {
        case 2:
            return bits(1);
        case 4:
            return bits(2);
        case 3:
            for (;;)
                if (int v = bits(2); v < 3)
                    return v;
        default:
            for (;;)
                if (int v = bits(3); v < 5)
                    return v;
        }
    }
    double unit() { return half(1000) * 0.002 - 1.0; }

    void begin(std::vector<Mark>& out, bool later = false)
    {
        if (later)
            map_choice(2);  // the new start's mode, read by nothing
        static const int kVariationOf[14] = {0, 0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6, 6};
        variation = kVariationOf[half(14)];
        length_ = batchcount_ * 100000;
        out.push_back(clear(width_, height_));
    }

    void new_fractal()
    {
        warm_ = 10;
        total_ = 0;
        static const int kMapsOf[9] = {2, 2, 2, 3, 3, 3, 4, 4, 5};
        maps_.assign(kMapsOf[half(9)], Map{});
        x_ = y_ = c_ = 0.0;
        for (Map& m : maps_) {
            double length2 = 1e-6;
            for (double& s : m.step) {
                s = unit();
                length2 += s * s;
            }
            const double scale = (half(5) + 3) * 0.01 / std::sqrt(length2);
            for (double& s : m.step)
                s *= scale;
        }
        for (Map& m : maps_)
            for (double& a : m.coef)
                a = unit();
        half(64);  // the one-colour pen, unused with a ramp
    }

    void step()
    {
        const int k = map_choice(static_cast<int>(maps_.size()));
        const Map& m = maps_[k];
        double nx = m.coef[0] * x_ + m.coef[1] * y_ + m.coef[2];
        double ny = m.coef[3] * x_ + m.coef[4] * y_ + m.coef[5];
        drift_vary(variation, nx, ny);
        if (std::fabs(nx) > 10000.0) {
            ++runaways;
            x_ = unit();
            y_ = unit();
            warm_ = 10;
        } else {
            x_ = nx;
            y_ = ny;
        }
        c_ = (c_ + (k != 0 ? 1.0 : 0.0)) * 0.5;
    }

    void plot(std::vector<Mark>& out)
    {
        if (warm_ > 0) {
            --warm_;
            return;
        }
        if (std::fabs(x_) >= 1.0 || std::fabs(y_) >= 1.0)
            return;
        const int slot = std::min(63, static_cast<int>(64 * c_));
        waiting_[slot].push_back({static_cast<int>((x_ + 1.0) * (width_ / 2)), static_cast<int>((y_ + 1.0) * (height_ / 2))});
        if (waiting_[slot].size() == 20)
            send(out, slot);
    }

    void send(std::vector<Mark>& out, int slot)
    {
        for (const XY& p : waiting_[slot])
            out.push_back(point(p.x, p.y, slot));
        waiting_[slot].clear();
    }

    void flush(std::vector<Mark>& out)
    {
        for (int slot = 0; slot < 64; ++slot)
            send(out, slot);
    }

    int width_, height_, batchcount_;
    int spare_ = 0, word_ = 0, left_ = 0;
    std::vector<Map> maps_;
    double x_ = 0, y_ = 0, c_ = 0;
    int warm_ = 0, total_ = 0, length_ = 0;
    std::vector<XY> waiting_[64];
};

struct ReplayCase {
    int width, height, seed;
    int ticks;
};

TEST(Drift, FirstTicksAreTheChaosGameOfTheSeed)
{
    // Each variation once; the seeds of variations 0, 3 and 5 see points run
    // away in their first ticks, and the long run sees coefficients bounce.
    const ReplayCase cases[] = {
        {160, 120, 1766362200, 4},  // variation 0
        {97, 61, 1766361660, 3},    // 1
        {640, 480, 1766363460, 3},  // 2
        {160, 120, 1766361625, 4},  // 3
        {3, 200, 1766361780, 3},    // 4
        {321, 200, 1766369160, 4},  // 5
        {64, 48, 1766361720, 60},   // 6
    };
    int runaways = 0;
    std::vector<int> variations;
    for (const ReplayCase& rc : cases) {
        SCOPED_TRACE(rc.seed);
        replay_start("drift", rc.seed);
        DriftModel model(rc.width, rc.height, 30);
        std::vector<std::vector<Mark>> expected{model.init()};
        std::vector<int> variation_of{model.variation};  // the fractal each tick ends on
        for (int t = 1; t <= rc.ticks; ++t) {
            expected.push_back(model.tick());
            variation_of.push_back(model.variation);
        }

        ModeRun run("drift", rc.width, rc.height, rc.seed);
        std::vector<std::vector<Mark>> drawn{run.drawn()};
        for (int t = 0; t < rc.ticks; ++t)
            drawn.push_back(run.tick());

        EXPECT_TRUE(same_marks(drawn[0], expected[0]));
        for (int t = 1; t <= rc.ticks; ++t)
            EXPECT_TRUE(same_marks(drawn[t], expected[t])) << "tick " << t << ", variation " << variation_of[t];
        EXPECT_GT(points(drawn[1]).size(), 0u);
        runaways += model.runaways;
        variations.push_back(model.variation);
    }
    EXPECT_GT(runaways, 0) << "the seeds should cover runaway points";
    EXPECT_EQ(variations, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(Drift, TheNextFractalStartsOnItsLengthPlusSecondPoint)
{
    // batchcount b gives fractal_len b x 100000; the change is tested on the
    // count before it grows, so it comes on point L + 2, when the window is cleared.
    struct Case {
        int batchcount;
        int ticks;
        std::vector<int> clears_per_tick;
    };
    const Case cases[] = {
        {0, 2, {1500, 1500}},  // L = 0: every second point starts a fractal
        {1, 36, {}},           // L = 100000: point 100002 falls in tick 34
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.batchcount);
        const int seed = 1766361625;
        // The model of the whole run, the draws of the change included.
        replay_start("drift", seed, Start::staged);
        DriftModel model(120, 90, c.batchcount);
        std::vector<std::vector<Mark>> expected{model.init()};
        for (int t = 1; t <= c.ticks; ++t)
            expected.push_back(model.tick());

        ModeRun run("drift", 120, 90, seed, Start::staged);
        run.mi().batchcount = c.batchcount;
        std::vector<std::vector<Mark>> drawn{run.init()};
        for (int t = 0; t < c.ticks; ++t)
            drawn.push_back(run.tick());

        std::vector<int> clears;
        for (int t = 1; t <= c.ticks; ++t)
            clears.push_back(static_cast<int>(count(drawn[t], Kind::Clear)));
        if (c.clears_per_tick.empty()) {
            std::vector<int> expected(c.ticks, 0);
            expected[33] = 1;
            EXPECT_EQ(clears, expected);
        } else {
            EXPECT_EQ(clears, c.clears_per_tick);
        }

        // The whole run against the model.
        EXPECT_TRUE(same_marks(drawn[0], expected[0]));
        for (int t = 1; t <= c.ticks; ++t)
            EXPECT_TRUE(same_marks(drawn[t], expected[t])) << "tick " << t;
    }
}

TEST(Drift, VariationsBendAPointAsTabled)
{
    struct Case {
        int variation;
        double x, y;
        double nx, ny;
    };
    const double s5 = std::sin(5.0), c5 = std::cos(5.0);
    const double turned_y = c5 * 1.0 + s5 * 2.0;  // variation 4 at (1, 2): r2 = 5
    const double far_r2 = 10000.5 * 10000.5;
    const Case cases[] = {
        {0, 0.25, -3.0, 0.25, -3.0},
        {1, 0.5, -2.0, std::sin(0.5), std::sin(-2.0)},
        {2, 3.0, 4.0, 3.0 / (25.0 + 1e-6), 4.0 / (25.0 + 1e-6)},
        {2, 0.0, 0.0, 0.0, 0.0},
        {3, -1.0, -2.0, -2.0, -1.0},
        {3, 1.0, 2.0, 1.0, 2.0},
        // The new x turns with the new y.
        {4, 1.0, 2.0, s5 * 1.0 - c5 * turned_y, turned_y},
        // Beyond 10000 the new y is pinned; 10000 itself is inside.
        {4, 10000.5, 0.0, std::sin(far_r2) * 10000.5 - std::cos(far_r2) * 10000.0, 10000.0},
        {4, 0.0, 10000.0, std::sin(1e8) * 0.0 - std::cos(1e8) * (std::sin(1e8) * 10000.0),
         std::sin(1e8) * 10000.0},
        // t = atan2(x, y): (1, 0) is a quarter turn.
        {5, 1.0, 0.0, 1.0, std::cos(kPi / 2)},
        {5, 0.0, 0.0, 0.0, 0.0},
        {6, 0.0, -1.0, 1.0, 0.0},
        {6, 1.0, 0.0, 0.5, 0.0},
        // The origin has angle 0, also as -0 where atan2 would give -pi.
        {6, -0.0, -0.0, 0.0, -1.0},
        {6, 20000.0, 0.0, 0.5, 10000.0},
        {6, 0.0, -10000.0, 1.0, 9999.0},
    };
    for (const Case& c : cases) {
        double nx = c.x, ny = c.y;
        drift_vary(c.variation, nx, ny);
        EXPECT_DOUBLE_EQ(nx, c.nx) << "variation " << c.variation << " at " << c.x << ", " << c.y;
        EXPECT_DOUBLE_EQ(ny, c.ny) << "variation " << c.variation << " at " << c.x << ", " << c.y;
    }
}

TEST(Drift, TinyAndHugeWindowsKeepEveryPointInside)
{
    // width/2 is 0 on a window one pixel wide: every point lands in column 0.
    struct Case {
        int width, height, ticks;
    };
    const Case cases[] = {{1, 1, 200}, {2, 2, 200}, {1, 7, 100}, {3, 2, 100}, {3840, 2160, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        for (int seed : {1766361625, 1766361720}) {
            ModeRun run("drift", c.width, c.height, seed);
            size_t plotted = 0;
            for (int t = 0; t < c.ticks; ++t) {
                for (const Mark& m : points(run.tick())) {
                    ++plotted;
                    ASSERT_TRUE(m[0] >= 0 && m[0] < c.width && m[1] >= 0 && m[1] < c.height) << m;
                }
            }
            EXPECT_GT(plotted, 0u);
        }
    }
}

TEST(Drift, ATwoColourScreenDrawsTheFractalInWhite)
{
    ModeRun run("drift", 160, 120, 1766361720, Start::staged);
    run.mi().screen_info->npixels = 2;
    run.init();
    size_t plotted = 0;
    for (int t = 0; t < 3; ++t) {
        const std::vector<Mark> drawn = run.tick();
        plotted += points(drawn).size();
        EXPECT_EQ(colour_changes(drawn), (std::vector<COLORREF>{table_colour(64)}));
    }
    EXPECT_GT(plotted, 0u);
}

TEST(Drift, RefreshClearsWhileTheFractalGoesOn)
{
    ModeRun run("drift", 200, 150, 1766361600);
    run.ticks(3);
    EXPECT_TRUE(same_marks(run.refresh(), {clear(200, 150)}));
    EXPECT_FALSE(points(run.tick()).empty());
}

} // namespace

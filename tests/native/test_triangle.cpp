// Triangle: whole landscapes replayed from the seed (corners, every midpoint
// of every level, the back-to-front painting spread over ticks by its budget,
// the shading of every triangle and the hold between levels), where every
// triangle lies and how it is shaded worked out apart from the model, heights
// above 999 on large windows, the grid size rule and tiny windows that draw
// nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "modes/mode.h"
#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

namespace {

using namespace marks;

// The landscapes of one run worked out from the generator by the mode's
// rules, independently of the mode: the marks of each tick, in the colours of
// the table the row's set-up builds.
class TriangleModel {
public:
    // What the replay went through, so that a case can show it met what it is there for.
    int highest = 0;        // the greatest height generated
    int sea = 0;            // triangles with all three lifts 0
    int flat_ground = 0;    // triangles with three equal lifts above 0
    int landscapes = 0;     // corner generations

    TriangleModel(int width, int height) : width_(width), height_(height)
    {
        m_ = std::min(width, height);
        steps_ = 7;
        while (steps_ > 0 && 5 * (1 << steps_) > width)
            --steps_;
        size_ = 1 << steps_;
        for (int k = 0; k <= 2 * size_; ++k)
            column_x_.push_back(static_cast<short>(m_ * (-0.25 - (k / (2.0 * size_)) * -1.5)) + (width - m_) / 2);
        for (int j = 0; j <= size_; ++j)
            row_y_.push_back(static_cast<short>(m_ * (0.3 + 0.7 * j / size_)) + (height - m_) / 2);
        const short t = static_cast<short>(0.4 * m_);
        for (int k = 0; k < steps_; ++k)
            spread_.push_back(t >> k);
        if (spread_.empty())
            spread_.push_back(0);  // the one-cell grid has no level
        h_.assign(size_ + 1, std::vector<int>(size_ + 1, 0));
    }

    int size() const { return size_; }

    std::vector<Mark> tick()
    {
        std::vector<Mark> out;
        if (phase_ > 0) {
            phase_ = phase_ >= 100 ? -1 : phase_ + 1;
        } else if (phase_ == 0) {
            paint(out);
        } else if (spread_[0] > 0) {
            generate();
        }
        return out;
    }

private:
    double displacement(int d) { return next_random() / (2147483648.0 / (2 * d + 1)) - d; }

    int midpoint(int a, int b, int d)
    {
        const int value = static_cast<int>(displacement(d) + (a + b) / 2);
        highest = std::max(highest, value);
        return value;
    }

    void generate()
    {
        ++stage_;
        if (stage_ == 0) {
            ++landscapes;
            for (int* corner : {&h_[0][0], &h_[size_][0], &h_[0][size_]}) {
                *corner = static_cast<int>(std::max(0.0, displacement(spread_[0])));
                highest = std::max(highest, *corner);
            }
        } else {
            const int w = size_ >> (stage_ - 1), v = w / 2, d = spread_[stage_ - 1];
            for (int i = 0; i < size_; i += w) {
                for (int j = 0; i + j < size_; j += w) {
                    h_[i + v][j] = midpoint(h_[i][j], h_[i + w][j], d);
                    h_[i][j + v] = midpoint(h_[i][j], h_[i][j + w], d);
                    h_[i + v][j + v] = midpoint(h_[i][j + w], h_[i + w][j], d);
                }
            }
            phase_ = 0;
            paint_i_ = paint_j_ = 0;
            cell_ = w / 2;
            budget_ = 256 / w;
        }
        if (stage_ == steps_)
            stage_ = -1;
    }

    // The lift by the table's rule, for every height (above 999 as well).
    int lift(int i, int j) const
    {
        const int h = h_[i][j];
        return h < 1 ? 0 : h * h / spread_[0];
    }

    void triangle(std::vector<Mark>& out, int i1, int j1, int i2, int j2, int i3, int j3)
    {
        const int l1 = lift(i1, j1), l2 = lift(i2, j2), l3 = lift(i3, j3);
        const int hi = std::max({l1, l2, l3}), lo = std::min({l1, l2, l3});
        int slot = 45;
        if (hi == 0) {
            ++sea;
        } else {
            flat_ground += hi == lo;
            slot = (64 - static_cast<int>(std::atan(0.2 / cell_ * (hi - lo)) * 64 * 0.6366197723675814)) % 64;
        }
        out.push_back(polygon({column_x_[2 * i1 + j1], row_y_[j1] - l1, column_x_[2 * i2 + j2], row_y_[j2] - l2,
                               column_x_[2 * i3 + j3], row_y_[j3] - l3},
                              slot));
    }

    // One tick's painting: cells of the level from the back row to the front,
    // each row to 256 - j, one cell of the budget per step.
    void paint(std::vector<Mark>& out)
    {
        if (paint_i_ == 0 && paint_j_ == 0)
            out.push_back(clear(width_, height_));
        int left = budget_;
        while (left > 0 && paint_j_ < size_) {
            for (; left > 0 && paint_i_ < 256 - paint_j_; paint_i_ += cell_, --left) {
                const int i = paint_i_, j = paint_j_, c = cell_;
                if (i + j < size_)
                    triangle(out, i, j, i + c, j, i, j + c);
                if (i + j + c < size_)
                    triangle(out, i + c, j, i + c, j + c, i, j + c);
            }
            if (left > 0) {
                paint_j_ += cell_;
                paint_i_ = 0;
            }
        }
        if (paint_j_ >= size_)
            phase_ = 1;
    }

    int width_, height_, m_, steps_, size_;
    std::vector<int> column_x_, row_y_, spread_;
    std::vector<std::vector<int>> h_;  // h_[i][j], i + j <= size
    int stage_ = -1, phase_ = -1, paint_i_ = 0, paint_j_ = 0, cell_ = 0, budget_ = 0;
};

struct Case {
    int width, height, seed;
    int size;         // the grid side the window gets
    bool tall;        // the run must reach a height of 1000 or more
    const char* why;
};

std::string name(const Case& c) { return std::to_string(c.width) + "x" + std::to_string(c.height) + ": " + c.why; }

TEST(Triangle, WholeLandscapesAreReplayedFromTheSeed)
{
    // Each run goes through a whole landscape, every level painted and held,
    // and into the first levels of the next.
    const Case cases[] = {
        {640, 480, 1766361600, 128, false, "m 480, spread 192 96 48 24 12 6 3"},
        {1920, 1080, 1766361600, 128, false, "full HD, spread 432"},
        {2560, 1440, 1766361611, 128, true, "a landscape with heights above 999 (rare at full HD)"},
        {3840, 2160, 1766361600, 128, true, "the largest window, heights up to 2591"},
        {600, 400, 1766361601, 64, false, "5 x 128 = 640 > 600 gives 64"},
        {152, 112, 1766361602, 16, false, "the preview"},
        {10, 10, 1766361603, 2, false, "the smallest window with a level"},
        {19, 3, 1766361604, 2, false, "m 3: spread 1 0, the second level undisplaced"},
        {300, 900, 1766361605, 32, false, "a tall window centres its rows"},
    };
    int flat = 0, sea = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(name(c));
        replay_start("triangle", c.seed);
        TriangleModel model(c.width, c.height);
        ASSERT_EQ(model.size(), c.size);
        std::vector<std::vector<Mark>> expected;
        while (model.landscapes < 2 || expected.size() < 1500)
            expected.push_back(model.tick());
        if (c.tall) {
            EXPECT_GE(model.highest, 1000) << "the case misses what it is there for";
        }
        flat += model.flat_ground;
        sea += model.sea;

        ModeRun run("triangle", c.width, c.height, c.seed);
        ASSERT_TRUE(same_marks(run.drawn(), {clear(c.width, c.height)}));
        for (size_t t = 0; t < expected.size(); ++t)
            ASSERT_TRUE(same_marks(run.tick(), expected[t])) << "tick " << t + 1;
    }
    EXPECT_GT(sea, 0) << "no sea triangle met";
    EXPECT_GT(flat, 0) << "no flat ground above the sea met";
}

TEST(Triangle, APaintedLevelIsHeldForAHundredTicks)
{
    // 640x480: tick 1 makes the corners, tick 2 the first level. Its cells of
    // 64 are painted two per tick over ticks 3 to 6 (rows run to 256 - j: 4
    // and 3 steps, every step spends budget, and those past the grid draw
    // nothing, so ticks 4 and 6 draw nothing), the window cleared first. The
    // picture stays for ticks 7 to 106; tick 107 makes the second level,
    // painted four steps per tick over ticks 108 to 114.
    ModeRun run("triangle", 640, 480, 1766361600);
    std::vector<int> drawing_ticks;
    std::vector<int> clears;
    for (int t = 1; t <= 115; ++t) {
        const std::vector<Mark>& drawn = run.tick();
        if (!drawn.empty())
            drawing_ticks.push_back(t);
        if (!drawn.empty() && drawn[0].is(Kind::Clear))
            clears.push_back(t);
    }
    EXPECT_EQ(drawing_ticks, (std::vector<int>{3, 5, 108, 110, 111, 112, 113}));
    EXPECT_EQ(clears, (std::vector<int>{3, 108}));
}

TEST(Triangle, EveryTriangleLiesAndIsShadedWhereTheDescriptionPutsIt)
{
    // Worked out from the description, apart from the model above: with m the
    // smaller side, grid point (i, j) lies at column 2i + j, trunc(m (0.75 k /
    // size - 0.25)), and row j, trunc(m (0.3 + 0.7 j / size)), both moved to
    // centre the square of side m, lifted upward from the row by its lift.
    // Each level is painted on a cleared window with cells of c = size / 2,
    // size / 4, ... 1, rows j = 0, c, ... and in each row i = 0, c, ... below
    // 256 - j: triangle A (i, j), (i + c, j), (i, j + c) if i + j < size and
    // B (i + c, j), (i + c, j + c), (i, j + c) if i + j + c < size. A
    // triangle's slot follows from its lifts, read back as row minus y: 45
    // when all are 0, else 64 - trunc(atan(0.2 / c (hi - lo)) 64 2 / pi),
    // modulo 64.
    struct Window {
        int width, height, seed, size;
    };
    const Window windows[] = {{640, 480, 1766361600, 128}, {600, 800, 11, 64} /* 600 wide: a grid of 64 */};
    for (const Window& w : windows) {
        SCOPED_TRACE(std::to_string(w.width) + "x" + std::to_string(w.height));
        const int m = std::min(w.width, w.height);
        auto column = [&](int k) { return static_cast<int>(m * (0.75 * k / w.size - 0.25)) + (w.width - m) / 2; };
        auto row = [&](int j) { return static_cast<int>(m * (0.3 + 0.7 * j / w.size)) + (w.height - m) / 2; };
        EXPECT_EQ(column(0), (w.width - m) / 2 - m / 4) << "the back row starts a quarter of m left of the square";
        EXPECT_EQ(row(0), (w.height - m) / 2 + static_cast<int>(0.3 * m)) << "the back row at 0.3 m";
        EXPECT_EQ(row(w.size), (w.height - m) / 2 + m) << "the front row at m";

        // The corners of each level's triangles, in painting order.
        struct Corner {
            int i, j;
        };
        std::vector<std::vector<std::vector<Corner>>> levels;
        for (int c = w.size / 2; c >= 1; c /= 2) {
            levels.emplace_back();
            for (int j = 0; j < w.size; j += c)
                for (int i = 0; i < 256 - j; i += c) {
                    if (i + j < w.size)
                        levels.back().push_back({{i, j}, {i + c, j}, {i, j + c}});
                    if (i + j + c < w.size)
                        levels.back().push_back({{i + c, j}, {i + c, j + c}, {i, j + c}});
                }
        }

        ModeRun run("triangle", w.width, w.height, w.seed);
        int level = -1, cell = 0, sea = 0, flat = 0;
        size_t next = 0;  // the next triangle of the level
        while (level < static_cast<int>(levels.size())) {
            const std::vector<Mark>& drawn = run.tick();
            for (const Mark& mark : drawn) {
                if (mark.is(Kind::Clear)) {
                    if (level >= 0) {
                        ASSERT_EQ(next, levels[level].size()) << "level " << level + 1 << " ended early";
                    }
                    ++level;
                    cell = w.size >> (level + 1);
                    next = 0;
                    continue;
                }
                if (level >= static_cast<int>(levels.size()))
                    break;  // the next landscape
                ASSERT_TRUE(mark.is(Kind::Polygon));
                ASSERT_LT(next, levels[level].size()) << "level " << level + 1 << " paints too many triangles";
                const std::vector<Corner>& corners = levels[level][next++];
                int lifts[3];
                for (int k = 0; k < 3; ++k) {
                    ASSERT_EQ(mark[2 * k], column(2 * corners[k].i + corners[k].j))
                        << "level " << level + 1 << " triangle " << next << " corner " << k;
                    lifts[k] = row(corners[k].j) - mark[2 * k + 1];
                    ASSERT_GE(lifts[k], 0) << "a corner below its row";
                }
                const int hi = *std::max_element(lifts, lifts + 3), lo = *std::min_element(lifts, lifts + 3);
                const int slot = hi == 0 ? 45 : (64 - static_cast<int>(std::atan(0.2 / cell * (hi - lo)) * 64 * 2 / kPi)) % 64;
                sea += hi == 0;
                flat += hi > 0 && hi == lo;
                ASSERT_EQ(mark.colour, table_colour(slot)) << "level " << level + 1 << " triangle " << next;
            }
        }
        EXPECT_GT(sea, 0) << "no sea triangle met";
        EXPECT_GT(flat, 0) << "no flat ground above the sea met";
    }
}

TEST(Triangle, WindowsWithoutALevelOrABoundDrawNothing)
{
    // Below 3 pixels on the smaller side the displacement bound is 0; below 10
    // pixels wide the grid has one cell and no level. Only init's clear.
    const Case cases[] = {
        {1, 1, 5, 1, false, "1x1"},
        {2, 2, 5, 1, false, "2x2"},
        {640, 2, 5, 128, false, "bound 0 on a wide window"},
        {2, 640, 5, 1, false, "narrow and tall"},
        {9, 480, 5, 1, false, "under 10 wide: one cell"},
        {4, 4, 5, 1, false, "under 5 wide: the step search stops at one cell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(name(c));
        ModeRun run("triangle", c.width, c.height, c.seed);
        EXPECT_TRUE(same_marks(run.drawn(), {clear(c.width, c.height)}));
        for (int t = 0; t < 400; ++t)
            ASSERT_TRUE(same_marks(run.tick(), {})) << "tick " << t + 1;
    }
}

TEST(Triangle, ChangeStartsAFreshLandscape)
{
    // change runs init: the window is cleared and the next tick makes new corners.
    ModeRun run("triangle", 320, 200, 77);
    run.ticks(150);
    EXPECT_TRUE(same_marks(run.change(), {clear(320, 200)}));
    const int state = next_random() + 1;  // where the generator stands, spent here and restored
    seed_random(state);
    TriangleModel model(320, 200);
    std::vector<std::vector<Mark>> expected;
    for (int t = 0; t < 300; ++t)
        expected.push_back(model.tick());
    seed_random(state);
    for (size_t t = 0; t < expected.size(); ++t)
        ASSERT_TRUE(same_marks(run.tick(), expected[t])) << "tick " << t + 1 << " after change";
}

} // namespace

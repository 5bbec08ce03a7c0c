// Geometry mode: a replay of the first hundreds of frames from a model of the
// points, their legs and the creeping colour; the number of points a
// batchcount asks for; the graph staying on tiny and huge windows and on a
// window without area; the restart.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

namespace {

using namespace marks;

constexpr int kBlack = 65;

// The mode as its rules read: positions kept as floats in virtual units
// (10000 high), every random integer next_random modulo its range.
struct Model {
    struct Point {
        float start_x, start_y, target_x, target_y, vel_x, vel_y, x, y, prev_x, prev_y;
    };
    int width, height;
    float virt_width;
    std::vector<Point> points;
    float colour;
    int legs_after_the_first = 0;
    int colour_wraps = 0;
    int arrivals_at_exactly_50 = 0;

    Model(int w, int h, int batchcount, int npixels) : width(w), height(h)
    {
        virt_width = static_cast<float>(static_cast<double>(w) / h * 10000.0);
        int n = batchcount;
        if (batchcount < -2)
            n = 2 + next_random() % (-1 - batchcount);
        if (n < 2)
            n = 2;
        points.resize(n);
        for (Point& p : points) {
            p.start_x = static_cast<float>(next_random() % static_cast<int>(virt_width));
            p.start_y = static_cast<float>(next_random() % 10000);
            p.x = p.start_x;
            p.y = p.start_y;
            leg(p, 21);
        }
        colour = static_cast<float>(next_random() % npixels);
    }

    void leg(Point& p, int base)
    {
        p.start_x = p.x;
        p.start_y = p.y;
        p.target_x = static_cast<float>(next_random() % static_cast<int>(virt_width));
        p.target_y = static_cast<float>(next_random() % 10000);
        const double dx = p.target_x - static_cast<double>(p.start_x), dy = p.target_y - static_cast<double>(p.start_y);
        const double length = std::sqrt(dx * dx + dy * dy);
        const int speed = base + next_random() % 15;
        p.vel_x = static_cast<float>(dx / length * speed);
        p.vel_y = static_cast<float>(dy / length * speed);
    }

    int sx(float vx) const { return static_cast<int>(width * (vx / static_cast<double>(virt_width))); }
    int sy(float vy) const { return height - static_cast<int>(height * (vy / 10000.0)); }

    void graph(std::vector<Mark>& out, bool previous, int index) const
    {
        for (size_t i = 0; i + 1 < points.size(); ++i)
            for (size_t j = i + 1; j < points.size(); ++j) {
                const Point &a = points[i], &b = points[j];
                out.push_back(previous ? line(sx(a.prev_x), sy(a.prev_y), sx(b.prev_x), sy(b.prev_y), index)
                                       : line(sx(a.x), sy(a.y), sx(b.x), sy(b.y), index));
            }
    }

    std::vector<Mark> frame(int npixels)
    {
        for (Point& p : points) {
            p.prev_x = p.x;
            p.prev_y = p.y;
            p.x += p.vel_x;
            p.y += p.vel_y;
        }
        std::vector<Mark> out;
        graph(out, true, kBlack);
        colour = static_cast<float>(colour + 0.005 * npixels);
        if (colour >= npixels) {
            colour = 0;
            ++colour_wraps;
        }
        graph(out, false, static_cast<int>(colour));
        for (Point& p : points) {
            const double dx = p.x - static_cast<double>(p.target_x), dy = p.y - static_cast<double>(p.target_y);
            const double distance = std::sqrt(dx * dx + dy * dy);
            arrivals_at_exactly_50 += distance == 50.0;
            if (distance <= 50.0) {
                leg(p, 36);
                ++legs_after_the_first;
            }
        }
        return out;
    }
};

struct ReplayCase {
    int width, height, seed;
    bool exact_arrival;  // the run must bring a point to exactly 50 units from its target
};

// The case as a test name and in messages: 640x480_seed1766361600, and
// _exact50 for a case that must meet an arrival at exactly 50 units.
std::string case_name(const ReplayCase& c)
{
    return std::to_string(c.width) + "x" + std::to_string(c.height) + "_seed" + std::to_string(c.seed) +
           (c.exact_arrival ? "_exact50" : "");
}
void PrintTo(const ReplayCase& c, std::ostream* out) { *out << case_name(c); }

class GeometryReplay : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(GeometryReplay, FramesFollowThePointsTheirLegsAndTheColour)
{
    const ReplayCase c = GetParam();
    // The model takes its numbers first, with the row's batchcount and the
    // ramp the driver builds for it; then the mode the same ones.
    replay_start("geometry", c.seed, Start::staged);
    const int batchcount = mode_catalogue[find_mode("geometry")].batchcount;
    const int npixels = colour_table.ramp_count;
    Model model(c.width, c.height, batchcount, npixels);
    std::vector<std::vector<Mark>> frames;
    for (int t = 1; t <= 450; ++t)
        frames.push_back(model.frame(npixels));

    ModeRun run("geometry", c.width, c.height, c.seed, Start::staged);
    ASSERT_EQ(run.mi().batchcount, batchcount);
    ASSERT_EQ(mode_npixels(&run.mi()), npixels);
    ASSERT_TRUE(same_marks(run.init(), {clear(c.width, c.height)}));
    for (size_t t = 0; t < frames.size(); ++t)
        ASSERT_TRUE(same_marks(run.tick(), frames[t])) << "tick " << t + 1;

    // The run went through what it was meant to check.
    EXPECT_GT(model.legs_after_the_first, 0);
    EXPECT_GE(model.colour_wraps, 2);
    if (GetParam().exact_arrival) {
        EXPECT_GT(model.arrivals_at_exactly_50, 0) << "the case misses what it is there for";
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, GeometryReplay,
                         ::testing::Values(ReplayCase{640, 480, 1766361600, false},
                                           ReplayCase{152, 112, 424242, false}, ReplayCase{1920, 1080, 77, false},
                                           // 100 virtual units wide: a leg often runs straight up or
                                           // down at a whole speed, so a point can stop at exactly
                                           // 50 units from its target, which counts as arrived.
                                           ReplayCase{1, 100, 139, true}),
                         [](const ::testing::TestParamInfo<ReplayCase>& info) { return case_name(info.param); });

// The points of a frame, read back from its coloured lines: n points draw n(n-1)/2.
int points_drawn(const std::vector<Mark>& drawn)
{
    int coloured = 0;
    for (const Mark& m : lines(drawn))
        coloured += m.pen != thin_pen(kBlack);
    int n = 2;
    while (n * (n - 1) / 2 < coloured)
        ++n;
    EXPECT_EQ(n * (n - 1) / 2, coloured) << "not a complete graph";
    return n;
}

TEST(Geometry, BatchcountSetsTheNumberOfPoints)
{
    const struct {
        int batchcount, points;
    } cases[] = {{-2, 2}, {-1, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 3}, {7, 7}, {12, 12}};
    for (const auto& c : cases) {
        ModeRun run("geometry", 320, 200, 5, Start::staged);
        run.mi().batchcount = c.batchcount;
        run.init();
        EXPECT_EQ(points_drawn(run.tick()), c.points) << "batchcount " << c.batchcount;
    }
}

TEST(Geometry, TheCatalogueAsksForTwoToTenPoints)
{
    std::set<int> seen;
    for (int seed = 1; seed <= 120; ++seed) {
        ModeRun run("geometry", 320, 200, seed);
        seen.insert(points_drawn(run.tick()));
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(Geometry, ARandomCountIsDrawnAgainAtEveryInit)
{
    ModeRun run("geometry", 320, 200, 11);
    std::set<int> seen;
    for (int i = 0; i < 30; ++i) {
        seen.insert(points_drawn(run.tick()));
        EXPECT_TRUE(same_marks(run.change(), {clear(320, 200)}));
    }
    EXPECT_GT(seen.size(), 3u);
}

// A kept array grows when a later init asks for more points than it holds.
TEST(Geometry, AKeptArrayGrowsForMorePoints)
{
    ModeRun run("geometry", 320, 200, 5, Start::staged);
    run.mi().batchcount = 3;
    run.init();
    EXPECT_EQ(points_drawn(run.tick()), 3);
    run.mi().batchcount = 40;
    run.init();
    EXPECT_EQ(points_drawn(run.tick()), 40);
}

TEST(Geometry, TheGraphStaysOnTheWindowAtEverySize)
{
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {2, 2}, {2, 1}, {1, 1080}, {3840, 2160}};
    for (const auto& s : sizes) {
        ModeRun run("geometry", s.width, s.height, 31);
        for (int t = 0; t < 600; ++t)
            for (const Mark& m : lines(run.tick()))
                for (int k = 0; k < 4; k += 2) {
                    ASSERT_TRUE(m[k] >= 0 && m[k] <= s.width && m[k + 1] >= 0 && m[k + 1] <= s.height)
                        << s.width << "x" << s.height << " tick " << t << ": " << m;
                }
    }
}

// A window without area has no virtual width: every point sits at its left
// edge (and at its top when it has no height); nothing divides by zero.
TEST(Geometry, AWindowWithoutAreaDrawsOnItsEdge)
{
    const struct {
        int width, height;
    } sizes[] = {{0, 100}, {100, 0}, {0, 0}};
    for (const auto& s : sizes) {
        ModeRun run("geometry", 100, 100, 9, Start::staged);
        run.mi().width = s.width;
        run.mi().height = s.height;
        run.init();
        for (int t = 0; t < 5; ++t)
            for (const Mark& m : lines(run.tick()))
                EXPECT_TRUE(m[0] == 0 && m[2] == 0 && m[1] >= 0 && m[1] <= s.height && m[3] >= 0 &&
                            m[3] <= s.height)
                    << s.width << "x" << s.height << ": " << m;
    }
}

} // namespace

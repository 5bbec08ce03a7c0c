// Galaxy mode: what a start builds (galaxies, stars, sizes, colour bands, in
// the order the random numbers are drawn), the window test on every star, the
// erase of each star where it was last drawn, orbits, a sky of several
// galaxies replayed star by star, and the restart after 4 x cycles + 1 steps,
// all read from the drawing layer's marks.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "modes/modes.h"
#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

namespace {

using namespace marks;

int black() { return colour_table.ramp_count + 1; }
const COLORREF kBlack = RGB(0, 0, 0);

// A star's mark of diameter `size` with its box's corner at x, y: a point
// for a diameter of 1, else a disc.
Mark star_mark(int x, int y, int size, int index)
{
    return size > 1 ? pie(circle_numbers(x, y, size), index) : point(x, y, index);
}

// Where a mark lies: its box's corner and its diameter.
struct Box {
    int x, y, size;
};
Box box_of(const Mark& m) { return {m[0], m[1], m.is(Kind::Point) ? 1 : m[2] - m[0]}; }

struct Tick {
    std::vector<Mark> marks;  // the points and discs
    int clears = 0;
    bool ends_with_clear = false;
};

Tick read_tick(const std::vector<Mark>& drawn)
{
    Tick tick;
    for (const Mark& m : drawn) {
        if (m.is(Kind::Clear)) {
            ++tick.clears;
        } else if (m.is(Kind::Point) || m.is(Kind::Pie)) {
            if (m.is(Kind::Pie)) {
                EXPECT_EQ(m[2] - m[0], m[3] - m[1]) << "a star is a round disc: " << m;
            }
            tick.marks.push_back(m);
        } else {
            ADD_FAILURE() << "galaxy draws only points and discs: " << m;
        }
    }
    tick.ends_with_clear = !drawn.empty() && drawn.back().is(Kind::Clear);
    return tick;
}

std::vector<Mark> erases(const Tick& t)
{
    std::vector<Mark> out;
    for (const Mark& m : t.marks)
        if (m.colour == kBlack)
            out.push_back(m);
    return out;
}

std::vector<Mark> draws(const Tick& t)
{
    std::vector<Mark> out;
    for (const Mark& m : t.marks)
        if (m.colour != kBlack)
            out.push_back(m);
    return out;
}

// Every new star's erase at its creation pixel (0, 0), in black: what the
// first step of a start erases.
std::vector<Mark> erases_at_origin(const std::vector<int>& sizes)
{
    std::vector<Mark> out;
    for (int size : sizes)
        out.push_back(star_mark(0, 0, size, black()));
    return out;
}

// What a start builds, as far as the log can show it: the galaxies in order,
// each with its colour band, the diameters of its stars and its centre.
struct PlannedGalaxy {
    int band;
    std::vector<int> star_sizes;
    double pos[3], vel[3];
};

// Walks the generator through one start in the order the random numbers are
// drawn. `count` is the number of galaxies when it is not drawn; `size_range`
// is the largest random star diameter, or 0 when every star has `fixed_size`.
std::vector<PlannedGalaxy> plan_start(bool count_drawn, int count_limit, int size_range, int fixed_size, int cycles)
{
    const int count = count_drawn ? next_random() % count_limit + 1 : count_limit;
    std::vector<PlannedGalaxy> plan(count);
    for (PlannedGalaxy& g : plan) {
        g.band = next_random() % 6;
        if (g.band > 1)
            g.band += 2;
        const int stars = 150 + next_random() % 150;
        next_random();  // the two angles of the disc
        next_random();
        for (double& v : g.vel)
            v = 2 * random_fraction() - 1;
        for (int k = 0; k < 3; ++k)
            g.pos[k] = random_fraction() - cycles * g.vel[k] * 0.005 - 0.5;
        next_random();  // mass
        next_random();  // disc radius
        for (int s = 0; s < stars; ++s) {
            for (int i = 0; i < 4; ++i)  // angle, distance, height, side of the disc
                next_random();
            g.star_sizes.push_back(size_range ? next_random() % size_range + 1 : fixed_size);
        }
    }
    return plan;
}

// The galaxy row staged with chosen batchcount, size and cycles, the
// generator as a saver started at second `seed` leaves it after the pick;
// init has run. Each look reads what the hooks drew since the last one.
class Sky {
public:
    Sky(int width, int height, int seed, int batchcount, int size, int cycles)
        : run_("galaxy", width, height, seed, Start::staged)
    {
        run_.mi().batchcount = batchcount;
        run_.mi().size = size;
        run_.mi().cycles = cycles;
        next_random();  // the driver's pick
        init_ = read_tick(run_.init());
    }

    const Tick& init_tick() const { return init_; }
    // Steps whose marks the test does not read.
    void steps(int n) { run_.unread_ticks(n); }
    Tick tick() { return read_tick(run_.tick()); }
    void release() { run_.release(); }
    Tick init() { return init_ = read_tick(run_.init()); }

private:
    ModeRun run_;
    Tick init_;
};

// The catalogue row's simulation rebuilt from the generator: 1..5 galaxies,
// star diameters 1..3, a new run after 4 x 250 + 1 steps. Each step returns
// the marks it makes: every star erased in black where it was last drawn (if
// that was inside the window), then drawn in its colour where it is now.
class ReplayedSky {
public:
    ReplayedSky(int width, int height) : width_(width), height_(height), scale_((width + height) * 0.125) { start(); }

    // One step; its marks when `marked`, else none (the step is the same).
    std::vector<Mark> step(bool marked = true)
    {
        std::vector<Mark> marks;
        for (size_t i = 0; i < galaxies_.size(); ++i) {
            Galaxy& g = galaxies_[i];
            for (Star& s : g.stars) {
                // Every centre pulls with the mass of the star's own galaxy.
                double a[3] = {s.vel[0], s.vel[1], s.vel[2]};
                for (const Galaxy& k : galaxies_) {
                    const double dv[3] = {k.pos[0] - s.pos[0], k.pos[1] - s.pos[1], k.pos[2] - s.pos[2]};
                    const double d = dv[0] * dv[0] + dv[1] * dv[1] + dv[2] * dv[2];
                    const double f = d > 1e-8 ? g.mass / (d * std::sqrt(d)) * 2.5000000000000002e-08
                                              : g.mass * 25000.000000000004;
                    for (int c = 0; c < 3; ++c)
                        a[c] += f * dv[c];
                }
                const double q = (a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) * 13333.333333333334;
                s.colour = 8 * g.band + (q > 8.0 ? 7 : static_cast<int>(q) % 8);
                for (int c = 0; c < 3; ++c) {
                    s.vel[c] = a[c];
                    s.pos[c] += s.vel[c];
                }
                if (marked && inside(s))
                    marks.push_back(star_mark(static_cast<int>(s.px), static_cast<int>(s.py), s.size, black()));
                s.px = pixel(s.pos[0] * scale_, width_ / 2);
                s.py = pixel(scale_ * s.pos[1], height_ / 2);
                if (marked && inside(s))
                    marks.push_back(star_mark(static_cast<int>(s.px), static_cast<int>(s.py), s.size, s.colour));
            }
            // The pair impulse, sized by the square of the lower-index galaxy's mass.
            for (size_t j = i + 1; j < galaxies_.size(); ++j) {
                Galaxy& k = galaxies_[j];
                const double dv[3] = {k.pos[0] - g.pos[0], k.pos[1] - g.pos[1], k.pos[2] - g.pos[2]};
                const double d = dv[0] * dv[0] + dv[1] * dv[1] + dv[2] * dv[2];
                const int m2 = g.mass * g.mass;
                const double f = d > 1e-8 ? m2 / (d * std::sqrt(d)) * 5e-06 : m2 * 5000000.0;
                for (int c = 0; c < 3; ++c) {
                    g.vel[c] += f * dv[c] / g.mass;
                    k.vel[c] -= f * dv[c] / k.mass;
                }
            }
            for (int c = 0; c < 3; ++c)
                g.pos[c] += 0.005 * g.vel[c];
        }
        if (++steps_ > 4 * kCycles)
            start();
        return marks;
    }

    size_t galaxy_count() const { return galaxies_.size(); }

private:
    static constexpr int kCycles = 250;
    static constexpr double kTwoPi = 6.283185307179586;
    static constexpr long long kNoPixel = -(1LL << 40);  // a position beyond 32 bits: outside any window

    struct Star {
        double pos[3], vel[3];
        long long px = 0, py = 0;
        int colour = 0, size = 1;
    };
    struct Galaxy {
        int mass, band;
        double pos[3], vel[3];
        std::vector<Star> stars;
    };

    static double u() { return random_fraction(); }

    static long long pixel(double scaled, int mid)
    {
        return std::fabs(scaled) < 2147483648.0 ? static_cast<long long>(scaled) + mid : kNoPixel;
    }

    bool inside(const Star& s) const
    {
        return s.px >= 0 && s.px <= width_ - s.size && s.py >= 0 && s.py <= height_ - s.size;
    }

    void start()
    {
        steps_ = 0;
        galaxies_.assign(next_random() % 5 + 1, Galaxy{});
        for (Galaxy& g : galaxies_) {
            g.band = next_random() % 6;
            if (g.band > 1)
                g.band += 2;
            g.stars.resize(150 + next_random() % 150);
            const double w1 = u() * kTwoPi, w2 = u() * kTwoPi;
            const double mat[3][3] = {{std::cos(w2), -std::sin(w2) * std::sin(w1), std::cos(w1) * std::sin(w2)},
                                      {0, std::cos(w1), std::sin(w1)},
                                      {-std::sin(w2), -std::cos(w2) * std::sin(w1), std::cos(w2) * std::cos(w1)}};
            for (double& v : g.vel)
                v = 2 * u() - 1;
            for (int k = 0; k < 3; ++k)
                g.pos[k] = u() - kCycles * g.vel[k] * 0.005 - 0.5;
            g.mass = 1 + static_cast<int>(u() * 1000);
            const double galaxy_size = (u() + 1) * 0.1;
            for (Star& s : g.stars) {
                const double w = u() * kTwoPi;
                const double d = u() * galaxy_size;
                double h = (d / galaxy_size) * (-2) * std::exp(u()) * galaxy_size * 0.2;
                if (u() < 0.5)
                    h = -h;
                const double v = std::sqrt(g.mass * 0.001 / std::sqrt(d * d + h * h));
                for (int k = 0; k < 3; ++k) {
                    s.pos[k] = g.pos[k] + d * (std::cos(w) * mat[0][k] + std::sin(w) * mat[1][k]) + h * mat[2][k];
                    s.vel[k] = (g.vel[k] + v * (std::cos(w) * mat[1][k] - std::sin(w) * mat[0][k])) * 0.005;
                }
                s.size = next_random() % 3 + 1;
            }
        }
    }

    int width_, height_;
    double scale_;
    int steps_ = 0;
    std::vector<Galaxy> galaxies_;
};

TEST(Galaxy, StartBuildsGalaxiesAndStarsInTheOrderOfTheRandomDraws)
{
    // On the first step every new star is erased at its creation pixel (0, 0),
    // which passes the window test for every diameter here: the erases list
    // every star of every galaxy, in order, with its diameter.
    struct Case {
        const char* what;
        int batchcount;
        bool count_drawn;
        int count_limit;  // the count when it is not drawn
        int size;
        int size_range;  // largest random diameter, 0 when fixed
        int fixed_size;
    } cases[] = {
        {"catalogue: 1..5 galaxies, diameters 1..3", -5, true, 5, -3, 3, 0},
        {"batchcount 3: always three", 3, false, 3, 2, 0, 2},
        {"batchcount 0: one galaxy", 0, false, 1, 0, 0, 1},
        {"batchcount -1: one galaxy, not drawn", -1, false, 1, 1, 0, 1},
        {"size -1 is one pixel, not random", -2, true, 2, -1, 0, 1},
        {"size 4: four-pixel discs", 1, false, 1, 4, 0, 4},
    };
    for (const Case& c : cases) {
        for (int seed : {1, 12345, 99991}) {
            SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
            replay_start("galaxy", seed);
            const std::vector<PlannedGalaxy> plan =
                plan_start(c.count_drawn, c.count_limit, c.size_range, c.fixed_size, 250);
            std::vector<int> sizes;
            for (const PlannedGalaxy& g : plan)
                sizes.insert(sizes.end(), g.star_sizes.begin(), g.star_sizes.end());
            const std::vector<Mark> expected = erases_at_origin(sizes);

            Sky sky(640, 480, seed, c.batchcount, c.size, 250);
            const Tick start = sky.init_tick();
            EXPECT_TRUE(start.marks.empty()) << "a start draws nothing but the clear";
            EXPECT_EQ(start.clears, 1);
            EXPECT_TRUE(start.ends_with_clear);
            EXPECT_TRUE(same_marks(erases(sky.tick()), expected));
        }
    }
}

TEST(Galaxy, EachStarWearsASlotOfItsGalaxysBandAndBandsTwoAndThreeNeverOccur)
{
    std::set<int> bands_seen;
    for (int seed : {1, 2, 3, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        replay_start("galaxy", seed);
        const std::vector<PlannedGalaxy> plan = plan_start(true, 5, 3, 0, 250);
        Sky sky(640, 480, seed, -5, -3, 250);
        // On the first step each star is one erase at (0, 0), then its draw if it is in the window.
        const Tick first = sky.tick();
        size_t m = 0;
        for (const PlannedGalaxy& g : plan) {
            bands_seen.insert(g.band);
            EXPECT_TRUE(g.band <= 1 || g.band >= 4) << g.band;
            std::set<COLORREF> band_colours;
            for (int slot = 8 * g.band; slot < 8 * g.band + 8; ++slot)
                band_colours.insert(table_colour(slot));
            for (size_t s = 0; s < g.star_sizes.size(); ++s) {
                ASSERT_LT(m, first.marks.size());
                ASSERT_EQ(first.marks[m].colour, kBlack) << "star " << s;
                ++m;
                if (m < first.marks.size() && first.marks[m].colour != kBlack) {
                    EXPECT_EQ(band_colours.count(first.marks[m].colour), 1u) << "band " << g.band << " star " << s;
                    ++m;
                }
            }
        }
        EXPECT_EQ(m, first.marks.size());
    }
    EXPECT_GE(bands_seen.size(), 4u) << "eight starts show most of the six bands";
}

TEST(Galaxy, NewStarsSitInACompactDiscAroundTheirCentre)
{
    // Stars lie at most 0.2 x e x 0.4 ~ 0.22 above and 0.2 across the disc, so
    // within 0.3 units of the centre; the few very near the centre are flung
    // out by the first step, the rest stay put.
    for (int seed : {1, 12345}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        replay_start("galaxy", seed);
        const std::vector<PlannedGalaxy> plan = plan_start(true, 5, 3, 0, 250);
        const int width = 640, height = 480;
        const double scale = (width + height) * 0.125;
        Sky sky(width, height, seed, -5, -3, 250);
        const Tick first = sky.tick();
        size_t m = 0;
        for (const PlannedGalaxy& g : plan) {
            // Each galaxy's stars take their first step before their centre moves.
            const double cx = g.pos[0] * scale + width / 2;
            const double cy = g.pos[1] * scale + height / 2;
            int shown = 0, near = 0;
            for (size_t s = 0; s < g.star_sizes.size(); ++s) {
                ++m;  // the erase at (0, 0)
                if (m < first.marks.size() && first.marks[m].colour != kBlack) {
                    const Box d = box_of(first.marks[m++]);
                    ++shown;
                    if (std::hypot(d.x - cx, d.y - cy) <= 0.3 * scale + 3)
                        ++near;
                }
            }
            if (shown >= 20) {
                EXPECT_GE(near, shown * 8 / 10) << "centre " << cx << "," << cy;
            }
        }
    }
}

TEST(Galaxy, EveryStarIsErasedExactlyWhereItWasLastDrawnAndStaysInsideTheWindow)
{
    struct Case {
        int width, height;
    } sizes[] = {{1, 1}, {2, 2}, {5, 3}, {152, 112}, {400, 300}};
    for (const Case& c : sizes) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Sky sky(c.width, c.height, 4242, -5, -3, 250);
        std::vector<Mark> drawn_before;
        int marks_seen = 0;
        for (int t = 0; t < 40; ++t) {
            const Tick tick = sky.tick();
            if (t > 0) {
                // The erases in black where the draws of the tick before were, in their order.
                std::vector<Mark> expected = drawn_before;
                for (Mark& m : expected)
                    m = star_mark(box_of(m).x, box_of(m).y, box_of(m).size, black());
                ASSERT_TRUE(same_marks(erases(tick), expected)) << "tick " << t;
            }
            for (const Mark& m : tick.marks) {
                ++marks_seen;
                // Points inside the pixels, discs with their whole box inside.
                const Box b = box_of(m);
                ASSERT_GE(b.x, 0) << m;
                ASSERT_GE(b.y, 0) << m;
                ASSERT_LE(b.x + b.size, c.width) << m;
                ASSERT_LE(b.y + b.size, c.height) << m;
            }
            drawn_before = draws(tick);
        }
        EXPECT_GT(marks_seen, 0);
    }
}

TEST(Galaxy, OneGalaxysStarsKeepOrbitingItsDriftingCentre)
{
    // With one galaxy nothing pulls the centre, so it drifts at its starting
    // velocity; the stars' pull and speed make circular orbits, so after 400
    // steps most stars still circle within 0.3 units of it.
    const int width = 1600, height = 1600;
    const double scale = (width + height) * 0.125;
    for (int seed : {3, 12345}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        replay_start("galaxy", seed);
        const PlannedGalaxy g = plan_start(false, 1, 0, 1, 250)[0];
        Sky sky(width, height, seed, 1, 1, 250);
        const int steps = 400;
        sky.steps(steps - 1);
        const Tick last = sky.tick();
        // The centre moves after its stars in each step: the last step's stars see it after 399 moves.
        const double cx = (g.pos[0] + (steps - 1) * 0.005 * g.vel[0]) * scale + width / 2;
        const double cy = (g.pos[1] + (steps - 1) * 0.005 * g.vel[1]) * scale + height / 2;
        int near = 0;
        for (const Mark& m : draws(last))
            if (std::hypot(box_of(m).x - cx, box_of(m).y - cy) <= 0.3 * scale + 2)
                ++near;
        EXPECT_GE(near, static_cast<int>(g.star_sizes.size()) * 7 / 10) << "of " << g.star_sizes.size();
    }
}

TEST(Galaxy, SeveralGalaxiesAreReplayedStarByStarThroughTheirFirstStepsAndAcrossTheRestart)
{
    // The first saver second whose sky has at least three galaxies. The
    // replay runs ahead of the mode (both draw from the one generator):
    // steps 1..50 and 991..1010, the restart at step 1001 among them. Odd
    // widths and heights put the centre on the pixel below the half and scale
    // by an eighth of a sum that is not a multiple of 8.
    struct Size {
        int width, height;
    } sizes[] = {{640, 480}, {641, 480}, {640, 481}, {153, 113}, {1919, 1079}};
    int seed = 1;
    for (;; ++seed) {
        replay_start("galaxy", seed);
        if (next_random() % 5 + 1 >= 3)
            break;
    }
    auto compared = [](int step) { return step <= 50 || step > 990; };
    for (const Size& size : sizes) {
        const int width = size.width, height = size.height;
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        replay_start("galaxy", seed);
        ReplayedSky replay(width, height);
        EXPECT_GE(replay.galaxy_count(), 3u);
        std::vector<std::vector<Mark>> predicted(1011);
        for (int step = 1; step <= 1010; ++step) {
            std::vector<Mark> marks = replay.step(compared(step));
            if (compared(step))
                predicted[static_cast<size_t>(step)] = std::move(marks);
        }

        Sky sky(width, height, seed, -5, -3, 250);
        for (int step = 1; step <= 1010; ++step) {
            if (!compared(step)) {
                sky.steps(1);
                continue;
            }
            const Tick tick = sky.tick();
            EXPECT_TRUE(same_marks(tick.marks, predicted[static_cast<size_t>(step)]))
                << "seed " << seed << " step " << step;
            EXPECT_EQ(tick.clears, step == 1001 ? 1 : 0) << "step " << step;
            if (HasFailure())
                return;  // the runs have parted: later steps tell nothing more
        }
    }
}

TEST(Galaxy, RunRestartsAfterItsThousandAndFirstStepOnAClearedWindow)
{
    // The catalogue row as the saver drives it: cycles 250, so 4 x 250 + 1 steps a run.
    const int seed = 777;
    replay_start("galaxy", seed);
    plan_start(true, 5, 3, 0, 250);  // the first start; steps draw no random numbers
    const std::vector<PlannedGalaxy> second = plan_start(true, 5, 3, 0, 250);
    std::vector<int> sizes;
    for (const PlannedGalaxy& g : second)
        sizes.insert(sizes.end(), g.star_sizes.begin(), g.star_sizes.end());
    const std::vector<Mark> expected = erases_at_origin(sizes);

    ModeRun run("galaxy", 152, 112, seed);
    EXPECT_EQ(draw_tick(), 0) << "a delay of 100 microseconds asks for the next tick at once";
    run.unread_ticks(998);
    EXPECT_EQ(read_tick(run.tick()).clears, 0) << "step 1000";
    const Tick last = read_tick(run.tick());  // step 1001
    EXPECT_EQ(last.clears, 1);
    EXPECT_TRUE(last.ends_with_clear) << "the new run begins after the step's drawing";
    EXPECT_TRUE(same_marks(erases(read_tick(run.tick())), expected)) << "the new galaxies' stars start at (0, 0)";
}

TEST(Galaxy, KeptGalaxiesRestartWithTheSameCountAndNewStars)
{
    // A fixed batchcount keeps the galaxy array across starts; only the stars are rebuilt.
    const int seed = 31;
    replay_start("galaxy", seed);
    plan_start(false, 2, 0, 1, 2);
    const std::vector<PlannedGalaxy> second = plan_start(false, 2, 0, 1, 2);
    Sky sky(320, 240, seed, 2, 1, 2);
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(sky.tick().clears, 0) << "step " << t + 1;
    EXPECT_EQ(sky.tick().clears, 1) << "4 x 2 + 1 = 9 steps";
    std::vector<int> sizes = second[0].star_sizes;
    sizes.insert(sizes.end(), second[1].star_sizes.begin(), second[1].star_sizes.end());
    EXPECT_TRUE(same_marks(erases(sky.tick()), erases_at_origin(sizes)));
}

} // namespace

// Grav mode: the planets and the star an init builds (in the order the random
// numbers are drawn), their perspective and fall tick by tick, the star's
// flickering diameter, the planet counts, and the erase of every planet where
// it was last shown, all read from the drawing layer's marks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "modes/mode.h"
#include "modes/modes.h"
#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

namespace {

using namespace marks;

// A planet as the test follows it: seen by a viewer at z = -16 looking along +z.
struct Body {
    int colour_slot;
    double pos[3], vel[3];
};

// A projected coordinate as a pixel, or -1 where it is not a number an int holds.
int pixel_of(double value) { return value > -2147483649.0 && value < 2147483648.0 ? static_cast<int>(value) : -1; }

int diameter_at(const double pos[3], int height)
{
    const double d = (height / 5) / (pos[2] + 16);
    return d > -2147483649.0 && d < 2147483648.0 ? static_cast<int>(d) : 0;
}

// Where a planet shows: its centre pixel, or none behind the viewer.
struct Spot {
    bool in_front;
    int x, y;
};

Spot spot_of(const double pos[3], int width, int height)
{
    if (!(pos[2] > -15.99))
        return {false, -1, -1};
    return {true, pixel_of(width * (pos[0] / (pos[2] + 16) + 0.5)), pixel_of(height * (pos[1] / (pos[2] + 16) + 0.5))};
}

// The mark a planet centred at the spot leaves with this diameter in colour
// index `index`; nothing for a centre outside the window (its edges count as inside).
void append_mark(std::vector<Mark>& out, const Spot& at, int diameter, int width, int height, int index)
{
    if (!at.in_front || at.x < 0 || at.y < 0 || at.x > width || at.y > height)
        return;
    if (diameter < 2)
        out.push_back(point(at.x, at.y, index));
    else
        out.push_back(pie(circle_numbers(at.x - diameter / 2, at.y - diameter / 2, diameter), index));
}

// Walks the generator through an init's planets in the order the random numbers are drawn.
std::vector<Body> plan_planets(int count)
{
    std::vector<Body> bodies(static_cast<size_t>(count));
    for (Body& b : bodies) {
        b.colour_slot = next_random() % 64;
        for (double& p : b.pos)
            p = -7.995 - random_fraction() * -15.99;
        for (double& v : b.vel)
            v = -0.04 - random_fraction() * -0.08;
    }
    return bodies;
}

// One step of a planet's fall toward the star at the origin, component by
// component; the squared distance is held at 0.0001 or more so the pull stays
// finite next to the star.
void fall(Body& b)
{
    double d = b.pos[0] * b.pos[0] + b.pos[1] * b.pos[1] + b.pos[2] * b.pos[2];
    if (d < 0.0001)
        d = 0.0001;
    const double r = std::sqrt(d) * std::sqrt(d) * std::sqrt(d);
    for (int k = 0; k < 3; ++k) {
        b.vel[k] += -0.02 * b.pos[k] / r;
        b.pos[k] += b.vel[k];
    }
}

// The colour the drawing layer draws points in until a mode sets its own.
COLORREF held_foreground() { return RGB(drawing_surface.fg_red, drawing_surface.fg_green, drawing_surface.fg_blue); }

int black() { return colour_table.ramp_count + 1; }

Mark star(int width, int height, int size, int index)
{
    return arc(circle_numbers(width / 2 - size / 2, height / 2 - size / 2, size), thin_pen(index));
}

// A grav start worked out from the generator by the mode's rules: init's
// draws (the planet count for a negative batchcount, the star's colour, then
// planet by planet its colour, position and velocity), then each tick's star
// draw and every planet's fall.
class GravReplay {
public:
    // The generator stands where init begins.
    GravReplay(int width, int height, int batchcount) : width_(width), height_(height)
    {
        const int count = batchcount < 0 ? 1 + next_random() % -batchcount : batchcount;
        loops_ = static_cast<unsigned char>(count);  // the loops take the count as an 8-bit number
        star_slot_ = next_random() % 64;
        bodies_ = plan_planets(loops_);
        star_size_ = static_cast<int>(height * 0.03125);
        for (Body& b : bodies_) {
            spots_.push_back(spot_of(b.pos, width, height));
            diameters_.push_back(diameter_at(b.pos, height));
        }
        start_.push_back(clear(width, height));
        for (size_t i = 0; i < bodies_.size(); ++i)
            append_mark(start_, spots_[i], diameters_[i], width, height, 0);
        start_.push_back(star(width, height, star_size_, 0));
    }

    // What init draws: the clear, every planet in view, the star; all in the
    // pen, brush and foreground (for points) the drawing context holds.
    std::vector<Mark> start(const Pen& pen, COLORREF brush, COLORREF foreground) const
    {
        std::vector<Mark> out = start_;
        for (Mark& m : out) {
            if (m.is(Kind::Clear))
                continue;
            m.pen = m.is(Kind::Point) ? Pen{} : pen;
            m.colour = m.is(Kind::Pie) ? brush : m.is(Kind::Point) ? foreground : pen.colour;
        }
        return out;
    }

    std::vector<Mark> tick()
    {
        std::vector<Mark> out{star(width_, height_, star_size_, black())};
        const int r = next_random() % 4;
        if (r == 0 && star_size_ < static_cast<int>(height_ * 0.03125))
            ++star_size_;
        else if (r == 1 && star_size_ > 2)
            --star_size_;
        out.push_back(star(width_, height_, star_size_, star_slot_));
        for (size_t i = 0; i < bodies_.size(); ++i) {
            Body& b = bodies_[i];
            fall(b);
            const Spot before = spots_[i];
            spots_[i] = spot_of(b.pos, width_, height_);
            // Erased at the pixel it was shown at in the diameter it had; shown anew.
            append_mark(out, before, diameters_[i], width_, height_, black());
            diameters_[i] = diameter_at(b.pos, height_);
            append_mark(out, spots_[i], diameters_[i], width_, height_, b.colour_slot);
        }
        return out;
    }

    int star_slot() const { return star_slot_; }
    int star_size() const { return star_size_; }
    const std::vector<Body>& bodies() const { return bodies_; }

private:
    int width_, height_;
    int loops_;
    int star_slot_;
    int star_size_;
    std::vector<Body> bodies_;
    std::vector<Spot> spots_;
    std::vector<int> diameters_;
    std::vector<Mark> start_;
};

// The grav row staged with a chosen batchcount, the generator as a saver
// started at second `seed` leaves it after the pick; init not yet run.
class Orrery {
public:
    Orrery(int width, int height, int seed, int batchcount) : run_("grav", width, height, seed, Start::staged)
    {
        run_.mi().batchcount = batchcount;
        next_random();  // the driver's pick
    }
    ModeRun& run() { return run_; }

private:
    ModeRun run_;
};

// The marks a tick drew after the star's two circles, split into the erased
// ones (in black) and the shown ones (in a planet's colour).
struct PlanetMarks {
    std::vector<Mark> erased, shown;
};

PlanetMarks planet_marks(const std::vector<Mark>& tick)
{
    PlanetMarks out;
    for (size_t i = 2; i < tick.size(); ++i)
        (tick[i].colour == table_colour(black()) ? out.erased : out.shown).push_back(tick[i]);
    return out;
}

TEST(Grav, FirstFramesShowThePlanetsInPerspective)
{
    for (int seed : {1, 12345, 86400}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const int width = 640, height = 480;
        replay_start("grav", seed);
        GravReplay replay(width, height, -12);
        const std::vector<std::vector<Mark>> expected = {replay.tick(), replay.tick(), replay.tick()};

        ModeRun run("grav", width, height, seed);  // the catalogue row as the saver drives it
        for (size_t t = 0; t < expected.size(); ++t)
            EXPECT_TRUE(same_marks(run.tick(), expected[t])) << "tick " << t + 1;
    }
}

TEST(Grav, APlanetThatFallsToWithinAHundredthOfTheStarIsThrownOutByAFinitePull)
{
    // The saver second whose lone planet starts 0.28 units from the star and
    // falls to within 0.008 of it on the first tick (a search over the
    // generator's states found it). Pulled there with the squared distance
    // held at 0.0001, it flies off at 157 units a tick, away from the viewer
    // and in view; an unbounded pull would throw it out twice as fast.
    const int seed = 2023977602, width = 640, height = 480;
    replay_start("grav", seed);
    GravReplay replay(width, height, 1);
    std::vector<std::vector<Mark>> expected;
    double closest = 1e9;
    for (int t = 0; t < 8; ++t) {
        const Body& planet = replay.bodies()[0];
        closest = std::min(closest, std::sqrt(planet.pos[0] * planet.pos[0] + planet.pos[1] * planet.pos[1] +
                                              planet.pos[2] * planet.pos[2]));
        expected.push_back(replay.tick());
        ASSERT_EQ(planet_marks(expected.back()).shown.size(), 1u) << "tick " << t << ": the planet stays in view";
    }
    EXPECT_LT(closest, 0.01);

    Orrery orrery(width, height, seed, 1);
    orrery.run().init();
    for (size_t t = 0; t < expected.size(); ++t)
        EXPECT_TRUE(same_marks(orrery.run().tick(), expected[t])) << "tick " << t;
}

TEST(Grav, ThousandsOfTicksFollowTheCubeOfTheRootOfTheSquaredDistance)
{
    // The pull divides by the distance cubed, taken as the square root of the
    // squared distance multiplied by itself three times. The same number
    // reached another way (the squared distance times its root, or a power of
    // 1.5) differs in its last bits; near the star that moves a planet by a
    // pixel within a few hundred ticks on these saver starts.
    const int width = 640, height = 480, ticks = 3000;
    for (int seed : {112, 12}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        replay_start("grav", seed);
        GravReplay replay(width, height, -12);
        std::vector<std::vector<Mark>> expected;
        for (int t = 0; t < ticks; ++t)
            expected.push_back(replay.tick());

        ModeRun run("grav", width, height, seed);
        for (int t = 0; t < ticks; ++t)
            ASSERT_TRUE(same_marks(run.tick(), expected[static_cast<size_t>(t)])) << "tick " << t + 1;
    }
}

TEST(Grav, InitMarksEveryVisiblePlanetThenTheStarWithoutChangingColour)
{
    const int width = 320, height = 203;  // height/5 truncates
    for (int seed : {2, 777}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        replay_start("grav", seed);
        const GravReplay replay(width, height, 12);
        Orrery orrery(width, height, seed, 12);
        const Pen pen = orrery.run().pen();
        const COLORREF brush = orrery.run().brush();
        const std::vector<Mark> expected = replay.start(pen, brush, held_foreground());
        ASSERT_GT(expected.size(), 2u) << "some planets are in view";
        ASSERT_GT(count(expected, Kind::Pie), 0u) << "some as discs";
        EXPECT_TRUE(same_marks(orrery.run().init(), expected));
        EXPECT_EQ(orrery.run().pen(), pen) << "init sets no colour";
        EXPECT_EQ(orrery.run().brush(), brush) << "init sets no colour";
    }
}

TEST(Grav, StarDiameterWalksByOnePixelBetweenTwoAndItsStart)
{
    // One random number a tick: 0 grows the star while below height/32, 1
    // shrinks it while above 2, 2 and 3 leave it. It is erased in black at its
    // old size and drawn in its colour at the new one.
    struct Case {
        int height;
        int start;
        int smallest, largest;  // over the run
    } cases[] = {
        {480, 15, 2, 15},
        {96, 3, 2, 3},
        {64, 2, 2, 2},  // at 2 it can neither grow nor shrink
        {40, 1, 1, 1},  // below 2 from the start: it stays
        {8, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("height " + std::to_string(c.height));
        const int width = 100, seed = 4711, planets = 3;
        replay_start("grav", seed);
        next_random();  // the star's colour
        plan_planets(planets);
        std::vector<int> draws(3000);
        for (int& r : draws)
            r = next_random() % 4;
        replay_start("grav", seed);
        const int star_slot = GravReplay(width, c.height, planets).star_slot();

        Orrery orrery(width, c.height, seed, planets);
        orrery.run().init();
        int size = c.start, smallest = size, largest = size;
        for (int t = 0; t < 3000; ++t) {
            const int r = draws[static_cast<size_t>(t)];
            const int before = size;
            if (r == 0 && size < c.height / 32)
                ++size;
            else if (r == 1 && size > 2)
                --size;
            const std::vector<Mark>& tick = orrery.run().tick();
            ASSERT_GE(tick.size(), 2u);
            ASSERT_EQ(tick[0], star(width, c.height, before, black())) << "tick " << t << ": erased at its old size";
            ASSERT_EQ(tick[1], star(width, c.height, size, star_slot)) << "tick " << t;
            smallest = std::min(smallest, size);
            largest = std::max(largest, size);
        }
        EXPECT_EQ(smallest, c.smallest);
        EXPECT_EQ(largest, c.largest);
    }
}

TEST(Grav, PlanetCountFollowsTheBatchcountAsAnEightBitCount)
{
    // Fifty ticks replayed with the planet count the batchcount gives: a
    // planet more or less shifts every later draw and shows in the marks.
    struct Case {
        const char* what;
        int batchcount;
        int planets;  // -1: drawn, 1..12
    } cases[] = {
        {"batchcount 0: no planets", 0, 0},
        {"batchcount 5: always five", 5, 5},
        {"batchcount 12", 12, 12},
        {"batchcount 300: the loops see 300 - 256", 300, 44},
        {"catalogue -12: drawn 1..12", -12, -1},
        {"batchcount -1: exactly one, drawn", -1, 1},
    };
    for (const Case& c : cases) {
        for (int seed : {1, 5, 60}) {
            SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
            replay_start("grav", seed);
            const int planets = c.planets >= 0 ? c.planets : next_random() % 12 + 1;
            replay_start("grav", seed);
            GravReplay replay(200, 150, c.batchcount);
            ASSERT_EQ(replay.bodies().size(), static_cast<size_t>(planets));
            std::vector<std::vector<Mark>> expected;
            size_t shown = 0;
            for (int t = 0; t < 50; ++t) {
                expected.push_back(replay.tick());
                shown += planet_marks(expected.back()).shown.size();
            }
            if (planets > 0) {
                EXPECT_GT(shown, 0u) << "the replay shows planets";
            }

            Orrery orrery(200, 150, seed, c.batchcount);
            orrery.run().init();
            for (size_t t = 0; t < expected.size(); ++t)
                ASSERT_TRUE(same_marks(orrery.run().tick(), expected[t])) << "tick " << t + 1;
        }
    }
}

TEST(Grav, EachPlanetIsErasedWhereItWasShownAndShownOnlyWithItsCentreInTheWindow)
{
    struct Case {
        int width, height;
    } sizes[] = {{1, 1}, {2, 2}, {152, 112}, {640, 480}};
    for (const Case& c : sizes) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        replay_start("grav", 99);
        GravReplay replay(c.width, c.height, 12);
        std::vector<std::vector<Mark>> expected;
        for (int t = 0; t < 600; ++t)
            expected.push_back(replay.tick());
        Orrery orrery(c.width, c.height, 99, 12);
        orrery.run().init();

        PlanetMarks before;
        bool on_far_edge = false;
        for (int t = 0; t < 600; ++t) {
            const std::vector<Mark>& tick = orrery.run().tick();
            ASSERT_TRUE(same_marks(tick, expected[static_cast<size_t>(t)])) << "tick " << t;
            const PlanetMarks now = planet_marks(tick);
            // What a tick erases is, mark for mark, what the tick before showed.
            if (t > 0) {
                ASSERT_EQ(now.erased.size(), before.shown.size()) << "tick " << t;
                for (size_t i = 0; i < now.erased.size(); ++i)
                    ASSERT_EQ(now.erased[i].at, before.shown[i].at) << "tick " << t << " mark " << i;
            }
            for (const Mark& m : now.shown) {
                // The edges count as inside, so a centre on x = width or y = height is shown.
                const int x = m.is(Kind::Point) ? m[0] : (m[0] + m[2]) / 2;
                const int y = m.is(Kind::Point) ? m[1] : (m[1] + m[3]) / 2;
                ASSERT_GE(x, 0) << m;
                ASSERT_GE(y, 0) << m;
                ASSERT_LE(x, c.width) << m;
                ASSERT_LE(y, c.height) << m;
                on_far_edge = on_far_edge || x == c.width || y == c.height;
            }
            before = now;
        }
        if (c.width <= 2) {
            EXPECT_TRUE(on_far_edge) << "in a tiny window some planets sit on the inclusive far edge";
        }
    }
}

TEST(Grav, DrawDoesNothingAfterReleaseUntilTheNextInit)
{
    replay_start("grav", 5);
    GravReplay first(200, 150, 4);
    const std::vector<Mark> first_tick = first.tick();
    GravReplay second(200, 150, 4);  // the next init draws on from there
    const std::vector<Mark> second_tick = second.tick();

    Orrery orrery(200, 150, 5, 4);
    orrery.run().init();
    EXPECT_TRUE(same_marks(orrery.run().tick(), first_tick));
    orrery.run().release();
    orrery.run().tick();
    EXPECT_TRUE(orrery.run().calls().empty());
    // A fill takes the brush of the foreground held since the last tick, however
    // late the drawing layer selects it.
    EXPECT_TRUE(same_marks(orrery.run().init(), second.start(orrery.run().pen(), held_foreground(), held_foreground())));
    EXPECT_TRUE(same_marks(orrery.run().tick(), second_tick));
}

} // namespace

// Grav mode: the planets and the star an init builds (in the order the random
// numbers are drawn), their perspective on the first frames, the star's
// flickering diameter, the planet counts, and the erase of every planet where
// it was last shown, all read from the drawing layer's call log.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "modes/modes.h"
#include "tests/native/call_log.h"
#include "tests/native/mode_stage.h"
#include "xdraw/utils.h"

namespace {

const int kGravRow = find_mode("grav");

// One drawing call, or one change of foreground (kind 'F', with its colour).
struct Event {
    char kind;  // 'F' foreground, 'P' point, 'D' disc, 'C' star circle, 'X' clear
    int x, y, size;  // points and discs: centre and diameter; circle: box corner and diameter
    unsigned colour;
    bool operator==(const Event& o) const
    {
        return kind == o.kind && x == o.x && y == o.y && size == o.size && colour == o.colour;
    }
};

std::ostream& operator<<(std::ostream& os, const Event& e)
{
    return os << e.kind << " " << e.x << "," << e.y << " size " << e.size << " colour " << e.colour;
}

std::vector<Event> parse(const std::vector<std::string>& log)
{
    std::vector<Event> events;
    for (const std::string& line : log) {
        const LoggedCall call = read_call(line);
        if (call.name == "CreatePen") {
            events.push_back({'F', 0, 0, 0, static_cast<COLORREF>(call.args.at(2))});
        } else if (call.name == "SetPixelV") {
            events.push_back({'P', call.arg(0), call.arg(1), 1, 0});  // its colour is the foreground before it
        } else if (call.name == "Pie") {
            const int left = call.arg(0), top = call.arg(1), right = call.arg(2), bottom = call.arg(3);
            EXPECT_EQ(right - left, bottom - top) << "a planet is a round disc: " << line;
            events.push_back({'D', left + (right - left) / 2, top + (right - left) / 2, right - left, 0});
        } else if (call.name == "Arc") {
            const int left = call.arg(0), top = call.arg(1), right = call.arg(2), bottom = call.arg(3);
            EXPECT_EQ(right - left, bottom - top) << "the star is a circle: " << line;
            events.push_back({'C', left, top, right - left, 0});
        } else if (call.name == "FillRect") {
            events.push_back({'X', 0, 0, 0, 0});
        }
    }
    return events;
}

// A planet as the test follows it: seen by a viewer at z = -16 looking along +z.
struct Body {
    int colour_slot;
    double pos[3], vel[3];
};

// The mark a planet at `pos` leaves on a width x height window with diameter
// `diameter`, if it is shown; appends nothing for a planet off the window or behind the viewer.
void append_mark(std::vector<Event>& out, const double pos[3], int diameter, int width, int height)
{
    if (!(pos[2] > -15.99))
        return;
    const int x = static_cast<int>(width * (pos[0] / (pos[2] + 16) + 0.5));
    const int y = static_cast<int>(height * (pos[1] / (pos[2] + 16) + 0.5));
    if (x < 0 || y < 0 || x > width || y > height)
        return;
    if (diameter < 2)
        out.push_back({'P', x, y, 1, 0});
    else
        out.push_back({'D', x, y, diameter, 0});
}

int diameter_at(const double pos[3], int height) { return static_cast<int>((height / 5) / (pos[2] + 16)); }

// Walks the generator through an init in the order the random numbers are drawn.
std::vector<Body> plan_init(int count, int* star_slot)
{
    std::vector<Body> bodies(count);
    *star_slot = next_random() % 64;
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

Event circle(int width, int height, int size) { return {'C', width / 2 - size / 2, height / 2 - size / 2, size, 0}; }

// The grav hooks on a stage with a chosen batchcount, the generator as a saver
// started at second `seed` leaves it after the pick; init has run. Each look
// reads what the hooks drew since the last one.
class Orrery : public ModeStage {
public:
    Orrery(int width, int height, int seed, int batchcount) : ModeStage("grav", width, height, seed)
    {
        mi.batchcount = batchcount;
        next_random();  // the driver's pick
        init();
    }

    std::vector<Event> init_events() { return take(); }
    std::vector<Event> tick()
    {
        draw();
        return take();
    }

private:
    std::vector<Event> take()
    {
        std::vector<Event> events = parse(log);
        log.clear();
        return events;
    }
};

// A tick's planets: for each, the mark erased (if any) and the mark shown (if
// any), split at the foreground changes that every planet makes.
struct PlanetMarks {
    std::vector<Event> erased, shown;
};

std::vector<PlanetMarks> planet_marks(const std::vector<Event>& tick)
{
    std::vector<PlanetMarks> planets;
    // The star's two circles come first: foreground, circle, foreground, circle.
    size_t i = 4;
    while (i < tick.size()) {
        EXPECT_EQ(tick[i].kind, 'F');
        EXPECT_EQ(tick[i].colour, RGB(0, 0, 0)) << "each planet is erased first";
        PlanetMarks p;
        for (++i; i < tick.size() && tick[i].kind != 'F'; ++i)
            p.erased.push_back(tick[i]);
        EXPECT_LT(i, tick.size()) << "each planet changes the foreground twice";
        for (++i; i < tick.size() && tick[i].kind != 'F'; ++i)
            p.shown.push_back(tick[i]);
        planets.push_back(p);
    }
    return planets;
}

TEST(Grav, FirstFramesShowThePlanetsInPerspective)
{
    for (int seed : {1, 12345, 86400}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const int width = 640, height = 480;
        seed_random(seed);
        next_random();
        const int count = next_random() % 12 + 1;
        int star_slot;
        std::vector<Body> bodies = plan_init(count, &star_slot);
        const int first_step = next_random() % 4;

        LoggedRun run(kGravRow, seed, width, height);  // the catalogue row as the saver drives it
        run.tick();

        // The star starts at its largest, 480/32 = 15 pixels: the first step
        // can only shrink it (a draw of 1) or leave it.
        const int star_before = height / 32;
        const int star_after = first_step == 1 ? star_before - 1 : star_before;
        std::vector<Event> expected = {{'F', 0, 0, 0, RGB(0, 0, 0)},
                                       circle(width, height, star_before),
                                       {'F', 0, 0, 0, table_colour(star_slot)},
                                       circle(width, height, star_after)};
        for (Body& b : bodies) {
            const int old_diameter = diameter_at(b.pos, height);
            std::vector<Event> old_mark;
            append_mark(old_mark, b.pos, old_diameter, width, height);
            fall(b);
            expected.push_back({'F', 0, 0, 0, RGB(0, 0, 0)});
            expected.insert(expected.end(), old_mark.begin(), old_mark.end());
            expected.push_back({'F', 0, 0, 0, table_colour(b.colour_slot)});
            append_mark(expected, b.pos, diameter_at(b.pos, height), width, height);
        }
        EXPECT_EQ(parse(run.log), expected);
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
    seed_random(seed);
    next_random();
    int star_slot;
    std::vector<Body> bodies = plan_init(1, &star_slot);
    Body& planet = bodies[0];

    Orrery orrery(width, height, seed, 1);
    orrery.init_events();
    double closest = 1e9;
    for (int t = 0; t < 8; ++t) {
        SCOPED_TRACE("tick " + std::to_string(t));
        closest = std::min(closest, std::sqrt(planet.pos[0] * planet.pos[0] + planet.pos[1] * planet.pos[1] +
                                              planet.pos[2] * planet.pos[2]));
        fall(planet);
        std::vector<Event> expected;
        append_mark(expected, planet.pos, diameter_at(planet.pos, height), width, height);
        ASSERT_EQ(expected.size(), 1u) << "the planet stays in view";
        const std::vector<PlanetMarks> marks = planet_marks(orrery.tick());
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(marks[0].shown, expected);
    }
    EXPECT_LT(closest, 0.01);
}

TEST(Grav, InitMarksEveryVisiblePlanetThenTheStarWithoutChangingColour)
{
    const int width = 320, height = 203;  // height/5 truncates
    for (int seed : {2, 777}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        seed_random(seed);
        next_random();
        int star_slot;
        const std::vector<Body> bodies = plan_init(12, &star_slot);
        std::vector<Event> expected = {{'X', 0, 0, 0, 0}};
        for (const Body& b : bodies)
            append_mark(expected, b.pos, diameter_at(b.pos, height), width, height);
        expected.push_back(circle(width, height, 203 / 32));
        Orrery orrery(width, height, seed, 12);
        EXPECT_EQ(orrery.init_events(), expected);
    }
}

TEST(Grav, StarDiameterWalksByOnePixelBetweenTwoAndItsStart)
{
    // One random number a tick: 0 grows the star while below height/32, 1
    // shrinks it while above 2, 2 and 3 leave it.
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
        seed_random(seed);
        next_random();
        int star_slot;
        plan_init(planets, &star_slot);
        std::vector<int> draws(3000);
        for (int& r : draws)
            r = next_random() % 4;

        Orrery orrery(width, c.height, seed, planets);
        orrery.init_events();
        int size = c.start, smallest = size, largest = size;
        for (int t = 0; t < 3000; ++t) {
            const int r = draws[t];
            const int before = size;
            if (r == 0 && size < c.height / 32)
                ++size;
            else if (r == 1 && size > 2)
                --size;
            const std::vector<Event> tick = orrery.tick();
            ASSERT_GE(tick.size(), 4u);
            ASSERT_EQ(tick[1], circle(width, c.height, before)) << "tick " << t << ": erased at its old size";
            ASSERT_EQ(tick[3], circle(width, c.height, size)) << "tick " << t;
            smallest = std::min(smallest, size);
            largest = std::max(largest, size);
        }
        EXPECT_EQ(smallest, c.smallest);
        EXPECT_EQ(largest, c.largest);
    }
}

TEST(Grav, PlanetCountFollowsTheBatchcountAsAnEightBitCount)
{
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
            seed_random(seed);
            next_random();
            const int planets = c.planets >= 0 ? c.planets : next_random() % 12 + 1;
            Orrery orrery(200, 150, seed, c.batchcount);
            orrery.init_events();
            for (int t = 0; t < 3; ++t)
                EXPECT_EQ(planet_marks(orrery.tick()).size(), static_cast<size_t>(planets));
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
        Orrery orrery(c.width, c.height, 99, 12);
        orrery.init_events();
        std::vector<PlanetMarks> before;
        bool on_far_edge = false;
        for (int t = 0; t < 600; ++t) {
            const std::vector<PlanetMarks> now = planet_marks(orrery.tick());
            ASSERT_EQ(now.size(), 12u);
            for (size_t i = 0; i < now.size(); ++i) {
                ASSERT_LE(now[i].shown.size(), 1u);
                if (t > 0) {
                    ASSERT_EQ(now[i].erased, before[i].shown) << "tick " << t << " planet " << i;
                }
                for (const Event& e : now[i].shown) {
                    // The edges count as inside, so a centre on x = width or y = height is shown.
                    ASSERT_GE(e.x, 0) << e;
                    ASSERT_GE(e.y, 0) << e;
                    ASSERT_LE(e.x, c.width) << e;
                    ASSERT_LE(e.y, c.height) << e;
                    on_far_edge = on_far_edge || e.x == c.width || e.y == c.height;
                }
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
    Orrery orrery(200, 150, 5, 4);
    orrery.init_events();
    EXPECT_FALSE(orrery.tick().empty());
    orrery.release();
    EXPECT_TRUE(orrery.tick().empty());
    orrery.init();
    EXPECT_FALSE(orrery.init_events().empty());
    EXPECT_EQ(planet_marks(orrery.tick()).size(), 4u);
}

} // namespace

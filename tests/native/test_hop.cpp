// Hop: the draws of a start, the first iterate of every map (the branch each
// takes at x = 0), the jong shift, two whole frames of every map's orbit, the
// frame's colour and point count, the restart after cycles + 1 frames, and
// tiny windows.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "modes/mode.h"
#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

namespace {

using namespace marks;

constexpr int kPoints = 1000;  // the catalogue's batchcount
constexpr double kPi = 3.141592653589793;
constexpr double kOneThirtieth = 0.03333333333333333;
constexpr double kOneSeventieth = 0.014285714285714285;

enum { kSqrt, kEjk1, kEjk2, kEjk4, kEjk5, kRr, kJong, kSine, kEjk3, kEjk6 };

// What a start at calendar second `seed` draws, in drawing order: the driver's
// pick, then the map, the range, the map's parameters, the colour slot and the shift.
struct HopStart {
    int map;
    double a, b, c, d;
    int colour;
    int inc;  // before the first frame adds one
};

HopStart hop_start(int seed, int width, int height)
{
    replay_start("hop", seed);
    HopStart s{};
    auto u = [] { return random_fraction(); };
    auto sgn = [] { return 2.0 * random_fraction() - 1.0; };
    auto odd = [] { return (next_random() & 1) != 0; };
    s.map = next_random() % 10;
    const double cx = width / 2, cy = height / 2;
    const double range = std::sqrt(cy * cy + cx * cx) / (1.0 + u());
    switch (s.map) {
    case kSqrt: s.a = sgn() * range * 0.05; s.b = sgn() * range * 0.05; s.c = odd() ? sgn() * range * 0.05 : 0.0; break;
    case kEjk1: s.a = sgn() * range * kOneThirtieth; s.c = sgn() * range * 0.025; s.b = u() * 0.4; break;
    case kEjk2:
        s.a = sgn() * range * kOneThirtieth;
        s.b = std::pow(10.0, 6.0 + 24.0 * u());
        if (odd()) s.b = -s.b;
        s.c = std::pow(10.0, 9.0 * u());
        if (odd()) s.c = -s.c;
        break;
    case kEjk4: s.a = sgn() * range * 0.5; s.c = sgn() * range * 0.005; s.b = 1 + 9 * u(); break;
    case kEjk5: s.a = sgn() * range * 0.5; s.c = sgn() * range * 0.005; s.b = 0.1 + 0.3 * u(); break;
    case kRr:
        s.a = sgn() * range * 0.025;
        s.b = sgn() * range * 0.005;
        s.c = sgn() * range * 0.05;
        s.d = u() * 0.9;
        break;
    case kJong: s.a = sgn() * kPi; s.b = sgn() * kPi; s.c = sgn() * kPi; s.d = sgn() * kPi; break;
    case kSine: s.a = kPi + 0.7 * sgn(); break;
    case kEjk3:
        s.a = sgn() * range * kOneThirtieth;
        s.c = sgn() * range * kOneSeventieth;
        s.b = 0.5 + 0.35 * u();
        break;
    case kEjk6: s.a = sgn() * range * kOneThirtieth; s.b = u() + 0.5; break;
    }
    s.colour = next_random() % 64;
    s.inc = static_cast<int>(u() * 200) - 100;
    return s;
}

// The first seed from 1 on whose start picks `map` and satisfies `also`.
int seed_for(int map, int width, int height, const std::function<bool(const HopStart&)>& also = nullptr)
{
    for (int seed = 1; seed < 10000000; ++seed) {
        const HopStart s = hop_start(seed, width, height);
        if (s.map == map && (!also || also(s)))
            return seed;
    }
    ADD_FAILURE() << "no seed picks map " << map;
    return 1;
}

// A frame as the mode draws it: its points and nothing else, all in the
// frame's ramp slot, which is the foreground it leaves selected.
::testing::AssertionResult is_frame(const ModeRun& run, int slot)
{
    const std::vector<Mark>& drawn = run.drawn();
    if (drawn.size() != static_cast<size_t>(kPoints) || points(drawn).size() != drawn.size())
        return ::testing::AssertionFailure() << drawn.size() << " marks, " << points(drawn).size() << " points";
    if (colour_changes(drawn) != std::vector<COLORREF>{table_colour(slot)} || run.pen() != thin_pen(slot))
        return ::testing::AssertionFailure() << "not all in ramp slot " << slot << ": first in "
                                             << colour_text(drawn[0].colour) << ", " << run.pen();
    return ::testing::AssertionSuccess();
}

// The first iterate starts from (0, 0), so x = 0 and t = inc: each map's
// x' at the boundary of its sign test, and y' = a.
struct FirstPointCase {
    const char* name;
    int map;
    std::function<bool(const HopStart&)> also;
    std::function<double(const HopStart&, double t)> first_x;
};

TEST(Hop, FirstIterateOfEveryMapTakesTheBranchForXZero)
{
    const FirstPointCase cases[] = {
        {"sqrt, c drawn", kSqrt, [](const HopStart& s) { return s.c != 0; },
         [](const HopStart& s, double t) { return -std::sqrt(std::fabs(s.b * t - s.c)); }},  // minus branch
        {"sqrt, c zero", kSqrt, [](const HopStart& s) { return s.c == 0; },
         [](const HopStart& s, double t) { return -std::sqrt(std::fabs(s.b * t)); }},
        {"ejk1", kEjk1, nullptr, [](const HopStart& s, double t) { return s.b * t - s.c; }},  // plus branch
        {"ejk2", kEjk2, nullptr, [](const HopStart& s, double t) { return std::log(std::fabs(s.b * t - s.c)); }},
        {"ejk3", kEjk3, nullptr, [](const HopStart& s, double t) { return std::sin(s.b * t) + s.c; }},
        {"ejk4", kEjk4, nullptr, [](const HopStart& s, double t) { return std::sqrt(std::fabs(s.b * t - s.c)); }},
        {"ejk5", kEjk5, nullptr, [](const HopStart& s, double t) { return s.b * t - s.c; }},
        {"ejk6", kEjk6, nullptr,
         [](const HopStart& s, double t) { return -std::asin(s.b * t - std::trunc(s.b * t)); }},
        {"rr", kRr, nullptr,
         [](const HopStart& s, double t) { return -std::pow(std::fabs(s.b * t - s.c), s.d); }},  // minus branch
        {"sine", kSine, nullptr, [](const HopStart&, double t) { return -std::sin(t); }},
    };
    for (const FirstPointCase& c : cases) {
        const int seed = seed_for(c.map, 640, 480, c.also);
        const HopStart s = hop_start(seed, 640, 480);
        ModeRun run("hop", 640, 480, seed);
        const std::vector<Mark> drawn = points(run.tick());
        const double x1 = c.first_x(s, s.inc + 1);
        const double y1 = s.a;
        ASSERT_EQ(drawn.size(), static_cast<size_t>(kPoints)) << c.name;
        EXPECT_EQ(drawn[0], point(320 + static_cast<int>(x1 + y1), 240 - static_cast<int>(x1 - y1), s.colour))
            << c.name << " seed " << seed;
    }
}

TEST(Hop, JongShiftIsFourIncOverCentreXInIntegerSteps)
{
    // From (0, 0): x' = -cos(b k) and y' = -1, so the pixel is
    // (cx + 0.25 cx (x' - 1), cy - 0.25 cy (x' + 1)), truncated.
    struct Case {
        const char* name;
        int width, height;
        std::function<bool(const HopStart&)> also;
        int k;  // expected shift, from inc after the frame's increment
    } cases[] = {
        {"800x600, inc below 100: k 0", 800, 600, [](const HopStart& s) { return s.inc + 1 < 100; }, 0},
        {"800x600, inc reaches 100: k 1", 800, 600, [](const HopStart& s) { return s.inc + 1 == 100; }, 1},
        {"200x200, inc -30: k -1, truncated toward zero", 200, 200,
         [](const HopStart& s) { return s.inc + 1 == -30; }, -1},
        {"200x200, inc -99: k -3", 200, 200, [](const HopStart& s) { return s.inc + 1 == -99; }, -3},
        {"1x1, no centre: k 0", 1, 1, nullptr, 0},
    };
    for (const Case& c : cases) {
        const int seed = seed_for(kJong, c.width, c.height, c.also);
        const HopStart s = hop_start(seed, c.width, c.height);
        ModeRun run("hop", c.width, c.height, seed);
        const std::vector<Mark> drawn = points(run.tick());
        const int cx = c.width / 2, cy = c.height / 2;
        const double x1 = -std::cos(s.b * c.k), y1 = -1.0;
        ASSERT_FALSE(drawn.empty()) << c.name;
        EXPECT_EQ(drawn[0], point(cx + static_cast<int>(0.25 * cx * (x1 + y1)),
                                  cy - static_cast<int>(0.25 * cy * (x1 - y1)), s.colour))
            << c.name << " seed " << seed;
    }
    // With k 0 the first jong point does not depend on the parameters at all.
    const int seed = seed_for(kJong, 800, 600, [](const HopStart& s) { return s.inc + 1 < 100; });
    ModeRun run("hop", 800, 600, seed);
    const std::vector<Mark> drawn = points(run.tick());
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0][0], 200);
    EXPECT_EQ(drawn[0][1], 300);
}

// x' of every map but jong, from the old point and t = x + inc (y' = a - x).
using NewX = double (*)(const HopStart& s, double x, double y, double t);

struct MapCase {
    const char* name;
    int map;
    bool (*also)(const HopStart&);  // a condition on the start, or none
    NewX new_x;                     // none for jong, which has its own rule
};

const MapCase kMaps[] = {
    {"sqrt", kSqrt, [](const HopStart& s) { return s.c != 0; },
     [](const HopStart& s, double x, double y, double t) {
         return x < 0 ? y + std::sqrt(std::fabs(s.b * t - s.c)) : y - std::sqrt(std::fabs(s.b * t - s.c));
     }},
    {"ejk1", kEjk1, nullptr,
     [](const HopStart& s, double x, double y, double t) { return x > 0 ? y - (s.b * t - s.c) : y + (s.b * t - s.c); }},
    {"ejk2", kEjk2, nullptr,
     [](const HopStart& s, double x, double y, double t) {
         return x < 0 ? y - std::log(std::fabs(s.b * t - s.c)) : y + std::log(std::fabs(s.b * t - s.c));
     }},
    {"ejk3", kEjk3, nullptr,
     [](const HopStart& s, double x, double y, double t) {
         return x > 0 ? y - (std::sin(s.b * t) - s.c) : y - (-std::sin(s.b * t) - s.c);
     }},
    {"ejk4", kEjk4, nullptr,
     [](const HopStart& s, double x, double y, double t) {
         return x > 0 ? y - (std::sin(s.b * t) - s.c) : y + std::sqrt(std::fabs(s.b * t - s.c));
     }},
    {"ejk5", kEjk5, nullptr,
     [](const HopStart& s, double x, double y, double t) {
         return x > 0 ? y - (std::sin(s.b * t) - s.c) : y + (s.b * t - s.c);
     }},
    {"ejk6", kEjk6, nullptr,
     [](const HopStart& s, double, double y, double t) {
         const double p = s.b * t;
         return y - std::asin(p - std::trunc(p));
     }},
    {"rr", kRr, nullptr,
     [](const HopStart& s, double x, double y, double t) {
         return x >= 0 ? y - std::pow(std::fabs(s.b * t - s.c), s.d) : y + std::pow(std::fabs(s.b * t - s.c), s.d);
     }},
    {"sine", kSine, nullptr, [](const HopStart&, double, double y, double t) { return y - std::sin(t); }},
    // A start whose shift k = 4 inc / 320 steps between the two frames.
    {"jong", kJong, [](const HopStart& s) { return 4 * (s.inc + 1) / 320 != 4 * (s.inc + 2) / 320; }, nullptr},
};

// centre + sign x offset, the offset truncated; false when the offset is not
// finite or the coordinate leaves 32 bits, where all that is asked is a point
// outside the window.
bool pixel_coordinate(int centre, int sign, double offset, long long* coordinate)
{
    const double truncated = std::trunc(offset);
    if (!(std::fabs(truncated) < 2147483648.0))
        return false;
    *coordinate = centre + sign * static_cast<long long>(truncated);
    return *coordinate >= INT32_MIN && *coordinate <= INT32_MAX;
}

TEST(Hop, EveryMapsOrbitIsReplayedPointByPointOverTwoFrames)
{
    // Each frame shifts x by its own inc (one more than the last frame's) for
    // all its points; each point comes from the old x and y.
    const int width = 640, height = 480, cx = width / 2, cy = height / 2;
    for (const MapCase& m : kMaps) {
        const int seed = seed_for(m.map, width, height, m.also);
        const HopStart s = hop_start(seed, width, height);
        SCOPED_TRACE(std::string(m.name) + " seed " + std::to_string(seed));
        ModeRun run("hop", width, height, seed);
        std::vector<Mark> drawn = points(run.tick());
        const std::vector<Mark> second = points(run.tick());
        drawn.insert(drawn.end(), second.begin(), second.end());
        ASSERT_EQ(drawn.size(), static_cast<size_t>(2 * kPoints));

        double x = 0, y = 0;
        for (int i = 0; i < 2 * kPoints; ++i) {
            const int inc = s.inc + 1 + i / kPoints;
            double new_x, new_y;
            long long px = 0, py = 0;
            bool representable;
            if (m.new_x) {
                new_x = m.new_x(s, x, y, x + inc);
                new_y = s.a - x;
                representable = pixel_coordinate(cx, 1, new_x + new_y, &px) &&
                                pixel_coordinate(cy, -1, new_x - new_y, &py);
            } else {
                const int k = cx > 0 ? 4 * inc / cx : 0;
                new_y = std::sin(s.c * x) - std::cos(s.d * y);
                new_x = std::sin(s.a * y) - std::cos(s.b * (x + k));
                representable = pixel_coordinate(cx, 1, 0.25 * cx * (new_x + new_y), &px) &&
                                pixel_coordinate(cy, -1, 0.25 * cy * (new_x - new_y), &py);
            }
            x = new_x;
            y = new_y;
            const int slot = (s.colour + i / kPoints) % 64;
            const Mark& got = drawn[static_cast<size_t>(i)];
            if (representable) {
                ASSERT_EQ(got, point(static_cast<int>(px), static_cast<int>(py), slot)) << "point " << i;
            } else {
                ASSERT_EQ(got.colour, table_colour(slot)) << "point " << i;
                ASSERT_TRUE(got[0] < 0 || got[0] >= width || got[1] < 0 || got[1] >= height)
                    << "point " << i << " has no pixel but was drawn at " << got;
            }
        }
    }
}

TEST(Hop, InitClearsInWhiteAndEachFrameTakesTheNextRampSlot)
{
    const int seed = seed_for(kEjk1, 640, 480, [](const HopStart& s) { return s.colour > 40; });
    const HopStart s = hop_start(seed, 640, 480);
    ModeRun run("hop", 640, 480, seed);
    // The start: clear, then white - which no frame uses.
    EXPECT_TRUE(same_marks(run.drawn(), {clear(640, 480)}));
    EXPECT_EQ(run.pen(), (Pen{0, 0, RGB(255, 255, 255)}));

    for (int frame = 0; frame < 70; ++frame) {
        run.tick();
        ASSERT_TRUE(is_frame(run, (s.colour + frame) % 64)) << "frame " << frame;  // wraps 63 -> 0
    }
}

TEST(Hop, APictureLastsCyclesPlusOneFramesThenRestartsCleared)
{
    const int seed = seed_for(kJong, 640, 480);
    const HopStart s = hop_start(seed, 640, 480);
    ModeRun run("hop", 640, 480, seed);
    for (int frame = 1; frame <= 2500; ++frame) {
        run.tick();
        ASSERT_TRUE(is_frame(run, (s.colour + frame - 1) % 64)) << "frame " << frame;
    }
    // Frame 2501: its points, then the new picture's clear and white.
    const std::vector<Mark> drawn = run.tick();
    ASSERT_EQ(drawn.size(), static_cast<size_t>(kPoints) + 1);
    EXPECT_EQ(points(drawn).size(), static_cast<size_t>(kPoints));
    EXPECT_EQ(colour_changes(points(drawn)), std::vector<COLORREF>{table_colour((s.colour + 2500) % 64)});
    EXPECT_EQ(drawn.back(), clear(640, 480));
    EXPECT_EQ(run.pen(), (Pen{0, 0, RGB(255, 255, 255)}));

    // The new picture starts from (0, 0) again in its own random colour.
    const std::vector<Mark> next = run.tick();
    EXPECT_EQ(points(next).size(), static_cast<size_t>(kPoints));
    EXPECT_EQ(next.size(), static_cast<size_t>(kPoints));
    EXPECT_EQ(colour_changes(next).size(), 1u);
}

TEST(Hop, RefreshClearsAndTheOrbitGoesOn)
{
    const int seed = seed_for(kSine, 640, 480);
    std::vector<Mark> without_refresh;
    {
        ModeRun plain("hop", 640, 480, seed);
        for (const std::vector<Mark>& frame : plain.tick_marks(2))
            without_refresh.insert(without_refresh.end(), frame.begin(), frame.end());
    }

    ModeRun refreshed("hop", 640, 480, seed);
    EXPECT_TRUE(same_marks(refreshed.drawn(), {clear(640, 480)}));  // the start's clear
    std::vector<Mark> with_refresh = refreshed.tick();
    EXPECT_TRUE(same_marks(refreshed.refresh(), {clear(640, 480)}));
    const std::vector<Mark> after = refreshed.tick();
    with_refresh.insert(with_refresh.end(), after.begin(), after.end());
    EXPECT_TRUE(same_marks(with_refresh, without_refresh));
}

TEST(Hop, EveryMapKeepsPlottingInTinyWindows)
{
    // Zero and one pixel half-sizes: a zero range, jong without a centre, points off the window.
    for (int map = 0; map < 10; ++map) {
        for (int side : {1, 2, 3}) {
            const int seed = seed_for(map, side, side);
            const HopStart s = hop_start(seed, side, side);
            ModeRun run("hop", side, side, seed);
            for (int frame = 0; frame < 50; ++frame) {
                run.tick();
                ASSERT_TRUE(is_frame(run, (s.colour + frame) % 64)) << "map " << map << " side " << side;
            }
        }
    }
}

} // namespace

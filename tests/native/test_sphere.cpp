// Sphere: the draws that start a sphere, the sweep of one slice per tick from
// edge to edge with the stipple its random numbers give, the stipple's
// brightness towards the centre and the light, refresh, and tiny windows, read
// from the drawing calls.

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

struct Point {
    int x, y;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

std::ostream& operator<<(std::ostream& os, const Point& p) { return os << p.x << "," << p.y; }

// What one tick drew: the slice blacked out, then its stipple in one colour.
struct Slice {
    int x1, y1, x2, y2;  // the black line
    COLORREF colour;     // the stipple's foreground
    std::vector<Point> points;
};

// Reads one tick's marks and the foreground it left selected; a tick of this
// mode is exactly a line in the one-pixel black pen, then points in the colour.
Slice slice_of(const std::vector<Mark>& drawn, const Pen& pen_after)
{
    Slice s{0, 0, 0, 0, pen_after.colour, {}};
    EXPECT_EQ(lines(drawn).size(), 1u);
    EXPECT_EQ(pen_after, (Pen{0, 0, pen_after.colour})) << "the stipple's foreground is a one-pixel pen";
    if (drawn.empty())
        return s;
    EXPECT_EQ(drawn[0].kind, Kind::Line) << "the slice is blacked out first";
    EXPECT_EQ(drawn[0].pen, (Pen{0, 0, RGB(0, 0, 0)})) << "the slice is blacked out first";
    s.x1 = drawn[0][0];
    s.y1 = drawn[0][1];
    s.x2 = drawn[0][2];
    s.y2 = drawn[0][3];
    for (size_t i = 1; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].kind, Kind::Point) << "points come after the line";
        EXPECT_EQ(drawn[i].colour, pen_after.colour) << "points come after the colour";
        s.points.push_back({drawn[i][0], drawn[i][1]});
    }
    return s;
}

std::vector<Slice> run_sphere(int width, int height, int ticks, int seed)
{
    ModeRun run("sphere", width, height, seed);
    EXPECT_FALSE(run.drawn().empty());
    if (!run.drawn().empty()) {
        EXPECT_EQ(run.drawn().back(), clear(width, height)) << "init clears the window";
    }
    std::vector<Slice> slices;
    for (int t = 0; t < ticks; ++t) {
        run.tick();
        slices.push_back(slice_of(run.drawn(), run.pen()));
    }
    return slices;
}

int sign_of_draw() { return (next_random() & 1) ? 1 : -1; }

struct Sphere {
    int radius, dir_x, dir_y, centre_x, centre_y, colour;
};

// The sphere the next draws of the generator start in a width x height window.
Sphere sphere_from_generator(int width, int height)
{
    Sphere s{};
    const int m = std::min(width / 2, height / 2);
    const int r = next_random();
    s.radius = m - 1 > 0 ? 1 + r % (m - 1) : 1;
    if (next_random() & 1)
        s.dir_x = sign_of_draw();
    else
        s.dir_y = sign_of_draw();
    s.centre_x = next_random() % width;
    s.centre_y = next_random() % height;
    s.colour = next_random() % 64;
    return s;
}

// A saver started at `seed` (after its mode pick): the light, then the first sphere.
struct Start {
    int light_x, light_y;
    Sphere sphere;
};

Start start_of(int seed, int width, int height)
{
    replay_start("sphere", seed);
    Start s{};
    s.light_x = sign_of_draw();
    s.light_y = sign_of_draw();
    s.sphere = sphere_from_generator(width, height);
    return s;
}

// The slice positions of a sweep along one axis: from the side the direction
// points away from (or the window's edge) to one short of the far side (or the edge).
std::vector<int> sweep_positions(int dir, int centre, int radius, int limit)
{
    std::vector<int> positions;
    if (dir == 1)
        for (int p = std::max(centre - radius, 0); p <= std::min(centre + radius - 1, limit - 1); ++p)
            positions.push_back(p);
    else
        for (int p = std::min(centre + radius, limit - 1); p >= std::max(centre - radius + 1, 0); --p)
            positions.push_back(p);
    return positions;
}

// The black line a slice at `position` draws: from the sphere's circle, cut at
// the window's low edge and one pixel beyond its high edge.
Slice expected_line(const Sphere& s, int position, int width, int height)
{
    const bool column = s.dir_x != 0;
    const int along = position - (column ? s.centre_x : s.centre_y);
    const int h = static_cast<int>(std::sqrt(static_cast<double>(s.radius * s.radius - along * along)));
    const int centre = column ? s.centre_y : s.centre_x;
    const int limit = column ? height : width;
    const int low = centre - h < 0 ? -centre : -h;
    const int high = centre + h >= limit ? limit - centre : h;
    if (column)
        return {position, centre + low, position, centre + high, 0, {}};
    return {centre + low, position, centre + high, position, 0, {}};
}

// The stipple of a slice along its black line, one random number a pixel in
// order along it: a pixel at (x, y) from the centre is drawn when the number
// is at most 80 z + 48 light_x x - 36 light_y y, z the sphere's depth there.
std::vector<Point> stipple_from_generator(const Sphere& s, int light_x, int light_y, const Slice& line)
{
    const bool column = s.dir_x != 0;
    const int from = column ? line.y1 - s.centre_y : line.x1 - s.centre_x;
    const int to = column ? line.y2 - s.centre_y : line.x2 - s.centre_x;
    std::vector<Point> points;
    for (int v = from; v <= to; ++v) {
        const int x = column ? line.x1 - s.centre_x : v;
        const int y = column ? v : line.y1 - s.centre_y;
        const int t = next_random() % (100 * s.radius);
        const int z = static_cast<int>(std::sqrt(static_cast<double>(s.radius * s.radius - x * x - y * y)));
        if (t <= 80 * z + 48 * light_x * x - 36 * light_y * y)
            points.push_back({s.centre_x + x, s.centre_y + y});
    }
    return points;
}

bool same_line(const Slice& a, const Slice& b) { return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2; }

std::string describe(const Slice& s)
{
    return std::to_string(s.x1) + "," + std::to_string(s.y1) + " to " + std::to_string(s.x2) + "," +
           std::to_string(s.y2);
}

TEST(Sphere, FirstSweepRunsFromEdgeToEdgeInEveryDirectionWithTheGeneratorsStipple)
{
    const int w = 152, h = 112;
    // Seeds found for each direction, with the sweep's start inside and beyond the window.
    bool seen[4][2] = {};
    int seeds_checked = 0;
    for (int k = 1; k <= 3000 && seeds_checked < 8; ++k) {
        const int seed = k * 7919;
        const Start start = start_of(seed, w, h);
        const Sphere& s = start.sphere;
        const bool column = s.dir_x != 0;
        const int dir = column ? s.dir_x : s.dir_y;
        const int centre = column ? s.centre_x : s.centre_y;
        const int limit = column ? w : h;
        const bool start_outside = dir == 1 ? centre - s.radius < 0 : centre + s.radius >= limit;
        bool& kind = seen[(column ? 0 : 2) + (dir == 1 ? 0 : 1)][start_outside];
        if (kind)
            continue;
        kind = true;
        ++seeds_checked;
        SCOPED_TRACE("seed " + std::to_string(seed));

        const std::vector<int> positions = sweep_positions(dir, centre, s.radius, limit);
        // The generator stands where the sweep's stipple begins.
        std::vector<std::vector<Point>> stipples;
        for (int position : positions)
            stipples.push_back(
                stipple_from_generator(s, start.light_x, start.light_y, expected_line(s, position, w, h)));
        const std::vector<Slice> slices = run_sphere(w, h, static_cast<int>(positions.size()) + 1, seed);
        for (size_t i = 0; i < positions.size(); ++i) {
            const Slice want = expected_line(s, positions[i], w, h);
            const Slice& got = slices[i];
            ASSERT_TRUE(same_line(got, want)) << "slice " << i << ": " << describe(got) << " instead of " << describe(want);
            EXPECT_EQ(got.colour, table_colour(s.colour));
            ASSERT_EQ(got.points, stipples[i]) << "slice " << i;
            ASSERT_LE(got.points.size(), static_cast<size_t>(std::abs(want.x2 - want.x1) + std::abs(want.y2 - want.y1) + 1));
            for (size_t j = 0; j < got.points.size(); ++j) {
                const Point& p = got.points[j];
                const int dx = p.x - s.centre_x, dy = p.y - s.centre_y;
                EXPECT_LE(dx * dx + dy * dy, s.radius * s.radius) << "point inside the sphere";
                EXPECT_EQ(column ? p.x : p.y, positions[i]) << "point on the slice";
                if (j > 0) {
                    EXPECT_GT(column ? p.y : p.x, column ? got.points[j - 1].y : got.points[j - 1].x);
                }
            }
        }
        // At its start beyond the window's edge the slice is a full chord; else a single pixel.
        EXPECT_EQ(same_line(slices[0], {slices[0].x1, slices[0].y1, slices[0].x1, slices[0].y1, 0, {}}),
                  !start_outside);
        if (!start_outside) {
            EXPECT_LE(slices[0].points.size(), 1u);
        }
        // The tick after the last slice starts another sphere: no slice beyond the edge or the far side.
        const Slice& next = slices[positions.size()];
        EXPECT_FALSE(same_line(next, expected_line(s, positions.back() + dir, w, h))) << describe(next);
    }
    EXPECT_EQ(seeds_checked, 8) << "every direction, with the start inside and beyond the window";
}

TEST(Sphere, StippleIsDensestAtTheCentreAndTowardsTheLight)
{
    const int w = 640, h = 480;
    bool seen[2][2] = {};
    int lights_checked = 0;
    for (int k = 1; k <= 5000 && lights_checked < 4; ++k) {
        const int seed = k * 104729;
        const Start start = start_of(seed, w, h);
        const Sphere& s = start.sphere;
        const bool inside = s.radius >= 100 && s.centre_x - s.radius >= 0 && s.centre_x + s.radius < w &&
                            s.centre_y - s.radius >= 0 && s.centre_y + s.radius < h;
        bool& kind = seen[start.light_x > 0][start.light_y > 0];
        if (!inside || kind)
            continue;
        kind = true;
        ++lights_checked;
        SCOPED_TRACE("seed " + std::to_string(seed) + " light " + std::to_string(start.light_x) + "," +
                     std::to_string(start.light_y));

        long towards_x = 0, away_x = 0, towards_y = 0, away_y = 0, centre_points = 0, rim_points = 0;
        for (const Slice& slice : run_sphere(w, h, 2 * s.radius, seed)) {
            for (const Point& p : slice.points) {
                const int x = p.x - s.centre_x, y = p.y - s.centre_y;
                if (x * start.light_x > 0)
                    ++towards_x;
                else if (x * start.light_x < 0)
                    ++away_x;
                // Screen y grows downward: light_y +1 lights the upper half.
                if (y * start.light_y < 0)
                    ++towards_y;
                else if (y * start.light_y > 0)
                    ++away_y;
                const double d = std::sqrt(static_cast<double>(x * x + y * y)) / s.radius;
                centre_points += d <= 0.25;
                rim_points += d >= 0.9;
            }
        }
        long centre_pixels = 0, rim_pixels = 0;
        for (int y = -s.radius; y <= s.radius; ++y)
            for (int x = -s.radius; x < s.radius; ++x) {
                const double d = std::sqrt(static_cast<double>(x * x + y * y)) / s.radius;
                centre_pixels += d <= 0.25;
                rim_pixels += d >= 0.9 && d <= 1.0;
            }
        const double centre_density = static_cast<double>(centre_points) / centre_pixels;
        const double rim_density = static_cast<double>(rim_points) / rim_pixels;
        EXPECT_NEAR(centre_density, 0.8, 0.05);
        EXPECT_LT(rim_density, 0.45);
        EXPECT_GT(towards_x, away_x * 5 / 4);
        EXPECT_GT(towards_y, away_y * 5 / 4);
    }
    EXPECT_EQ(lights_checked, 4);
}

TEST(Sphere, TinyWindowsGetSpheresOfRadiusOneWithinOnePixelOfTheWindow)
{
    struct Case {
        int width, height;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {1, 60}, {60, 1}, {2, 100}, {100, 2}, {3, 100}, {7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        size_t most_points = 0;
        for (int seed : {3, 40, 500, 6000}) {
            const Start start = start_of(seed, c.width, c.height);
            const std::vector<Slice> slices = run_sphere(c.width, c.height, 300, seed);
            // The first slice is that of the predicted sphere (the radius draw spent even when empty).
            const bool column = start.sphere.dir_x != 0;
            const int dir = column ? start.sphere.dir_x : start.sphere.dir_y;
            const int first = sweep_positions(dir, column ? start.sphere.centre_x : start.sphere.centre_y,
                                              start.sphere.radius, column ? c.width : c.height)[0];
            EXPECT_TRUE(same_line(slices[0], expected_line(start.sphere, first, c.width, c.height)))
                << "seed " << seed << ": " << describe(slices[0]);
            const int largest_radius = std::max(1, std::min(c.width / 2, c.height / 2) - 1);
            for (const Slice& s : slices) {
                EXPECT_LE(std::abs(s.x2 - s.x1) + std::abs(s.y2 - s.y1), 2 * largest_radius);
                for (const Point& p : s.points) {
                    EXPECT_TRUE(p.x >= 0 && p.x <= c.width && p.y >= 0 && p.y <= c.height) << p.x << "," << p.y;
                }
                most_points = std::max(most_points, s.points.size());
            }
        }
        EXPECT_LE(most_points, static_cast<size_t>(std::max(c.height, 3)));
        if (c.width == 1 && c.height == 1) {
            // A column reaching one row beyond a one-row window: two points
            // (the sanitizer build sees a buffer of one point overflow here).
            EXPECT_EQ(most_points, 2u);
        }
    }
}

TEST(Sphere, NoSliceHoldsMoreThanTheWindowHeightInPoints)
{
    struct Case {
        int width, height, ticks;
    } cases[] = {{152, 112, 2000}, {640, 480, 1500}, {112, 152, 2000}, {1000, 8, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        for (const Slice& s : run_sphere(c.width, c.height, c.ticks, 2718)) {
            ASSERT_LT(s.points.size(), static_cast<size_t>(c.height));
            for (const Point& p : s.points) {
                ASSERT_TRUE(p.x >= 0 && p.x <= c.width && p.y >= 0 && p.y <= c.height) << p.x << "," << p.y;
            }
        }
    }
}

TEST(Sphere, RefreshClearsAndRestartsAColumnSweepButNotARowSweep)
{
    const int w = 152, h = 112;
    bool seen[2] = {};
    for (int k = 1; k <= 3000 && !(seen[0] && seen[1]); ++k) {
        const int seed = k * 7919;
        const Sphere s = start_of(seed, w, h).sphere;
        const bool column = s.dir_x != 0;
        const int dir = column ? s.dir_x : s.dir_y;
        const std::vector<int> positions =
            sweep_positions(dir, column ? s.centre_x : s.centre_y, s.radius, column ? w : h);
        if (positions.size() < 6 || seen[column])
            continue;
        seen[column] = true;
        SCOPED_TRACE("seed " + std::to_string(seed) + (column ? " column" : " row"));

        {
            ModeRun run("sphere", w, h, seed);
            run.ticks(3);
            EXPECT_TRUE(same_marks(run.refresh(), {clear(w, h)}));

            // From here the generator is known again: a new sphere takes its first draws.
            seed_random(seed + 1);
            const Sphere fresh = sphere_from_generator(w, h);
            seed_random(seed + 1);
            run.tick();
            const Slice got = slice_of(run.drawn(), run.pen());
            if (column) {
                const bool fresh_column = fresh.dir_x != 0;
                const int fresh_dir = fresh_column ? fresh.dir_x : fresh.dir_y;
                const int first = sweep_positions(fresh_dir, fresh_column ? fresh.centre_x : fresh.centre_y,
                                                  fresh.radius, fresh_column ? w : h)[0];
                EXPECT_TRUE(same_line(got, expected_line(fresh, first, w, h))) << describe(got);
                EXPECT_EQ(got.colour, table_colour(fresh.colour));
            } else {
                EXPECT_TRUE(same_line(got, expected_line(s, positions[3], w, h))) << describe(got);
                EXPECT_EQ(got.colour, table_colour(s.colour));
            }
        }
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST(Sphere, DrawIsSilentWithoutItsState)
{
    ModeRun run("sphere", 64, 48, 42);
    run.release();
    run.tick();
    EXPECT_TRUE(run.calls().empty());
    run.refresh();
    EXPECT_TRUE(run.calls().empty());
}

} // namespace

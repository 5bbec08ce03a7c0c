// Sphere: shaded spheres at random places with random radii and ramp colours,
// painted one slice per tick. A slice is a one-pixel column or row through the
// sphere that sweeps from one side to the other; it is first blacked out, then
// stippled: each pixel is set when a random number falls below a brightness
// that grows towards the centre and towards the light chosen at init. Spheres
// pile up on the window, newer ones over older ones.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

// Brightness of a stipple pixel, against a random number in 0..100 x radius - 1.
constexpr int32_t kRandomSpanPerRadius = 100;
constexpr int32_t kDepthWeight = 80;    // per unit of height above the slice plane
constexpr int32_t kLightWeightX = 48;   // per pixel towards light_x
constexpr int32_t kLightWeightY = 36;   // per pixel towards light_y (screen y grows downward)

// A sphere of the forced radius 1 has slices of up to three pixels, which a
// window less than three pixels high could not hold.
constexpr int32_t kFewestSlicePoints = 3;

struct SphereState {
    int32_t width, height;          // window size at init
    int32_t radius;                 // radius of the current sphere, 1 or more once one is started
    int32_t centre_x, centre_y;     // centre of the current sphere
    int32_t colour;                 // ramp slot of the current sphere
    int32_t offset_x, offset_y;     // slice position relative to the centre, on the sweep axis
    int32_t dir_x, dir_y;           // sweep direction: one is +-1, the other 0; dir_x != 0 sweeps columns
    int32_t light_x, light_y;       // light direction, each +-1
    int32_t half_row, half_column;  // half-length of the last row / column slice before clipping
    XPoint* points;                 // the stipple points of one slice
};

PerScreen<SphereState> spheres;

// +1 for an odd draw, -1 for an even one.
int32_t random_sign() { return (next_random() & 1) ? 1 : -1; }

// Integer part of the square root of a non-negative integer.
int32_t root(int32_t square) { return static_cast<int32_t>(std::sqrt(static_cast<double>(square))); }

bool sphere_swept(const SphereState& s)
{
    return (s.dir_x != 0 && std::abs(s.offset_x) >= s.radius) || (s.dir_y != 0 && std::abs(s.offset_y) >= s.radius);
}

void start_sphere(ModeInfo* mi, SphereState& s)
{
    const int32_t m = std::min(s.width / 2, s.height / 2);
    s.radius = 1 + random_below(m - 1);  // a window under four pixels gives radius 1

    if (next_random() & 1) {
        s.dir_y = 0;
        s.dir_x = random_sign();
    } else {
        s.dir_x = 0;
        s.dir_y = random_sign();
    }
    s.centre_x = random_below(s.width);
    s.centre_y = random_below(s.height);
    // The sweep starts on the side the direction points away from.
    s.offset_x = -(s.radius * s.dir_x);
    s.offset_y = -(s.radius * s.dir_y);
    if (has_colour(mi))
        s.colour = random_below(mode_npixels(mi));
}

// A sweep whose start lies beyond the window's edge starts at that edge.
void start_inside(int32_t dir, int32_t centre, int32_t limit, int32_t& offset)
{
    if (dir == 1 && centre + offset < 0)
        offset = -centre;
    else if (dir == -1 && centre + offset >= limit)
        offset = limit - centre - 1;
}

// One step along the sweep; leaving the window ends the sphere.
void advance(int32_t dir, int32_t centre, int32_t limit, int32_t radius, int32_t& offset)
{
    if (dir == 1) {
        if (centre + ++offset >= limit)
            offset = radius;
    } else if (dir == -1) {
        if (centre + --offset < 0)
            offset = -radius;
    }
}

// The slice's span -h..h across the sweep, cut back where it leaves the window
// on the low side and to one pixel beyond the edge on the high side.
void slice_span(int32_t h, int32_t centre, int32_t limit, int32_t& low, int32_t& high)
{
    low = centre - h < 0 ? -centre : -h;
    high = centre + h >= limit ? limit - centre : h;
}

} // namespace

void init_sphere(ModeInfo* mi)
{
    SphereState* s = spheres.acquire(mi);
    if (!s)
        return;

    std::free(s->points);
    s->width = mi->width;
    s->height = mi->height;
    s->points = static_cast<XPoint*>(
        std::calloc(static_cast<size_t>(std::max(s->height, kFewestSlicePoints)), sizeof(XPoint)));

    XClearWindow(mi->display, mi->window);

    s->dir_x = 1;
    s->offset_x = s->radius;  // the next draw starts a new sphere

    s->light_x = random_sign();
    s->light_y = random_sign();
}

void draw_sphere(ModeInfo* mi)
{
    SphereState* s = spheres.at(mi);
    if (!s || !s->points)
        return;

    if (sphere_swept(*s))
        start_sphere(mi, *s);

    start_inside(s->dir_x, s->centre_x, s->width, s->offset_x);
    start_inside(s->dir_y, s->centre_y, s->height, s->offset_y);

    const bool column = s->dir_x != 0;
    const int32_t r2 = s->radius * s->radius;
    int32_t low, high;
    if (column) {
        s->half_column = root(r2 - s->offset_x * s->offset_x);
        slice_span(s->half_column, s->centre_y, s->height, low, high);
    } else {
        s->half_row = root(r2 - s->offset_y * s->offset_y);
        slice_span(s->half_row, s->centre_x, s->width, low, high);
    }

    XSetForeground(mi->display, mode_gc(mi), mi->black_pixel);
    if (column)
        XDrawLine(mi->display, mi->window, mode_gc(mi), s->centre_x + s->offset_x, s->centre_y + low,
                  s->centre_x + s->offset_x, s->centre_y + high);
    else
        XDrawLine(mi->display, mi->window, mode_gc(mi), s->centre_x + low, s->centre_y + s->offset_y,
                  s->centre_x + high, s->centre_y + s->offset_y);

    XSetForeground(mi->display, mode_gc(mi), mode_pixel(mi, s->colour));

    int count = 0;
    for (int32_t along = low; along <= high; ++along) {
        const int32_t x = column ? s->offset_x : along;
        const int32_t y = column ? along : s->offset_y;
        const int32_t t = random_below(kRandomSpanPerRadius * s->radius);
        const int32_t z = root(r2 - x * x - y * y);
        if (t <= kDepthWeight * z + kLightWeightX * s->light_x * x - kLightWeightY * s->light_y * y)
            s->points[count++] = {s->centre_x + x, s->centre_y + y};
    }
    XDrawPoints(mi->display, mi->window, mode_gc(mi), s->points, count, CoordModeOrigin);

    advance(s->dir_x, s->centre_x, s->width, s->radius, s->offset_x);
    advance(s->dir_y, s->centre_y, s->height, s->radius, s->offset_y);
}

void release_sphere(ModeInfo*)
{
    spheres.release([](SphereState& s) { std::free(s.points); });
}

void refresh_sphere(ModeInfo* mi)
{
    SphereState* s = spheres.at(mi);
    if (!s)
        return;
    XClearWindow(mi->display, mi->window);
    s->offset_x = -s->radius;  // a column sweep starts a new sphere on the next tick
}

// Hop: the orbit of one point under an iterated map of the real plane. Each
// picture picks one of ten maps with random parameters; every frame iterates
// the map `batchcount` times and plots each iterate as a pixel in the next
// colour of the ramp, so the attractor builds up in colour bands. After
// `cycles` + 1 frames the window is cleared and a new map is picked.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr double kOneThirtieth = 0.03333333333333333;
constexpr double kOneSeventieth = 0.014285714285714285;
constexpr int kMapCount = 10;

// The maps, in the order the random pick numbers them.
enum Map : int32_t {
    kSqrt = 0,
    kEjk1 = 1,
    kEjk2 = 2,
    kEjk4 = 3,
    kEjk5 = 4,
    kRr = 5,
    kJong = 6,
    kSine = 7,
    kEjk3 = 8,
    kEjk6 = 9,
};

struct HopState {
    int32_t centre_x, centre_y;  // the pixel of the plane's origin
    double a, b, c, d;           // the map's parameters (each map uses the first two, three or four)
    double x, y;                 // the current point of the orbit
    int32_t inc;                 // shift added to x inside the map; one more every frame
    int32_t colour;              // ramp slot of the next frame
    int32_t map;                 // which map, 0..9
    int32_t count;               // frames drawn since the picture started
    int32_t point_count;         // points per frame, from batchcount
    XPoint* points;              // the frame's points, allocated once and reused
};

PerScreen<HopState> hops;

// A random fraction in [0, 1) and its signed form in [-1, 1); each call is a fresh draw.
double unit() { return random_fraction(); }
double signed_unit() { return 2.0 * random_fraction() - 1.0; }
bool odd_draw() { return (next_random() & 1) != 0; }

// centre + offset (sign +1) or centre - offset (sign -1), the offset truncated
// toward zero. An offset that is not finite, or a sum beyond 32 bits, gives a
// coordinate far outside any window instead of an undefined conversion.
int32_t pixel_coordinate(int32_t centre, int sign, double offset)
{
    const double truncated = std::trunc(offset);
    if (!(std::fabs(truncated) < 2147483648.0))
        return INT32_MIN;
    const int64_t p = centre + sign * static_cast<int64_t>(truncated);
    if (p < INT32_MIN)
        return INT32_MIN;
    if (p > INT32_MAX)
        return INT32_MAX;
    return static_cast<int32_t>(p);
}

void pick_parameters(HopState& h, double range)
{
    switch (h.map) {
    case kSqrt:
        h.a = signed_unit() * range * 0.05;
        h.b = signed_unit() * range * 0.05;
        h.c = odd_draw() ? signed_unit() * range * 0.05 : 0.0;
        break;
    case kEjk1:
        h.a = signed_unit() * range * kOneThirtieth;
        h.c = signed_unit() * range * 0.025;
        h.b = unit() * 0.4;
        break;
    case kEjk2:
        h.a = signed_unit() * range * kOneThirtieth;
        h.b = std::pow(10.0, 6.0 + 24.0 * unit());
        if (odd_draw())
            h.b = -h.b;
        h.c = std::pow(10.0, 9.0 * unit());
        if (odd_draw())
            h.c = -h.c;
        break;
    case kEjk4:
        h.a = signed_unit() * range * 0.5;
        h.c = signed_unit() * range * 0.005;
        h.b = 1.0 + 9.0 * unit();
        break;
    case kEjk5:
        h.a = signed_unit() * range * 0.5;
        h.c = signed_unit() * range * 0.005;
        h.b = 0.1 + 0.3 * unit();
        break;
    case kRr:
        h.a = signed_unit() * range * 0.025;
        h.b = signed_unit() * range * 0.005;
        h.c = signed_unit() * range * 0.05;
        h.d = unit() * 0.9;
        break;
    case kJong:
        h.a = signed_unit() * kPi;
        h.b = signed_unit() * kPi;
        h.c = signed_unit() * kPi;
        h.d = signed_unit() * kPi;
        break;
    case kSine:
        h.a = kPi + 0.7 * signed_unit();
        break;
    case kEjk3:
        h.a = signed_unit() * range * kOneThirtieth;
        h.c = signed_unit() * range * kOneSeventieth;
        h.b = 0.5 + 0.35 * unit();
        break;
    case kEjk6:
        h.a = signed_unit() * range * kOneThirtieth;
        h.b = unit() + 0.5;
        break;
    }
}

// One iteration of every map but jong: the new x from the old x, y and the
// shifted t = x + inc; the new y is always a - x. The sign tests differ per map.
double next_x(const HopState& h, double x, double y, double t)
{
    switch (h.map) {
    case kSqrt:
        return x < 0 ? y + std::sqrt(std::fabs(h.b * t - h.c)) : y - std::sqrt(std::fabs(h.b * t - h.c));
    case kEjk1:
        return x > 0 ? y - (h.b * t - h.c) : y + (h.b * t - h.c);
    case kEjk2:
        return x < 0 ? y - std::log(std::fabs(h.b * t - h.c)) : y + std::log(std::fabs(h.b * t - h.c));
    case kEjk3:
        return x > 0 ? y - (std::sin(h.b * t) - h.c) : y - (-std::sin(h.b * t) - h.c);
    case kEjk4:
        return x > 0 ? y - (std::sin(h.b * t) - h.c) : y + std::sqrt(std::fabs(h.b * t - h.c));
    case kEjk5:
        return x > 0 ? y - (std::sin(h.b * t) - h.c) : y + (h.b * t - h.c);
    case kEjk6: {
        const double p = h.b * t;
        return y - std::asin(p - std::trunc(p));  // arc sine of the signed fractional part
    }
    case kRr:
        return x >= 0 ? y - std::pow(std::fabs(h.b * t - h.c), h.d) : y + std::pow(std::fabs(h.b * t - h.c), h.d);
    case kSine:
    default:
        return y - std::sin(t);
    }
}

void iterate_jong(HopState& h, int32_t count)
{
    // The shift enters only in whole steps of centre_x / 4.
    const double k = h.centre_x > 0 ? static_cast<double>(4 * h.inc / h.centre_x) : 0.0;
    const double scale_x = 0.25 * h.centre_x;
    const double scale_y = 0.25 * h.centre_y;
    for (int32_t i = 0; i < count; ++i) {
        const double x = h.x, y = h.y;
        const double new_x = std::sin(h.a * y) - std::cos(h.b * (x + k));
        const double new_y = std::sin(h.c * x) - std::cos(h.d * y);
        h.x = new_x;
        h.y = new_y;
        // The attractor stays within -2..2: scaled to fill the window.
        h.points[i] = {pixel_coordinate(h.centre_x, 1, scale_x * (new_x + new_y)),
                       pixel_coordinate(h.centre_y, -1, scale_y * (new_x - new_y))};
    }
}

void iterate_map(HopState& h, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const double x = h.x, y = h.y;
        const double new_x = next_x(h, x, y, x + h.inc);
        const double new_y = h.a - x;
        h.x = new_x;
        h.y = new_y;
        h.points[i] = {pixel_coordinate(h.centre_x, 1, new_x + new_y),
                       pixel_coordinate(h.centre_y, -1, new_x - new_y)};
    }
}

} // namespace

void init_hop(ModeInfo* mi)
{
    HopState* h = hops.acquire(mi);
    if (!h)
        return;

    h->centre_x = mi->width / 2;
    h->centre_y = mi->height / 2;
    h->map = random_below(kMapCount);

    // Between half the distance from the centre to a corner and that whole distance.
    const double cx = h->centre_x, cy = h->centre_y;
    const double range = std::sqrt(cy * cy + cx * cx) / (1.0 + unit());
    pick_parameters(*h, range);

    if (has_colour(mi))
        h->colour = random_below(mode_npixels(mi));
    h->x = 0.0;
    h->y = 0.0;
    h->inc = static_cast<int32_t>(unit() * 200.0) - 100;

    // A frame needs at least one point; the catalogue gives 1000.
    h->point_count = mi->batchcount >= 1 ? mi->batchcount : 1;
    if (!h->points)
        h->points = static_cast<XPoint*>(std::calloc(static_cast<size_t>(h->point_count), sizeof(XPoint)));

    XClearWindow(mi->display, mi->window);
    XSetForeground(mi->display, mode_gc(mi), mi->white_pixel);
    h->count = 0;
}

void draw_hop(ModeInfo* mi)
{
    HopState* h = hops.at(mi);
    if (!h || !h->points)
        return;  // no picture was started, or its buffer could not be had: a black window

    h->inc += 1;
    if (has_colour(mi)) {
        XSetForeground(mi->display, mode_gc(mi), mode_pixel(mi, h->colour));
        if (++h->colour >= mode_npixels(mi))
            h->colour = 0;
    }

    if (h->map == kJong)
        iterate_jong(*h, h->point_count);
    else
        iterate_map(*h, h->point_count);
    XDrawPoints(mi->display, mi->window, mode_gc(mi), h->points, h->point_count, CoordModeOrigin);

    if (++h->count > mi->cycles)
        init_hop(mi);
}

void release_hop(ModeInfo*)
{
    hops.release([](HopState& h) { std::free(h.points); });
}

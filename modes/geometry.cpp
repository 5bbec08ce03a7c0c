// Geometry: a handful of points glide across the window, each in a straight
// line towards a random target and then on to the next, and every frame shows
// the complete graph on them, a line between every pair. The previous frame's
// graph is erased in black first; the colour creeps slowly through the ramp.
//
// Positions are in virtual units: the window is 10000 units high and
// virt_width units wide, with virtual y growing upwards.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr float kVirtualHeight = 10000.0f;
constexpr int32_t kVirtualRows = 10000;  // targets are drawn in 0..9999
constexpr int32_t kMinPoints = 2;
constexpr int32_t kSpeedSpread = 15;     // a leg's speed is its base plus 0..14
constexpr int32_t kFirstLegBase = 21;    // the first leg runs at 21..35 units a frame
constexpr int32_t kLaterLegBase = 36;    // every later one at 36..50
constexpr double kArrivalRadius = 50.0;  // a point this close to its target turns
constexpr double kColourStep = 0.005;    // of the ramp per frame: once round in 200 frames

struct GraphPoint {
    float start_x, start_y;    // where the current leg began
    float target_x, target_y;  // where it ends
    float vel_x, vel_y;        // movement per frame
    float x, y;                // current position
    float prev_x, prev_y;      // position in the previous frame
};

struct GeometryState {
    GraphPoint* points;  // npoints points
    float colour;        // position in the colour ramp
    int32_t width, height;
    float virt_width;    // width in virtual units
    float virt_height;   // height in virtual units: always 10000
    int32_t npoints;     // 2 or more
    int32_t capacity;    // points the array holds; a kept array is reused only if it is big enough
};

PerScreen<GeometryState> geometries;

// Window width in virtual units; a window without area has none.
float virtual_width(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(width) / height * 10000.0);
}

// A real value truncated toward zero to a pixel coordinate. Points stay near
// the window, but the value is held well inside the int range all the same so
// that the flip of y cannot overflow.
constexpr double kFarOff = 1073741824.0;  // 2^30 pixels
int32_t to_pixel(double value)
{
    if (!(value > -kFarOff && value < kFarOff))
        return value > 0 ? static_cast<int32_t>(kFarOff) : (value < 0 ? -static_cast<int32_t>(kFarOff) : 0);
    return static_cast<int32_t>(value);
}

int32_t screen_x(const GeometryState& g, float vx)
{
    if (g.virt_width <= 0.0f)
        return 0;
    return to_pixel(g.width * (static_cast<double>(vx) / g.virt_width));
}

int32_t screen_y(const GeometryState& g, float vy)
{
    return g.height - to_pixel(g.height * (static_cast<double>(vy) / g.virt_height));
}

// A new leg from (sx, sy) towards a random target at base + 0..14 units per
// frame; the target is drawn before the speed. A target on the start itself
// gives no direction: the point then stands still for a frame, has arrived,
// and turns towards a new target.
void start_leg(const GeometryState& g, GraphPoint& p, float sx, float sy, int32_t base)
{
    p.start_x = sx;
    p.start_y = sy;
    p.target_x = static_cast<float>(random_below(static_cast<int32_t>(g.virt_width)));
    p.target_y = static_cast<float>(random_below(kVirtualRows));
    const double dx = static_cast<double>(p.target_x) - p.start_x;
    const double dy = static_cast<double>(p.target_y) - p.start_y;
    const double length = std::sqrt(dx * dx + dy * dy);
    const int32_t speed = base + random_below(kSpeedSpread);
    if (length > 0.0) {
        p.vel_x = static_cast<float>(dx / length * speed);
        p.vel_y = static_cast<float>(dy / length * speed);
    } else {
        p.vel_x = 0.0f;
        p.vel_y = 0.0f;
    }
}

bool has_arrived(const GraphPoint& p)
{
    const double dx = static_cast<double>(p.x) - p.target_x;
    const double dy = static_cast<double>(p.y) - p.target_y;
    return std::sqrt(dx * dx + dy * dy) <= kArrivalRadius;
}

// A line between every pair of points, i before j, on the current positions
// or on those of the frame before.
void draw_graph(ModeInfo* mi, const GeometryState& g, bool previous)
{
    for (int32_t i = 0; i < g.npoints - 1; ++i) {
        const GraphPoint& a = g.points[i];
        const int32_t ax = screen_x(g, previous ? a.prev_x : a.x);
        const int32_t ay = screen_y(g, previous ? a.prev_y : a.y);
        for (int32_t j = i + 1; j < g.npoints; ++j) {
            const GraphPoint& b = g.points[j];
            XDrawLine(mi->display, mi->window, mode_gc(mi), ax, ay, screen_x(g, previous ? b.prev_x : b.x),
                      screen_y(g, previous ? b.prev_y : b.y));
        }
    }
}

} // namespace

void init_geometry(ModeInfo* mi)
{
    GeometryState* g = geometries.acquire(mi);
    if (!g)
        return;

    g->width = mi->width;
    g->height = mi->height;
    XClearWindow(mi->display, mi->window);
    g->virt_width = virtual_width(g->width, g->height);
    g->virt_height = kVirtualHeight;

    g->npoints = mi->batchcount;
    if (mi->batchcount < -2) {
        std::free(g->points);
        g->points = nullptr;
        g->capacity = 0;
        g->npoints = kMinPoints + random_below(-1 - mi->batchcount);
    }
    if (g->npoints < kMinPoints)
        g->npoints = kMinPoints;

    if (!hold_buffer(g->points, g->capacity, g->npoints))
        return;  // draw does nothing without points

    const int32_t virtual_columns = static_cast<int32_t>(g->virt_width);
    for (int32_t i = 0; i < g->npoints; ++i) {
        GraphPoint& p = g->points[i];
        p.start_x = static_cast<float>(random_below(virtual_columns));
        p.start_y = static_cast<float>(random_below(kVirtualRows));
        p.x = p.start_x;
        p.y = p.start_y;
        start_leg(*g, p, p.start_x, p.start_y, kFirstLegBase);
    }

    g->colour = static_cast<float>(random_below(mode_npixels(mi)));
}

void draw_geometry(ModeInfo* mi)
{
    GeometryState* g = geometries.at(mi);
    if (!g || !g->points)
        return;

    for (int32_t i = 0; i < g->npoints; ++i) {
        GraphPoint& p = g->points[i];
        p.prev_x = p.x;
        p.prev_y = p.y;
        p.x += p.vel_x;
        p.y += p.vel_y;
    }

    XSetForeground(mi->display, mode_gc(mi), mi->black_pixel);
    draw_graph(mi, *g, true);

    const int32_t npixels = mode_npixels(mi);
    g->colour = static_cast<float>(g->colour + kColourStep * npixels);
    if (g->colour >= npixels)
        g->colour = 0.0f;
    if (has_colour(mi))
        XSetForeground(mi->display, mode_gc(mi), mode_pixel(mi, static_cast<int32_t>(g->colour)));
    else
        XSetForeground(mi->display, mode_gc(mi), mi->white_pixel);
    draw_graph(mi, *g, false);

    for (int32_t i = 0; i < g->npoints; ++i) {
        GraphPoint& p = g->points[i];
        if (has_arrived(p))
            start_leg(*g, p, p.x, p.y, kLaterLegBase);
    }
}

void release_geometry(ModeInfo*)
{
    geometries.release([](GeometryState& g) { std::free(g.points); });
}

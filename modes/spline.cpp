// Spline: a handful of control points bounce around the window like
// particles, and every frame the closed quadratic spline through them is drawn
// in the next colour of the ramp. Nothing is erased, so the curves pile up
// into a ribbon of cycling colours; after `cycles` frames the window is
// cleared and new points are chosen. The curve is cut into short lines by
// integer midpoint subdivision.

#include <cstdint>
#include <cstdlib>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr int kMinPoints = 3;
constexpr int kSpeed = 3;          // velocity bound, pixels per frame
constexpr int kFlatEnough = 5;     // city-block distance below which a half is drawn as one line

struct SplinePoint {
    int32_t x, y;    // position in window pixels
    int32_t dx, dy;  // velocity in pixels per frame
};

struct SplineState {
    int32_t speed;        // the velocity bound
    int32_t erase;        // the erase option: always off, so no curve history is kept
    int32_t width, height;
    int32_t colour;       // ramp slot of the next frame
    int32_t npoints;      // number of control points, 3 or more
    int32_t frames;       // frames drawn since the last init
    SplinePoint* points;  // npoints control points
};

PerScreen<SplineState> splines;

// A velocity component for an axis of the given extent: -4..-1 or 1..2 with
// speed 3; 0 only on an axis one pixel wide, where 0 is the only step that stays inside.
int32_t random_velocity(const SplineState& sp, int32_t extent)
{
    int32_t v = random_below(2 * sp.speed) - sp.speed;
    if (v <= 0 && extent > 1)
        v -= 1;
    return v;
}

// Moves one coordinate, drawing new velocities at a wall until the step stays
// inside 0..extent-1. An empty axis has no inside, so nothing moves on it.
void move_axis(const SplineState& sp, int32_t& position, int32_t& velocity, int32_t extent)
{
    if (extent < 1)
        return;
    while (position + velocity < 0 || position + velocity >= extent)
        velocity = random_velocity(sp, extent);
    position += velocity;
}

struct Point {
    int32_t x, y;
};

Point midpoint(Point a, Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

int32_t city_block(Point a, Point b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

void draw_line(ModeInfo* mi, Point a, Point b) { XDrawLine(mi->display, mi->window, mode_gc(mi), a.x, a.y, b.x, b.y); }

// The quadratic piece from u to w with control point v, halved until each
// half's control point lies close to its chord's midpoint; the halves come out
// in order along the curve.
void draw_piece(ModeInfo* mi, Point u, Point v, Point w)
{
    const Point uv = midpoint(u, v);
    const Point vw = midpoint(v, w);
    const Point m = midpoint(uv, vw);

    if (city_block(uv, midpoint(u, m)) > kFlatEnough)
        draw_piece(mi, u, uv, m);
    else
        draw_line(mi, u, m);

    if (city_block(vw, midpoint(m, w)) > kFlatEnough)
        draw_piece(mi, m, vw, w);
    else
        draw_line(mi, m, w);
}

// The closed spline: each piece runs from the midpoint of one edge of the
// control polygon to the midpoint of the next, with the shared corner as its control point.
void draw_closed_spline(ModeInfo* mi, const SplineState& sp)
{
    const int32_t n = sp.npoints;
    auto at = [&sp](int32_t i) { return Point{sp.points[i].x, sp.points[i].y}; };
    const Point start = midpoint(at(n - 1), at(0));
    Point prev = start;
    for (int32_t i = 0; i < n - 1; ++i) {
        const Point m = midpoint(at(i), at(i + 1));
        draw_piece(mi, prev, at(i), m);
        prev = m;
    }
    draw_piece(mi, prev, at(n - 1), start);
}

} // namespace

void init_spline(ModeInfo* mi)
{
    SplineState* sp = splines.acquire(mi);
    if (!sp)
        return;

    sp->erase = 0;
    sp->width = mi->width;
    sp->height = mi->height;

    const int32_t b = mi->batchcount;
    if (b < -kMinPoints) {
        std::free(sp->points);
        sp->points = nullptr;
        sp->npoints = kMinPoints + random_below(-b - kMinPoints + 1);
    } else if (b < kMinPoints) {
        sp->npoints = kMinPoints;
    } else {
        sp->npoints = b;
    }
    if (!sp->points) {
        sp->points = static_cast<SplinePoint*>(std::malloc(static_cast<size_t>(sp->npoints) * sizeof(SplinePoint)));
        if (!sp->points)
            return;  // draw does nothing without points
    }

    sp->speed = kSpeed;
    sp->frames = 0;

    XClearWindow(mi->display, mi->window);

    for (int32_t i = 0; i < sp->npoints; ++i) {
        SplinePoint& p = sp->points[i];
        p.x = random_below(sp->width);
        p.y = random_below(sp->height);
        p.dx = random_velocity(*sp, sp->width);
        p.dy = random_velocity(*sp, sp->height);
    }

    sp->colour = random_below(mode_npixels(mi));
}

void draw_spline(ModeInfo* mi)
{
    SplineState* sp = splines.at(mi);
    if (!sp || !sp->points)
        return;

    for (int32_t i = 0; i < sp->npoints; ++i) {
        SplinePoint& p = sp->points[i];
        move_axis(*sp, p.x, p.dx, sp->width);
        move_axis(*sp, p.y, p.dy, sp->height);
    }

    set_next_ramp_colour(mi, sp->colour);

    draw_closed_spline(mi, *sp);

    if (++sp->frames > mi->cycles)
        init_spline(mi);
}

void release_spline(ModeInfo*)
{
    splines.release([](SplineState& sp) { std::free(sp.points); });
}

void refresh_spline(ModeInfo* mi)
{
    if (!splines.at(mi))
        return;
    XClearWindow(mi->display, mi->window);
}

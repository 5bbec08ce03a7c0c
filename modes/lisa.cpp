// Lisa: closed Lissajous-like loops whose x and y are products of sines of two
// phase angles running in opposite directions, so each loop turns and twists
// as the frames pass. Each loop drifts and bounces off the window's edges, is
// redrawn every frame in successive ramp colours over its erased previous
// outline, and every 3 x `cycles` frames morphs into the next of ten shapes.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr int kShapeCount = 10;
constexpr int kMaxSpeed = 10;  // velocities are drawn below this

struct LoopShape {
    double x_freqs[2];  // the first x_count are used
    double y_freqs[2];  // the first y_count are used
    int32_t x_count, y_count;
    int32_t shape_index;  // the entry's own position in the table
};

const LoopShape kShapes[kShapeCount] = {
    {{1, 2}, {1, 2}, 2, 2, 0}, {{1, 2}, {1, 1}, 2, 2, 1}, {{1, 3}, {1, 2}, 2, 2, 2}, {{1, 3}, {1, 3}, 2, 2, 3},
    {{2, 4}, {1, 2}, 2, 2, 4}, {{1, 4}, {1, 3}, 2, 2, 5}, {{1, 4}, {1, 4}, 2, 2, 6}, {{1, 5}, {1, 5}, 2, 2, 7},
    {{2, 5}, {2, 5}, 2, 2, 8}, {{1, 0}, {1, 0}, 1, 1, 9},
};

struct LisaLoop {
    int32_t radius;          // amplitude in pixels
    int32_t colour;          // ramp slot of the next segment drawn
    int32_t dx, dy;          // velocity of the centre, pixels per frame
    int32_t nsteps;          // points (and segments) of the closed outline
    int32_t nshapes;         // 1, or 2 while a morph is under way
    int32_t morph_left;      // frames left in the current morph, 0 when none
    double angle_step;       // 2 pi / nsteps
    int32_t centre_x, centre_y;
    XPoint* points;          // the outline drawn last, nsteps points, owned
    const LoopShape* shapes[2];  // the current shape and the morph target
};

struct LisaState {
    LisaLoop* loops;      // nloops loops, owned
    int32_t width, height;
    int32_t nloops;
    int32_t counter;      // during init the loops made so far; then frames since the last morph began
    int32_t morph_after;  // 3 x nsteps - 1: a morph begins when counter exceeds it
};

PerScreen<LisaState> lisas;

// A zeroed outline of `count` points, or null (also for a count below 1).
XPoint* new_outline(int32_t count)
{
    return count > 0 ? static_cast<XPoint*>(std::calloc(static_cast<size_t>(count), sizeof(XPoint))) : nullptr;
}

// Keeps the loop inside the window: the catalogue's negative size, or a loop
// too close to the top left corner for its size, gets 3/8 of the short side.
void apply_radius_rule(const LisaState& s, LisaLoop& l, int32_t size)
{
    if (s.height / 2 > size && s.width / 2 > size)
        l.radius = size;
    if (l.radius < 0 || l.radius > l.centre_x || l.radius > l.centre_y)
        l.radius = 3 * std::min(s.width, s.height) / 8;
}

// The weight of active shape `which` during a morph: the old shape fades out
// as the new one fades in, in whole pixels.
int32_t morph_weight(const LisaLoop& l, int which)
{
    const int64_t share = which == 0 ? l.morph_left : l.nsteps - l.morph_left;
    return static_cast<int32_t>(l.radius * share / l.nsteps);
}

double sine_product(const double* freqs, int32_t count, double angle)
{
    double product = 1.0;
    for (int f = 0; f < count; ++f)
        product *= std::sin(freqs[f] * angle);
    return product;
}

// The outline at phase offset o: x turns with i + o, y with i - o.
void compute_points(const LisaLoop& l, int32_t o, XPoint* out)
{
    const bool morphing = l.nshapes == 2 && l.morph_left > 0;
    for (int32_t i = 0; i < l.nsteps; ++i) {
        const double theta = (i + o) * l.angle_step;
        const double phi = (i - o) * l.angle_step;
        double x = 0.0, y = 0.0;
        for (int s = l.nshapes - 1; s >= 0; --s) {
            const LoopShape& shape = *l.shapes[s];
            const double w = morphing ? morph_weight(l, s) : l.radius;
            x += w * sine_product(shape.x_freqs, shape.x_count, theta);
            y += w * sine_product(shape.y_freqs, shape.y_count, phi);
        }
        if (l.nshapes == 2 && !morphing) {  // a one-point loop never finishes its morph
            x /= 2;
            y /= 2;
        }
        out[i] = {static_cast<int32_t>(std::ceil(l.centre_x + x)), static_cast<int32_t>(std::ceil(l.centre_y + y))};
    }
}

// Each segment gets the next ramp colour.
void set_segment_colour(ModeInfo* mi, LisaLoop& l)
{
    set_next_ramp_colour(mi, l.colour);
}

void draw_segment(ModeInfo* mi, const XPoint* points, int32_t nsteps, int32_t i)
{
    const XPoint& from = points[i - 1];
    const XPoint& to = points[i % nsteps];
    XDrawLine(mi->display, mi->window, mode_gc(mi), from.x, from.y, to.x, to.y);
}

void create_loop(ModeInfo* mi, LisaState& s, LisaLoop& l, int32_t k)
{
    l.colour = 0;
    l.nsteps = mi->cycles == 0 ? 1 : mi->cycles;
    s.morph_after = 3 * l.nsteps - 1;
    l.morph_left = 0;
    l.nshapes = 1;
    l.angle_step = kTwoPi / l.nsteps;

    l.centre_x = s.width / 2;
    l.centre_y = s.height / 2;
    l.radius = mi->size;
    apply_radius_rule(s, l, mi->size);

    l.dx = 1 + random_below(kMaxSpeed);
    l.dy = 1 + random_below(kMaxSpeed);
    l.shapes[0] = &kShapes[k % kShapeCount];

    l.points = new_outline(l.nsteps);
    if (!l.points)
        return;  // the loop stays without an outline and is skipped
    compute_points(l, k % l.nsteps, l.points);

    for (int32_t i = 1; i <= l.nsteps; ++i) {
        set_segment_colour(mi, l);
        draw_segment(mi, l.points, l.nsteps, i);
    }
}

// Bounces a centre coordinate off the window's edges at 0 and `limit`.
void bounce(int32_t& centre, int32_t& velocity, int32_t radius, int32_t limit)
{
    if (centre - radius <= 0) {
        centre = radius;
        velocity = random_below(kMaxSpeed);
    } else if (centre + radius >= limit) {
        centre = limit - radius;
        velocity = -random_below(kMaxSpeed);
    }
}

// One frame of one loop: move, bounce, erase the old outline segment by
// segment while drawing the new one.
void advance_loop(ModeInfo* mi, const LisaState& s, LisaLoop& l)
{
    if (!l.points)
        return;
    XPoint* fresh = new_outline(l.nsteps);
    if (!fresh)
        return;  // this frame leaves the loop as it is
    const int32_t o = s.counter % l.nsteps;

    l.centre_x += l.dx;
    l.centre_y += l.dy;
    apply_radius_rule(s, l, mi->size);
    bounce(l.centre_x, l.dx, l.radius, s.width);
    bounce(l.centre_y, l.dy, l.radius, s.height);

    compute_points(l, o, fresh);

    if (l.morph_left > 0 && --l.morph_left == 0) {
        l.nshapes = 1;
        l.shapes[0] = l.shapes[1];
    }

    for (int32_t i = 1; i <= l.nsteps; ++i) {
        XSetForeground(mi->display, mode_gc(mi), mi->black_pixel);
        draw_segment(mi, l.points, l.nsteps, i);
        set_segment_colour(mi, l);
        draw_segment(mi, fresh, l.nsteps, i);
    }

    std::free(l.points);
    l.points = fresh;
}

void advance_all(ModeInfo* mi, LisaState& s)
{
    for (int32_t k = 0; k < s.nloops; ++k)
        advance_loop(mi, s, s.loops[k]);
}

void start_morph(LisaState& s)
{
    s.counter = 0;
    for (int32_t k = 0; k < s.nloops; ++k) {
        LisaLoop& l = s.loops[k];
        l.nshapes = 2;
        l.shapes[1] = &kShapes[(l.shapes[0]->shape_index + 1) % kShapeCount];
        l.morph_left = l.nsteps - 1;
    }
}

} // namespace

void init_lisa(ModeInfo* mi)
{
    LisaState* s = lisas.acquire(mi);
    if (!s)
        return;

    s->width = mi->width;
    s->height = mi->height;
    s->counter = 0;
    s->nloops = mi->batchcount > 0 ? mi->batchcount : 1;

    if (!s->loops) {
        s->loops = static_cast<LisaLoop*>(std::calloc(static_cast<size_t>(s->nloops), sizeof(LisaLoop)));
        if (!s->loops)
            return;  // draw does nothing without loops
        for (int32_t k = 0; k < s->nloops; ++k) {
            create_loop(mi, *s, s->loops[k], k);
            ++s->counter;
        }
    } else {
        advance_all(mi, *s);
    }

    XClearWindow(mi->display, mi->window);
}

void draw_lisa(ModeInfo* mi)
{
    LisaState* s = lisas.at(mi);
    if (!s || !s->loops)
        return;
    if (++s->counter > s->morph_after)
        start_morph(*s);
    advance_all(mi, *s);
}

void release_lisa(ModeInfo*)
{
    lisas.release([](LisaState& s) {
        if (s.loops)
            for (int32_t k = 0; k < s.nloops; ++k)
                std::free(s.loops[k].points);
        std::free(s.loops);
    });
}

void refresh_lisa(ModeInfo* mi)
{
    LisaState* s = lisas.at(mi);
    if (s && s->loops)
        advance_all(mi, *s);
}

void change_lisa(ModeInfo* mi)
{
    LisaState* s = lisas.at(mi);
    if (s && s->loops)
        start_morph(*s);
}

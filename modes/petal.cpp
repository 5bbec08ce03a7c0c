// Petal: one flower at a time, a filled star polygon whose vertices lie on the
// rose curve r = sin(a theta), visited with a step b around a circle cut into
// `lines` parts. How many distinct vertices the walk meets follows from a
// greatest common divisor, hence the "GCD flowers". The flower is stretched to
// the window, stays for `cycles` ticks and gives way to the next one on a
// cleared window.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr int32_t kMinLines = 5;
// The most divisions a flower has. It also keeps f * a, an int product of two
// values below `lines`, far from overflowing.
constexpr int32_t kMaxLines = 16384;
constexpr int32_t kMinVertices = 5;  // fewer make no flower: the pair is drawn again

struct PetalState {
    int32_t width, height;  // window size at init
    int32_t lines;          // divisions of the circle
    int32_t ticks;          // ticks since the flower was drawn
    int32_t redraw;         // set by refresh: draw the flower again at the next tick
    int32_t vertex_count;   // vertices of the current flower
    XPoint* vertices;       // room for `lines` points
};

PerScreen<PetalState> petals;

// Euclid's algorithm on positive integers.
int32_t gcd(int32_t x, int32_t y)
{
    while (y != 0) {
        const int32_t r = x % y;
        x = y;
        y = r;
    }
    return x;
}

// Distinct vertices the walk with frequency a and step b meets on n divisions.
// With a and b odd and n even the curve retraces itself after half a turn.
int32_t vertex_count_for(int32_t a, int32_t b, int32_t n)
{
    if (a % 2 == 1 && b % 2 == 1 && n % 2 == 0) {
        const int32_t h = n / 2;
        return h / gcd(h, b);
    }
    return n / gcd(n, b);
}

// The number of divisions batchcount asks for. A negative batchcount below -5
// asks for a new random number up to minus its value for each flower; such a
// bound is held at the largest number of divisions, as a positive one is.
int32_t lines_for(int32_t batchcount, bool& random)
{
    random = batchcount < -kMinLines;
    if (batchcount > kMaxLines)
        return kMaxLines;
    if (random) {
        const int32_t bound = batchcount < -kMaxLines ? kMaxLines : -batchcount;
        return kMinLines + random_below(bound - kMinLines + 1);
    }
    if (batchcount < kMinLines)
        return kMinLines;
    return batchcount;
}

void fill_flower(ModeInfo* mi, const PetalState& p)
{
    XFillPolygon(mi->display, mi->window, mode_gc(mi), p.vertices, p.vertex_count, Complex, CoordModeOrigin);
}

void make_flower(ModeInfo* mi, PetalState& p)
{
    // b lies in 1..lines-1, so every gcd runs on positive numbers, and b = 1
    // with an even a always gives `lines` (at least 5) vertices: the draw ends.
    int32_t a, b, c;
    do {
        a = 1 + random_below(p.lines - 1);
        b = 1 + random_below(p.lines - 1);
        c = vertex_count_for(a, b, p.lines);
    } while (c < kMinVertices);

    const int32_t cx = p.width / 2, cy = p.height / 2;
    int32_t f = 0;
    for (int32_t i = 0; i < c; ++i) {
        const double theta = f * kTwoPi / p.lines;
        const double phi = (f * a) * kTwoPi / p.lines;
        const double r = std::sin(phi);
        p.vertices[i].x = static_cast<int32_t>(cx * (std::sin(theta) * r + 1));
        p.vertices[i].y = static_cast<int32_t>(cy * (std::cos(theta) * r + 1));
        f = (f + b) % p.lines;
    }
    p.vertex_count = c;

    if (has_colour(mi))
        XSetForeground(mi->display, mode_gc(mi), mode_pixel(mi, random_below(mode_npixels(mi))));
    fill_flower(mi, p);
}

} // namespace

void init_petal(ModeInfo* mi)
{
    PetalState* p = petals.acquire(mi);
    if (!p)
        return;

    const int32_t kept_lines = p->lines;
    bool random = false;
    p->lines = lines_for(mi->batchcount, random);
    // A random count takes a new buffer; a kept buffer must have room for the
    // count (it differs only when batchcount changed between inits).
    if (random || p->lines != kept_lines) {
        std::free(p->vertices);
        p->vertices = nullptr;
    }
    if (!p->vertices) {
        p->vertices = static_cast<XPoint*>(std::calloc(static_cast<size_t>(p->lines), sizeof(XPoint)));
        if (!p->vertices)
            return;  // draw shows nothing until an init finds the room
    }

    p->width = mi->width;
    p->height = mi->height;
    p->redraw = 0;
    p->ticks = 0;

    XClearWindow(mi->display, mi->window);
    XSetForeground(mi->display, mode_gc(mi), mi->white_pixel);
    make_flower(mi, *p);
}

void draw_petal(ModeInfo* mi)
{
    PetalState* p = petals.at(mi);
    if (!p)
        return;

    if (++p->ticks > mi->cycles)
        init_petal(mi);
    if (p->redraw && p->vertices) {
        fill_flower(mi, *p);
        p->redraw = 0;
    }
}

void release_petal(ModeInfo*)
{
    petals.release([](PetalState& p) { std::free(p.vertices); });
}

void refresh_petal(ModeInfo* mi)
{
    PetalState* p = petals.at(mi);
    if (p)
        p->redraw = 1;
}

// Turtle: recursive line fractals drawn by turtle moves and refined one order
// per frame - a Hilbert curve, a curve of right-angle folds whose finest
// segments carry a tick towards their fold, or a dragon curve. Each frame draws
// the whole curve of the next order in a new colour over the earlier ones,
// until the step length is used up; after `cycles` frames the window is
// cleared and a new curve is chosen.

#include <cmath>
#include <cstdint>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr int kCurveCount = 3;
constexpr int kHilbert = 0;
constexpr int kTickedFolds = 1;
constexpr int kDragon = 2;
constexpr int kFoldStepFactor = 64;  // curves 1 and 2 refine far finer than their size
constexpr double kDegreesPerRadian = 57.29577951308232;

struct TurtleState {
    int32_t width, height;       // the window size at the last init
    int32_t ticks;               // draw calls since the last init
    int32_t pass;                // order of the curve drawn by the latest frame (0 after init)
    int32_t curve;               // 0 Hilbert, 1 folded curve with ticks, 2 dragon
    int32_t step;                // halved every frame, nothing drawn once it is 1 or less; curve 0's move length
    int32_t size;                // curve 0: side of its square; curves 1 and 2: length of the initial segment
    int32_t orientation;         // curve 0: start corner and first direction, 0..3
    int32_t last_x, last_y;      // curve 0: the turtle's previous position; curves 1, 2: initial segment start
    int32_t cur_x, cur_y;        // curve 0: the turtle's current position; curves 1, 2: initial segment end
    int32_t origin_x, origin_y;  // curve 0: the square's top-left corner; curves 1, 2: what coordinates are relative to
    int32_t first_sign;          // fold side of the top level of curves 1 and 2; always 1
};

PerScreen<TurtleState> turtles;

// The largest q x 2^e that fits a window whose smaller side is m: q is the
// last quotient (m - 1) / 2^(e+1) above 1.
int32_t fitted_square(int32_t m)
{
    int32_t q = m;
    int e = 0;
    while ((m - 1) / (int32_t{2} << e) > 1) {
        q = (m - 1) / (int32_t{2} << e);
        ++e;
    }
    return q << e;
}

// --- Curve 0: the Hilbert curve -------------------------------------------

struct Hilbert {
    ModeInfo* mi;
    TurtleState& t;
    int depth;  // shared by every level of the recursion

    void move(int32_t dx, int32_t dy)
    {
        t.cur_x += dx;
        t.cur_y += dy;
        XDrawLine(mi->display, mi->window, mode_gc(mi), t.last_x, t.last_y, t.cur_x, t.cur_y);
        t.last_x = t.cur_x;
        t.last_y = t.cur_y;
    }

    void draw(int32_t dx, int32_t dy)
    {
        --depth;
        if (depth > 0)
            draw(dy, dx);
        move(dx, dy);
        if (depth > 0)
            draw(dx, dy);
        move(dy, dx);
        if (depth > 0)
            draw(dx, dy);
        move(-dx, -dy);
        if (depth > 0)
            draw(-dy, -dx);
        ++depth;
    }
};

void draw_hilbert(ModeInfo* mi, TurtleState& t)
{
    const int32_t s = t.step;
    const int32_t half = s / 2;
    const int32_t near_x = t.origin_x + half, near_y = t.origin_y + half;
    const int32_t far_x = t.origin_x + t.size - half, far_y = t.origin_y + t.size - half;
    const bool from_near = t.orientation == 0 || t.orientation == 3;
    t.last_x = t.cur_x = from_near ? near_x : far_x;
    t.last_y = t.cur_y = from_near ? near_y : far_y;

    Hilbert h{mi, t, t.pass};
    switch (t.orientation) {
    case 0: h.draw(0, s); break;
    case 1: h.draw(0, -s); break;
    case 2: h.draw(-s, 0); break;
    default: h.draw(s, 0); break;
    }
}

// --- Curves 1 and 2: folds on right isosceles triangles ---------------------

struct Vec {
    double x, y;
};

// Direction of the segment a-b in degrees.
double direction_degrees(Vec a, Vec b)
{
    if (b.x == a.x)
        return b.y > a.y ? 90.0 : 270.0;
    double theta = std::atan((b.y - a.y) / (b.x - a.x)) * kDegreesPerRadian;
    if (b.x < a.x)
        theta += 180.0;
    return theta;
}

struct Folds {
    ModeInfo* mi;
    const TurtleState& t;

    void line(Vec from, Vec to)
    {
        XDrawLine(mi->display, mi->window, mode_gc(mi), static_cast<int32_t>(from.x) + t.origin_x,
                  static_cast<int32_t>(from.y) + t.origin_y, static_cast<int32_t>(to.x) + t.origin_x,
                  static_cast<int32_t>(to.y) + t.origin_y);
    }

    void draw(Vec a, Vec b, int depth, int sign)
    {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double theta = direction_degrees(a, b);
        Vec apex, middle{};
        if (t.curve == kTickedFolds) {
            const double r = std::sqrt(dx * dx + dy * dy) * 0.5;
            middle = {a.x + r * std::cos(theta * kRadiansPerDegree), a.y + r * std::sin(theta * kRadiansPerDegree)};
            const double turned = (theta + sign * 90) * kRadiansPerDegree;
            apex = {middle.x + r * std::cos(turned), middle.y + r * std::sin(turned)};
        } else {
            const double r = std::sqrt((dx * dx + dy * dy) * 0.5);
            const double turned = (theta + sign * 45) * kRadiansPerDegree;
            apex = {a.x + r * std::cos(turned), a.y + r * std::sin(turned)};
        }

        if (depth - 1 > 0) {
            draw(a, apex, depth - 1, -1);
            draw(apex, b, depth - 1, t.curve == kTickedFolds ? -1 : 1);
        } else if (t.curve == kTickedFolds) {
            line(a, b);
            line(apex, middle);  // the tick towards the fold
        } else {
            line(a, apex);
            line(apex, b);
        }
    }
};

void draw_folds(ModeInfo* mi, const TurtleState& t)
{
    Folds f{mi, t};
    f.draw({static_cast<double>(t.last_x), static_cast<double>(t.last_y)},
           {static_cast<double>(t.cur_x), static_cast<double>(t.cur_y)}, t.pass, t.first_sign);
}

void set_segment(TurtleState& t, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    t.last_x = x1;
    t.last_y = y1;
    t.cur_x = x2;
    t.cur_y = y2;
}

// The initial segment of curves 1 and 2 for start direction o, and curve 1's
// shift of the origin away from the side its first fold grows to.
void lay_out_folds(TurtleState& t, int32_t o)
{
    const int32_t h = t.size / 2, k = t.size / 12, shift = t.size / 6;
    if (t.curve == kTickedFolds) {
        switch (o) {
        case 0: set_segment(t, -h, 0, h, 0); t.origin_y -= shift; break;
        case 1: set_segment(t, 0, -h, 0, h); t.origin_x += shift; break;
        case 2: set_segment(t, h, 0, -h, 0); t.origin_y += shift; break;
        default: set_segment(t, 0, h, 0, -h); t.origin_x -= shift; break;
        }
    } else {
        switch (o) {
        case 0: set_segment(t, -h, -k, h, -k); break;
        case 1: set_segment(t, k, -h, k, h); break;
        case 2: set_segment(t, h, k, -h, k); break;
        default: set_segment(t, -k, h, -k, -h); break;
        }
    }
}

} // namespace

void init_turtle(ModeInfo* mi)
{
    TurtleState* t = turtles.acquire(mi);
    if (!t)
        return;

    t->width = mi->width;
    t->height = mi->height;
    t->size = t->step = fitted_square(t->width < t->height ? t->width : t->height);

    t->curve = random_below(kCurveCount);
    if (t->curve == kHilbert) {
        // A square as wide as the window leaves an empty range: that origin is 0.
        t->origin_x = random_below(t->width - t->size);
        t->origin_y = random_below(t->height - t->size);
    } else {
        t->step *= kFoldStepFactor;
        t->size = (3 * t->size) / 4;
        t->origin_x = t->width / 2;
        t->origin_y = t->height / 2;
        lay_out_folds(*t, random_below(4));
    }

    t->pass = 0;
    t->first_sign = 1;
    t->orientation = random_below(4);
    t->ticks = 0;

    XClearWindow(mi->display, mi->window);
    if (mode_npixels(mi) <= 2)
        XSetForeground(mi->display, mode_gc(mi), mi->white_pixel);
}

void draw_turtle(ModeInfo* mi)
{
    TurtleState* t = turtles.at(mi);
    if (!t)
        return;

    if (++t->ticks > mi->cycles)
        init_turtle(mi);  // and this frame draws order 1 of the new curve

    XSetForeground(mi->display, mode_gc(mi), mode_pixel(mi, random_below(mode_npixels(mi))));
    t->step /= 2;
    t->pass += 1;
    if (t->step <= 1)
        return;

    if (t->curve == kHilbert)
        draw_hilbert(mi, *t);
    else
        draw_folds(mi, *t);
}

void release_turtle(ModeInfo*) { turtles.release(); }

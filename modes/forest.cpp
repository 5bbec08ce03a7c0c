// Forest: one fractal tree grows per tick on a black window. A trunk points
// roughly upwards and splits into two branches, each of which splits again,
// ten levels deep, with random jitter in every angle and a colour that steps
// two ramp slots per level. After `batchcount` trees the forest stands until
// `cycles` ticks have passed; then the window is cleared and a new one grows.

#include <cmath>
#include <cstdint>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr int32_t kBaseBelowBottom = 40;  // trees may stand up to 39 pixels below the bottom edge
constexpr int32_t kJitterDegrees = 30;    // every angle is jittered by -15..14 degrees
constexpr int32_t kJitterOffset = 15;
constexpr int32_t kSpreadDegrees = 20;    // the spread is 15..34 degrees
constexpr int32_t kSpreadLeast = 15;
constexpr int32_t kColourStep = 2;        // ramp slots per level
constexpr int32_t kLastLevel = 11;        // the deepest level drawn; the trunk's first fork is level 2
constexpr int32_t kWideLevels = 3;        // levels below this are drawn two pixels wide

struct ForestState {
    int32_t width, height;  // window size at init
    int32_t ticks;          // ticks since the forest started
    int32_t tree_count;     // trees per forest
};

PerScreen<ForestState> forests;

// A point of a tree, in window pixels, kept as 16-bit coordinates.
struct TreePoint {
    int16_t x, y;
};

// Angles are kept in single precision, as the tree has always stored them,
// and widened to double for every sum and every sine and cosine.
TreePoint end_point(TreePoint from, int32_t length, float angle)
{
    return {static_cast<int16_t>(from.x + static_cast<int32_t>(length * std::cos(static_cast<double>(angle)))),
            static_cast<int16_t>(from.y + static_cast<int32_t>(length * std::sin(static_cast<double>(angle))))};
}

// Degrees -15..14, as radians.
double random_jitter() { return (random_below(kJitterDegrees) - kJitterOffset) * kRadiansPerDegree; }

void draw_line(ModeInfo* mi, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    XDrawLine(mi->display, mi->window, mode_gc(mi), x1, y1, x2, y2);
}

// One fork from p, then (above the deepest level) the subtree at its left
// end, then the one at its right end; both start from the colour this fork
// moved on to. The level bounds the recursion: ten forks deep whatever the window.
void branch(ModeInfo* mi, TreePoint p, int32_t length, float angle, float spread, int32_t colour, int32_t level)
{
    ++level;
    const float left_angle = static_cast<float>(static_cast<double>(spread) + angle + random_jitter());
    const TreePoint left = end_point(p, length, left_angle);
    const float right_angle = static_cast<float>(static_cast<double>(angle) - spread + random_jitter());
    const TreePoint right = end_point(p, length, right_angle);

    if (has_colour(mi)) {
        XSetForeground(mi->display, mode_gc(mi), mode_pixel(mi, colour));
        colour = (colour + kColourStep) % mode_npixels(mi);
    } else {
        XSetForeground(mi->display, mode_gc(mi), mi->white_pixel);
    }

    draw_line(mi, p.x, p.y, left.x, left.y);
    draw_line(mi, p.x, p.y, right.x, right.y);
    if (level < kWideLevels) {
        draw_line(mi, p.x + 1, p.y, left.x + 1, left.y);
        draw_line(mi, p.x + 1, p.y, right.x + 1, right.y);
    }

    if (level >= kLastLevel)
        return;
    const int32_t next_length = length * 900 / 1000;
    branch(mi, left, next_length, left_angle, spread, colour, level);
    branch(mi, right, next_length, right_angle, spread, colour, level);
}

void grow_tree(ModeInfo* mi, const ForestState& f)
{
    const TreePoint base = {static_cast<int16_t>(random_below(f.width)),
                            static_cast<int16_t>(random_below(f.height + kBaseBelowBottom))};
    const float angle = static_cast<float>((random_below(kJitterDegrees) - kJitterOffset) * kRadiansPerDegree -
                                           kHalfPi);
    const float spread = static_cast<float>((random_below(kSpreadDegrees) + kSpreadLeast) * kRadiansPerDegree);
    const int32_t size = (random_below(20) + 20) * (f.width / 20) / 50 + 2;

    int32_t colour = 0;
    if (has_colour(mi)) {
        colour = random_below(mode_npixels(mi));
        XSetForeground(mi->display, mode_gc(mi), mode_pixel(mi, colour));
        colour = (colour + kColourStep) % mode_npixels(mi);
    } else {
        XSetForeground(mi->display, mode_gc(mi), mi->white_pixel);
    }

    const TreePoint top = end_point(base, size, angle);
    draw_line(mi, base.x, base.y, top.x, top.y);
    draw_line(mi, base.x + 1, base.y, top.x + 1, top.y);  // a two-pixel trunk

    branch(mi, top, size * 90 / 100, angle, spread, colour, 1);
}

} // namespace

void init_forest(ModeInfo* mi)
{
    ForestState* f = forests.acquire(mi);
    if (!f)
        return;
    f->width = mi->width;
    f->height = mi->height;
    f->ticks = 0;
    f->tree_count = mi->batchcount;
    if (f->tree_count < -1)
        f->tree_count = 1 + random_below(-f->tree_count);
    else if (f->tree_count < 1)
        f->tree_count = 1;
    XClearWindow(mi->display, mi->window);
}

void draw_forest(ModeInfo* mi)
{
    ForestState* f = forests.at(mi);
    if (!f)
        return;
    if (f->ticks < f->tree_count)
        grow_tree(mi, *f);
    if (++f->ticks > mi->cycles)
        init_forest(mi);
}

void release_forest(ModeInfo*) { forests.release(); }

// A window that needs repainting: while trees are still growing only the
// window is cleared and growth goes on; a finished forest starts again.
void refresh_forest(ModeInfo* mi)
{
    ForestState* f = forests.at(mi);
    if (!f)
        return;
    if (f->ticks < f->tree_count)
        XClearWindow(mi->display, mi->window);
    else
        init_forest(mi);
}

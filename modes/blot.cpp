// Blot: symmetric random-walk ink blots. Every frame a random walk starts at
// the window's centre and is mirrored left-right, top-bottom or both, in the
// next colour of the ramp; after `cycles` frames the window is cleared and a
// new blot with a new symmetry begins.

#include <cstdlib>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr int kCellSize = 32;  // one unit of walk length per started cell

struct BlotState {
    int32_t width, height;
    int32_t centre_x, centre_y;
    int32_t step;          // largest step of the walk in each axis
    int32_t mirror_x;      // 1: every point also mirrored left-right
    int32_t mirror_y;      // 1: every point also mirrored top-bottom
    int32_t point_budget;  // points drawn per frame
    int32_t colour_slot;   // ramp slot of the next frame
    int32_t frame;         // frames drawn since the last init
    XPoint* points;        // the point buffer, reused across blots
    int32_t points_bytes;  // its size in bytes
};

PerScreen<BlotState> blots;

// A step of the walk: -step..step.
int32_t walk_step(const BlotState& b) { return random_below(2 * b.step + 1) - b.step; }

} // namespace

void init_blot(ModeInfo* mi)
{
    BlotState* b = blots.acquire(mi);
    if (!b)
        return;

    b->width = mi->width;
    b->height = mi->height;
    b->step = 4;
    b->centre_x = b->width / 2;
    b->centre_y = b->height / 2;

    b->mirror_y = next_random() & 1;
    b->mirror_x = b->mirror_y ? next_random() & 1 : 1;

    if (has_colour(mi))
        b->colour_slot = random_below(mode_npixels(mi));
    if (b->step <= 0)
        b->step = 3;

    const int32_t per_cell = mi->batchcount >= 0 ? mi->batchcount : random_below(-mi->batchcount + 1);
    b->point_budget = (b->width / kCellSize + 1) * (b->height / kCellSize + 1) * per_cell;

    const int32_t bytes_needed = b->point_budget * static_cast<int32_t>(sizeof(XPoint));
    if (!b->points || b->points_bytes < bytes_needed) {
        std::free(b->points);
        b->points = static_cast<XPoint*>(std::malloc(static_cast<size_t>(bytes_needed)));
        b->points_bytes = b->points ? bytes_needed : 0;
    }

    XClearWindow(mi->display, mi->window);
    XSetForeground(mi->display, mode_gc(mi), mi->white_pixel);
    b->frame = 0;
}

void draw_blot(ModeInfo* mi)
{
    BlotState* b = blots.at(mi);
    if (!b || !b->points)
        return;

    if (has_colour(mi)) {
        XSetForeground(mi->display, mode_gc(mi), mode_pixel(mi, b->colour_slot));
        if (++b->colour_slot >= mode_npixels(mi))
            b->colour_slot = 0;
    }

    int32_t x = b->centre_x;
    int32_t y = b->centre_y;
    uint32_t left = static_cast<uint32_t>(b->point_budget);
    XPoint* p = b->points;
    while (left >= 4) {
        x += walk_step(*b);
        y += walk_step(*b);
        *p++ = {x, y};
        --left;
        if (b->mirror_x) {
            *p++ = {b->width - x, y};
            --left;
        }
        if (b->mirror_y) {
            *p++ = {x, b->height - y};
            --left;
        }
        if (b->mirror_x && b->mirror_y) {
            *p++ = {b->width - x, b->height - y};
            --left;
        }
    }
    XDrawPoints(mi->display, mi->window, mode_gc(mi), b->points, static_cast<int>(p - b->points),
                CoordModeOrigin);

    if (++b->frame > mi->cycles)
        init_blot(mi);
}

void release_blot(ModeInfo*)
{
    blots.release([](BlotState& b) { std::free(b.points); });
}

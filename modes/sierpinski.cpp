// Sierpinski: the chaos game on three or four random corners. A moving point
// jumps halfway towards a randomly chosen corner again and again, and every
// point it lands on is plotted in that corner's colour: three corners fill a
// Sierpinski triangle, four a random quadrilateral figure. After `cycles`
// ticks the window is cleared and new corners start a new figure.

#include <cstdlib>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr int kMaxCorners = 4;

struct SierpinskiState {
    int32_t width, height;
    int32_t ticks;                           // ticks since the figure started
    int32_t point_x, point_y;                // the moving point
    int32_t points_per_tick;                 // points computed per tick
    int32_t corner_count;                    // 3 or 4, fixed for the run
    int32_t corner_points[kMaxCorners];      // points collected for each corner this tick
    int32_t corner_colours[kMaxCorners];     // ramp slot of each corner
    XPoint* buffers[kMaxCorners];            // each corner's points of this tick
    XPoint corners[kMaxCorners];
    int32_t buffer_capacity[kMaxCorners];    // points each buffer holds
};

PerScreen<SierpinskiState> sierpinskis;

// With n ramp colours, corner k's colour lies `offset` + 0..`spread` slots after the first corner's.
int32_t corner_colour(int32_t first, int32_t offset, int32_t spread, int32_t n)
{
    return (offset + random_below(spread + 1) + first) % n;
}

void start_figure(ModeInfo* mi, SierpinskiState* s)
{
    const int32_t n = mode_npixels(mi);
    if (has_colour(mi)) {
        int32_t* colour = s->corner_colours;
        colour[0] = random_below(n);
        if (s->corner_count == 3) {
            colour[1] = corner_colour(colour[0], n / 7, 2 * n / 7, n);
            colour[2] = corner_colour(colour[0], 4 * n / 7, 2 * n / 7, n);
        } else {
            colour[1] = corner_colour(colour[0], n / 7, n / 7, n);
            colour[2] = corner_colour(colour[0], 3 * n / 7, n / 7, n);
            colour[3] = corner_colour(colour[0], 5 * n / 7, n / 7, n);
        }
    }
    for (int i = 0; i < s->corner_count; ++i) {
        s->corners[i].x = random_below(s->width);
        s->corners[i].y = random_below(s->height);
    }
    s->point_x = random_below(s->width);
    s->point_y = random_below(s->height);
    s->ticks = 0;
    XClearWindow(mi->display, mi->window);
}

// Every corner in use has a buffer for a whole tick's points.
bool buffers_ready(const SierpinskiState* s)
{
    for (int i = 0; i < s->corner_count; ++i)
        if (!s->buffers[i])
            return false;
    return true;
}

} // namespace

void init_sierpinski(ModeInfo* mi)
{
    SierpinskiState* s = sierpinskis.acquire(mi);
    if (!s)
        return;

    s->width = mi->width;
    s->height = mi->height;
    s->points_per_tick = mi->batchcount > 0 ? mi->batchcount : 1;
    s->corner_count = mi->size == 3 || mi->size == 4 ? mi->size : 3 + (next_random() & 1);

    // A buffer is kept from one init to the next; one too small for this
    // init's points per tick is replaced, so a tick never writes past its end.
    for (int i = 0; i < s->corner_count; ++i)
        hold_buffer(s->buffers[i], s->buffer_capacity[i], s->points_per_tick);

    start_figure(mi, s);
}

void draw_sierpinski(ModeInfo* mi)
{
    SierpinskiState* s = sierpinskis.at(mi);
    if (!s || !buffers_ready(s))
        return;

    if (!has_colour(mi))
        XSetForeground(mi->display, mode_gc(mi), mi->white_pixel);

    for (int i = 0; i < s->points_per_tick; ++i) {
        const int k = random_below(s->corner_count);
        s->point_x = (s->point_x + s->corners[k].x) / 2;
        s->point_y = (s->point_y + s->corners[k].y) / 2;
        s->buffers[k][s->corner_points[k]++] = {s->point_x, s->point_y};
    }

    for (int k = 0; k < s->corner_count; ++k) {
        if (has_colour(mi))
            XSetForeground(mi->display, mode_gc(mi), mode_pixel(mi, s->corner_colours[k]));
        XDrawPoints(mi->display, mi->window, mode_gc(mi), s->buffers[k], s->corner_points[k], CoordModeOrigin);
        s->corner_points[k] = 0;
    }

    if (++s->ticks >= mi->cycles)
        start_figure(mi, s);
}

void release_sierpinski(ModeInfo*)
{
    sierpinskis.release([](SierpinskiState& s) {
        for (XPoint* buffer : s.buffers)
            std::free(buffer);
    });
}

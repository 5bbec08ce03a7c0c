// Fadeplot: a cloud of points whose x and y are both read from one table of a
// signed sine-squared wave, at different rates and phases, so that a family of
// Lissajous-like curves flows over the window. Every tick the previous tick's
// points are erased in black, the phases move on and the new points are
// plotted in the next ramp colour; at regular intervals the window is cleared
// and one of the rates changes.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr int kMinTableSize = 250;
constexpr int kTableSizeRange = 950;  // table sizes 250..1199

struct FadeplotState {
    int32_t speed_x, speed_y;    // table advance per curve and per tick
    int32_t step_x, step_y;      // table advance per point along a curve
    int32_t factor_x, factor_y;  // stretch of the table values to the window, 1 or more
    int32_t phase_x, phase_y;    // current table offsets
    int32_t ticks;               // drives the clears and the rate changes
    int32_t point_count;         // points erased and filled each tick
    int32_t curve_count;         // curves per tick
    int32_t radius;              // half the smaller window side, at least 1
    int32_t width, height;
    int32_t colour;              // ramp slot of the next tick's points
    int32_t table_size;          // entries in table, 250..1199
    int32_t* table;              // the wave: values 0..2*radius
    XPoint* points;              // the buffer of the last tick's points
    int32_t point_capacity;      // points the buffer holds: a later init asking for more gets a larger one
};

PerScreen<FadeplotState> fadeplots;

bool build_table(FadeplotState& fp)
{
    std::free(fp.table);
    fp.table_size = kMinTableSize + random_below(kTableSizeRange);
    fp.table = static_cast<int32_t*>(std::malloc(static_cast<size_t>(fp.table_size) * sizeof(int32_t)));
    if (!fp.table)
        return false;
    for (int i = 0; i < fp.table_size; ++i) {
        const double s = std::sin(i * kTwoPi / fp.table_size);
        fp.table[i] = fp.radius + static_cast<int32_t>(fp.radius * s * std::fabs(s));
    }
    return true;
}

} // namespace

void init_fadeplot(ModeInfo* mi)
{
    FadeplotState* fp = fadeplots.acquire(mi);
    if (!fp)
        return;

    fp->width = mi->width;
    fp->height = mi->height;
    fp->radius = (fp->width < fp->height ? fp->width : fp->height) / 2;
    if (fp->radius <= 1)
        fp->radius = 1;

    fp->speed_x = 8;
    fp->speed_y = 10;
    fp->step_x = 1;
    fp->step_y = 1;
    fp->ticks = 0;

    fp->factor_x = fp->width / (2 * fp->radius);
    if (fp->factor_x < 1)
        fp->factor_x = 1;
    fp->factor_y = fp->height / (2 * fp->radius);
    if (fp->factor_y < 1)
        fp->factor_y = 1;

    if (mi->batchcount < -1)
        fp->curve_count = 1 + random_below(-mi->batchcount);
    else if (mi->batchcount < 1)
        fp->curve_count = 1;
    else
        fp->curve_count = mi->batchcount;

    fp->point_count = mi->cycles < 1 ? 1 : mi->cycles;
    if (!hold_buffer(fp->points, fp->point_capacity, fp->point_count))
        return;  // draw does nothing without a buffer

    if (has_colour(mi))
        fp->colour = random_below(mode_npixels(mi));

    if (!build_table(*fp))
        return;  // nor without a table

    XClearWindow(mi->display, mi->window);
}

void draw_fadeplot(ModeInfo* mi)
{
    FadeplotState* fp = fadeplots.at(mi);
    if (!fp || !fp->points || !fp->table)
        return;

    XSetForeground(mi->display, mode_gc(mi), mi->black_pixel);
    XDrawPoints(mi->display, mi->window, mode_gc(mi), fp->points, fp->point_count, CoordModeOrigin);

    set_next_ramp_colour(mi, fp->colour);

    const int32_t per_curve = fp->point_count / fp->curve_count;
    // The stretched figure spans 2*radius*factor pixels; it is centred on the
    // window, so on a window more than twice as wide as high (or high as wide)
    // it does not run off one edge.
    const int32_t left = fp->width / 2 - fp->radius * fp->factor_x;
    const int32_t top = fp->height / 2 - fp->radius * fp->factor_y;
    int32_t k = 0;
    for (int32_t j = 0; j < fp->curve_count; ++j) {
        for (int32_t i = 0; i < per_curve; ++i) {
            const int32_t tx = (i * fp->step_x + j * fp->speed_x + fp->phase_x) % fp->table_size;
            const int32_t ty = (i * fp->step_y + j * fp->speed_y + fp->phase_y) % fp->table_size;
            fp->points[k].x = fp->table[tx] * fp->factor_x + left;
            fp->points[k].y = fp->table[ty] * fp->factor_y + top;
            ++k;
        }
    }
    XDrawPoints(mi->display, mi->window, mode_gc(mi), fp->points, k, CoordModeOrigin);

    fp->phase_x = (fp->phase_x + fp->speed_x) % fp->table_size;
    fp->phase_y = (fp->phase_y + fp->speed_y) % fp->table_size;

    ++fp->ticks;
    if (fp->ticks % (fp->table_size / 2) == 0) {
        fp->ticks = (fp->ticks % fp->table_size) * 5;
        if (fp->ticks % fp->table_size == 0)
            fp->speed_y = (fp->speed_y % 30) + 2;
        if (fp->ticks % (2 * fp->table_size) == 0)
            fp->speed_x = fp->speed_x % 20;
        if (fp->ticks % (3 * fp->table_size) == 0)
            fp->step_y = (fp->step_y % 2) + 2;
        XClearWindow(mi->display, mi->window);
    }
}

void release_fadeplot(ModeInfo*)
{
    fadeplots.release([](FadeplotState& fp) {
        std::free(fp.points);
        std::free(fp.table);
    });
}

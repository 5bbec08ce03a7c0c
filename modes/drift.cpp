// Drift: the chaos game on a random iterated function system of two to five
// affine maps, all bent by one shared non-linear variation. Every visited
// point is plotted in the ramp colour its recent history of map choices gives
// it; after every tick each coefficient drifts a little, bouncing between -1
// and 1, so the fractal slowly changes shape while it is drawn over itself.
// After a fixed number of points the window is cleared and a new fractal made.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "modes/half_random.h"
#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

// Also reached by the tests.
void drift_vary(int variation, double& nx, double& ny);

namespace {

constexpr int kMaxMaps = 10;               // room in the coefficient table; a fractal uses 2..5
constexpr int kRows = 6;                   // new x from x, y, 1; new y from x, y, 1
constexpr int kRampSlots = 64;             // the per-slot buffers cover the 64-colour ramp
constexpr int kSlotBatch = 20;             // points per ramp slot handed over at once
constexpr int kPathBatch = 200;            // points of the one-colour path handed over at once
constexpr int kIterationsPerTick = 3000;
constexpr int kWarmUp = 10;                // points skipped after a fresh start point
constexpr int32_t kBaseFractalLen = 2000000;  // scaled by batchcount / 20
constexpr double kRunaway = 10000.0;       // beyond it a point is replaced

struct DriftState {
    int32_t map_count;                     // maps in the current fractal, 2..5
    double coef[kRows][kMaxMaps];          // coef[r][i]: rows 0-2 give the new x, 3-5 the new y
    int32_t map_variation[kMaxMaps];       // variation applied after map i
    double coef_step[kRows][kMaxMaps];     // added to each coefficient after every tick
    int32_t start_mode;                    // argument of the last start
    int32_t fractals_left;                 // fractals until the next start (always 1)
    int32_t major_variation;               // 0..6, given to every map
    int32_t fractal_len;                   // points per fractal
    int32_t colour_capable;                // more than two ramp colours
    int32_t rainbow;                       // colour points by map history
    int32_t width, height;
    int32_t fuse;                          // iterations left in the current tick
    int32_t warm_up;                       // points still to be skipped before plotting
    int32_t point_total;                   // points computed in the current fractal
    int32_t point_count;                   // points waiting in `points`
    XPoint points[kPathBatch];             // the one-colour path's waiting points
    uint32_t pen;                          // colour of the one-colour path
    int32_t* colour_counts;                // points waiting per ramp slot
    XPoint* colour_points;                 // kRampSlots x kSlotBatch waiting points
    double x, y;                           // the current point
    double c;                              // colour coordinate in [0, 1)
    int32_t liss_time;                     // read only by the liss option, which is off
    int32_t grow, liss;                    // options, both off
};

PerScreen<DriftState> drifts;

// Shared by all screens and kept across inits and releases.
int16_t spare_half = 0;   // upper half of the last number half_random drew
int32_t random_bits = 0;  // bits still unused by random_bits_below
int32_t bits_left = 0;

// A random integer in 0..n-1 for n = 2..5, from a few bits of a stored random
// word; 3 and 5 reject the bit patterns beyond them so every answer is equally likely.
int32_t random_bits_below(int32_t n)
{
    for (;;) {
        if (bits_left < 3) {
            random_bits = next_random();
            bits_left = 31;
        }
        int32_t result;
        switch (n) {
        case 2:
            result = random_bits & 1;
            random_bits >>= 1;
            bits_left -= 1;
            return result;
        case 4:
            result = random_bits & 3;
            random_bits >>= 2;
            bits_left -= 2;
            return result;
        case 3:
            result = random_bits & 3;
            random_bits >>= 2;
            bits_left -= 2;
            if (result != 3)
                return result;
            break;
        case 5:
            result = random_bits & 7;
            random_bits >>= 3;
            bits_left -= 3;
            if (result <= 4)
                return result;
            break;
        default:
            std::fputs("bad arg to frandom\n", stderr);
            return 0;
        }
    }
}

// A coefficient, a drift step before scaling, or a fresh start coordinate:
// a multiple of 0.002 in -1 .. 0.998.
double random_unit() { return half_random(spare_half, 1000) * 0.002 - 1.0; }

void start(ModeInfo* mi, DriftState* d, int32_t mode)
{
    d->start_mode = mode;
    const int32_t v = half_random(spare_half, 14);
    d->major_variation = v >= 7 && v <= 12 ? (v + 1) / 2 : v / 2;
    d->fractals_left = 1;
    d->rainbow = d->colour_capable;
    // 64 bits for the product, so that a batchcount far beyond the catalogue's
    // cannot overflow; the length stays short enough for point_total to pass it.
    int64_t len = static_cast<int64_t>(mi->batchcount) * kBaseFractalLen / 20;
    if (len > INT32_MAX - 2)
        len = INT32_MAX - 2;
    else if (len < INT32_MIN)
        len = INT32_MIN;
    d->fractal_len = static_cast<int32_t>(len);
    XClearWindow(mi->display, mi->window);
}

void start_fractal(ModeInfo* mi, DriftState* d)
{
    d->warm_up = kWarmUp;
    d->point_total = 0;

    if (!d->colour_counts)
        d->colour_counts = static_cast<int32_t*>(std::malloc(kRampSlots * sizeof(int32_t)));
    if (!d->colour_points)
        d->colour_points = static_cast<XPoint*>(std::malloc(kRampSlots * kSlotBatch * sizeof(XPoint)));
    // Without the per-slot buffers the fractal is drawn on the one-colour
    // path, in the pen drawn below, rather than not at all.
    if (!d->colour_counts || !d->colour_points)
        d->rainbow = 0;

    if (d->rainbow) {
        for (int slot = 0; slot < mode_npixels(mi); ++slot)
            d->colour_counts[slot] = 0;
    } else {
        d->point_count = 0;
    }

    const int32_t k = half_random(spare_half, 9);
    d->map_count = k / 3 + (k >= 8 ? 1 : 0) + 2;
    d->x = d->y = d->c = 0.0;

    for (int i = 0; i < d->map_count; ++i) {
        double sum = 1e-6;
        for (int r = 0; r < kRows; ++r) {
            d->coef_step[r][i] = random_unit();
            sum += d->coef_step[r][i] * d->coef_step[r][i];
        }
        const int32_t s = half_random(spare_half, 5) + 3;
        const double scale = s * 0.01 / std::sqrt(sum);
        for (int r = 0; r < kRows; ++r)
            d->coef_step[r][i] *= scale;
    }
    for (int i = 0; i < d->map_count; ++i) {
        d->map_variation[i] = d->major_variation;
        for (int r = 0; r < kRows; ++r)
            d->coef[r][i] = random_unit();
    }

    d->pen = d->colour_capable ? mode_pixel(mi, half_random(spare_half, mode_npixels(mi))) : mi->white_pixel;
}

void chaos_step(DriftState* d)
{
    const int i = random_bits_below(d->map_count);
    const double next_c = i != 0 ? (d->c + 1.0) * 0.5 : d->c * 0.5;
    double nx = d->coef[0][i] * d->x + d->coef[1][i] * d->y + d->coef[2][i];
    double ny = d->coef[3][i] * d->x + d->coef[4][i] * d->y + d->coef[5][i];
    drift_vary(d->map_variation[i], nx, ny);
    // A runaway is told by x alone.
    if (nx > kRunaway || nx < -kRunaway) {
        d->x = random_unit();
        d->y = random_unit();
        d->warm_up = kWarmUp;
    } else {
        d->x = nx;
        d->y = ny;
    }
    d->c = next_c;
}

void draw_batch(ModeInfo* mi, uint32_t pixel, const XPoint* points, int count)
{
    XSetForeground(mi->display, mode_gc(mi), pixel);
    XDrawPoints(mi->display, mi->window, mode_gc(mi), points, count, CoordModeOrigin);
}

void plot(ModeInfo* mi, DriftState* d)
{
    if (d->warm_up > 0) {
        --d->warm_up;
        return;
    }
    if (!(d->x > -1.0 && d->x < 1.0 && d->y > -1.0 && d->y < 1.0))
        return;
    // On a window one pixel wide width/2 is 0 and every point lands in column 0.
    const int32_t px = static_cast<int32_t>((d->x + 1.0) * (d->width / 2));
    const int32_t py = static_cast<int32_t>((d->y + 1.0) * (d->height / 2));
    if (d->rainbow) {
        int slot = static_cast<int>(mode_npixels(mi) * d->c);
        if (slot < 0)
            slot = 0;
        if (slot > mode_npixels(mi) - 1)
            slot = mode_npixels(mi) - 1;
        XPoint* list = d->colour_points + slot * kSlotBatch;
        list[d->colour_counts[slot]] = {px, py};
        if (++d->colour_counts[slot] == kSlotBatch) {
            draw_batch(mi, mode_pixel(mi, slot), list, kSlotBatch);
            d->colour_counts[slot] = 0;
        }
    } else {
        d->points[d->point_count] = {px, py};
        if (++d->point_count == kPathBatch) {
            draw_batch(mi, d->pen, d->points, kPathBatch);
            d->point_count = 0;
        }
    }
}

void flush(ModeInfo* mi, DriftState* d)
{
    if (d->rainbow) {
        for (int slot = 0; slot < mode_npixels(mi); ++slot) {
            if (d->colour_counts[slot] != 0) {
                draw_batch(mi, mode_pixel(mi, slot), d->colour_points + slot * kSlotBatch, d->colour_counts[slot]);
                d->colour_counts[slot] = 0;
            }
        }
    } else if (d->point_count != 0) {
        draw_batch(mi, d->pen, d->points, d->point_count);
        d->point_count = 0;
    }
}

void drift_coefficients(DriftState* d)
{
    for (int i = 0; i < d->map_count; ++i) {
        for (int r = 0; r < kRows; ++r) {
            d->coef[r][i] += d->coef_step[r][i];
            if (d->coef[r][i] < -1.0 || d->coef[r][i] > 1.0)
                d->coef_step[r][i] = -d->coef_step[r][i];
        }
    }
}

} // namespace

// The seven variations, applied in place to a mapped point: 0 leaves the
// affine map alone, 1..6 are the first six of the flame variations.
void drift_vary(int variation, double& nx, double& ny)
{
    if (variation > 0)
        flame_vary(variation - 1, nx, ny);
}

// Back to the shared state at program start, for tests and tools that run the
// mode many times in one process.
void drift_reset_shared_state()
{
    spare_half = 0;
    random_bits = 0;
    bits_left = 0;
}

void init_drift(ModeInfo* mi)
{
    DriftState* d = drifts.acquire(mi);
    if (!d)
        return;

    d->width = mi->width;
    d->height = mi->height;
    d->colour_capable = has_colour(mi) ? 1 : 0;
    d->grow = 0;
    d->liss = 0;

    start(mi, d, 1);
    start_fractal(mi, d);
}

void draw_drift(ModeInfo* mi)
{
    DriftState* d = drifts.at(mi);
    if (!d)
        return;

    for (d->fuse = kIterationsPerTick; d->fuse > 0; --d->fuse) {
        chaos_step(d);
        plot(mi, d);
        // The change is tested on the count before it grows: a fractal lasts fractal_len + 2 points.
        const int32_t n = d->point_total++;
        if (n > d->fractal_len) {
            flush(mi, d);
            if (--d->fractals_left == 0)
                start(mi, d, random_bits_below(2));
            start_fractal(mi, d);
        }
    }
    flush(mi, d);
    drift_coefficients(d);
}

void release_drift(ModeInfo*)
{
    drifts.release([](DriftState& d) {
        std::free(d.colour_counts);
        std::free(d.colour_points);
    });
}

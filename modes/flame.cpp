// Flame: attractors of random iterated function systems. Each tick draws one
// picture of two to four random affine maps of the plane, optionally bent by
// one of nine non-linear variations, as single pixels in one ramp colour: a
// depth-first recursion applies every map at every level and plots the
// leaves until a cap on their number ends the picture. Every `batchcount`
// ticks the window is cleared and the variation is switched on or off.

#include <cmath>

#include "modes/half_random.h"
#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr int kMaxMaps = 4;
constexpr int kPointBatch = 12;                    // points handed to the drawing layer at a time
constexpr int kVariations = 9;
constexpr double kCoefficientStep = 0.001953125;  // 1/512
constexpr double kInversePi = 0.3183098861837907;
constexpr double kTwoOverPi = 0.6366197723675814;
constexpr double kVariationBound = 10000.0;  // beyond it variations 3 and 5 pin the new y
constexpr double kInversionGuard = 1e-6;     // keeps the inversions finite at the origin

struct FlameState {
    double coef[2][3][kMaxMaps];  // [output x/y][multiplies x, y, constant][map]
    int32_t variation;            // 0..8, fixed from one init to the next
    int32_t max_depth;            // recursion depth; also the ticks between clears
    int32_t frame;                // ticks drawn
    int32_t map_count;            // maps in the current picture, 2..4
    int32_t varied_count;         // maps 0..varied_count-1 are bent by the variation
    int32_t width, height;
    int32_t point_count;  // points waiting in `points`
    int32_t leaf_count;   // leaves reached in the current picture
    int32_t colour;       // ramp slot of the next picture
    int32_t max_leaves;   // leaf cap per picture
    XPoint points[kPointBatch];
};

PerScreen<FlameState> flames;

// Shared by all screens and kept across inits and releases.
int32_t alternate = 0;   // set: the pictures are plain affine
int16_t spare_half = 0;  // upper half of the last number half_random drew

// A coefficient: a multiple of 1/512 in -1 .. 1 - 1/512.
double random_coefficient() { return (next_random() & 1023) * kCoefficientStep - 1.0; }

bool outside_bound(double nx, double ny)
{
    return nx < -kVariationBound || nx > kVariationBound || ny < -kVariationBound || ny > kVariationBound;
}

// The angle of (nx, ny) with nx in the part of y; the origin has angle 0
// (also as -0, where atan2 would answer -pi).
double angle_of(double nx, double ny) { return nx == 0.0 && ny == 0.0 ? 0.0 : std::atan2(nx, ny); }

void send_points(ModeInfo* mi, FlameState* f)
{
    XDrawPoints(mi->display, mi->window, mode_gc(mi), f->points, f->point_count, CoordModeOrigin);
    f->point_count = 0;
}

// Depth-first from (x, y) at `level`; false once the leaf cap is passed, which
// ends the whole picture.
bool recurse(ModeInfo* mi, FlameState* f, double x, double y, int level)
{
    if (level == f->max_depth) {
        if (++f->leaf_count > f->max_leaves)
            return false;
        // Leaves outside the open square count toward the cap but are not drawn.
        if (x > -1.0 && x < 1.0 && y > -1.0 && y < 1.0) {
            f->points[f->point_count].x = static_cast<int32_t>((f->width / 2) * (x + 1.0));
            f->points[f->point_count].y = static_cast<int32_t>((f->height / 2) * (y + 1.0));
            if (++f->point_count == kPointBatch)
                send_points(mi, f);
        }
        return true;
    }
    for (int k = 0; k < f->map_count; ++k) {
        double nx = f->coef[0][0][k] * x + f->coef[0][1][k] * y + f->coef[0][2][k];
        double ny = f->coef[1][0][k] * x + f->coef[1][1][k] * y + f->coef[1][2][k];
        if (k < f->varied_count)
            flame_vary(f->variation, nx, ny);
        if (!recurse(mi, f, nx, ny, level + 1))
            return false;
    }
    return true;
}

} // namespace

// The nine non-linear variations, applied in place to a mapped point.
void flame_vary(int variation, double& nx, double& ny)
{
    const double r2 = nx * nx + ny * ny;
    switch (variation) {
    case 0:
        nx = std::sin(nx);
        ny = std::sin(ny);
        break;
    case 1:
        nx = nx / (r2 + kInversionGuard);
        ny = ny / (r2 + kInversionGuard);
        break;
    case 2:
        if (nx < 0.0)
            nx = 2.0 * nx;
        if (ny < 0.0)
            ny = ny / 2.0;
        break;
    case 3: {
        // The new x turns with the new y, not the old one.
        const double new_y = outside_bound(nx, ny) ? kVariationBound : std::cos(r2) * nx + std::sin(r2) * ny;
        nx = std::sin(r2) * nx - std::cos(r2) * new_y;
        ny = new_y;
        break;
    }
    case 4: {
        const double t = angle_of(nx, ny);
        const double new_x = std::sin(t) * nx - std::cos(t) * ny;
        ny = std::cos(t) * nx + std::sin(t) * ny;
        nx = new_x;
        break;
    }
    case 5: {
        const double new_y = outside_bound(nx, ny) ? kVariationBound : std::sqrt(r2) - 1.0;
        nx = angle_of(nx, ny) * kInversePi;
        ny = new_y;
        break;
    }
    case 6:
        if (nx > 1.0)
            nx = nx - 1.0;
        else if (nx < -1.0)
            nx = nx + 1.0;
        if (ny > 1.0)
            ny = ny - 1.0;
        else if (ny < -1.0)
            ny = ny + 1.0;
        break;
    case 7: {
        const double scale = std::sqrt(r2 + kInversionGuard) + 0.5;
        nx = nx / scale;
        ny = ny / scale;
        break;
    }
    case 8:
        nx = kTwoOverPi * std::atan(nx);
        ny = kTwoOverPi * std::atan(ny);
        break;
    default:
        break;
    }
}

// Back to the shared state at program start, for tests and tools that run the
// mode many times in one process.
void flame_reset_shared_state()
{
    alternate = 0;
    spare_half = 0;
}

void init_flame(ModeInfo* mi)
{
    FlameState* f = flames.acquire(mi);
    if (!f)
        return;

    f->width = mi->width;
    f->height = mi->height;
    f->max_depth = mi->batchcount;
    f->max_leaves = mi->cycles;

    XClearWindow(mi->display, mi->window);
    if (has_colour(mi)) {
        f->colour = half_random(spare_half, mode_npixels(mi));
        XSetForeground(mi->display, mode_gc(mi), mode_pixel(mi, f->colour));
    } else {
        XSetForeground(mi->display, mode_gc(mi), mi->white_pixel);
    }
    f->variation = random_below(kVariations);
}

void draw_flame(ModeInfo* mi)
{
    FlameState* f = flames.at(mi);
    if (!f)
        return;

    // The picture right after a clear keeps the colour of the one before it.
    const int32_t drawn = f->frame++;
    if (drawn % f->max_depth == 0) {
        XClearWindow(mi->display, mi->window);
        if (mode_npixels(mi) <= 2)
            XSetForeground(mi->display, mode_gc(mi), mi->white_pixel);
        alternate = !alternate;
    } else if (has_colour(mi)) {
        XSetForeground(mi->display, mode_gc(mi), mode_pixel(mi, f->colour));
        if (--f->colour < 0)
            f->colour = mode_npixels(mi) - 1;
    }

    f->map_count = f->frame % 3 + 2;
    f->varied_count = alternate ? 0 : half_random(spare_half, f->map_count) + 2;

    for (int k = 0; k < f->map_count; ++k)
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j)
                f->coef[i][j][k] = random_coefficient();

    f->point_count = 0;
    f->leaf_count = 0;
    recurse(mi, f, 0.0, 0.0, 0);
    send_points(mi, f);
}

void release_flame(ModeInfo*) { flames.release(); }

// Triangle: a mountain range grown by midpoint displacement on a triangular
// grid and seen from above and in front. Rows further back sit higher on the
// screen, heights lift the vertices, and every triangle is shaded by its
// steepness, with flat low ground in a fixed sea colour. Each refinement level
// is painted back to front over several ticks on a cleared window and held for
// a while; after the finest level a new landscape starts.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr int kMaxSteps = 7;                 // refinement levels of the largest grid
constexpr int kMaxSize = 1 << kMaxSteps;     // grid side of the largest grid
constexpr int kCellWidth = 5;                // a grid of side s needs a window 5 s wide
constexpr int kHeightCount = (kMaxSize + 1) * (kMaxSize + 2) / 2;
// Heights are 16-bit, so one lift per height a landscape can hold: no height
// can look past the end of the table, whatever the window.
constexpr int kLiftCount = 32768;
constexpr int kPaintWidth = 256;             // a painted row runs to 256 - j whatever the grid
constexpr int kPaintBudget = 256;            // cells per tick, divided by the level step
constexpr int kHoldTicks = 100;
constexpr int kSeaSlot = 45;
constexpr double kTwoOverPi = 0.6366197723675814;
constexpr double kSteepnessScale = 0.2;      // atan(0.2 / cell x rise): the steeper, the lower the slot

// The projection, in fractions of m, the window's smaller side. The columns
// keep the form m (-0.25 - k / (2 size) x -1.5) in which their pixels were
// pinned down, rather than m (0.75 k / size - 0.25): a rearranged sum of
// doubles need not round alike, and one pixel off is a different picture.
constexpr double kBackRowLeft = -0.25;       // the back row starts a quarter of m left of the centred square
constexpr double kColumnSpan = -1.5;         // and spans 1.5 m to the right, written with its sign as above
constexpr double kBackRowDepth = 0.3;        // the back row at 0.3 m from the top of the square
constexpr double kDepthSpan = 0.7;           // the front row 0.7 m further down, at m
constexpr double kSpreadFraction = 0.4;      // the first level's displacement bound, 0.4 m

enum : int32_t { kGenerate = -1, kPainting = 0 };  // phases 1..100 hold the picture

struct TriangleState {
    int32_t width, height;                // window size at init
    int32_t size;                         // grid side, a power of two
    int32_t steps;                        // log2(size): the refinement levels
    int32_t stage;                        // level generated last, -1 before a new landscape
    int32_t phase;                        // -1 generate, 0 painting, 1..100 holding
    int32_t paint_i, paint_j;             // where painting resumes
    int32_t level_step;                   // grid step of the level last generated
    int16_t lift[kLiftCount];             // screen lift of each height: h * h / spread[0]
    int32_t column_x[2 * kMaxSize + 1];   // screen x of grid column 2i + j
    int32_t row_y[kMaxSize + 1];          // screen y of depth row j at height 0
    int16_t heights[kHeightCount];        // row i holds (i, 0) .. (i, size - i)
    int16_t spread[kMaxSteps];            // displacement bound of each level
};

PerScreen<TriangleState> triangles;

int16_t& height_at(TriangleState& t, int i, int j)
{
    // Rows before i hold size + 1, size, ... size - i + 2 points.
    return t.heights[i * (t.size + 1) - i * (i - 1) / 2 + j];
}

// A random value from -d up to (not including) d + 1.
double displacement(int32_t d)
{
    const int32_t r = next_random();
    return r / (2147483648.0 / (2 * d + 1)) - d;
}

// The midpoint of two heights moved by a random displacement at bound d.
int16_t displaced_midpoint(int16_t a, int16_t b, int32_t d)
{
    const double moved = displacement(d) + (a + b) / 2;
    return static_cast<int16_t>(static_cast<int32_t>(moved));
}

void generate(TriangleState& t)
{
    ++t.stage;
    if (t.stage == 0) {
        height_at(t, 0, 0) = static_cast<int16_t>(std::fmax(0.0, displacement(t.spread[0])));
        height_at(t, t.size, 0) = static_cast<int16_t>(std::fmax(0.0, displacement(t.spread[0])));
        height_at(t, 0, t.size) = static_cast<int16_t>(std::fmax(0.0, displacement(t.spread[0])));
    } else {
        const int32_t w = 1 << (t.steps - t.stage + 1);
        const int32_t v = w / 2;
        const int32_t d = t.spread[t.stage - 1];
        for (int32_t i = 0; i < t.size; i += w) {
            for (int32_t j = 0; j < t.size - i; j += w) {
                height_at(t, i + v, j) = displaced_midpoint(height_at(t, i, j), height_at(t, i + w, j), d);
                height_at(t, i, j + v) = displaced_midpoint(height_at(t, i, j), height_at(t, i, j + w), d);
                height_at(t, i + v, j + v) = displaced_midpoint(height_at(t, i, j + w), height_at(t, i + w, j), d);
            }
        }
        t.phase = kPainting;
        t.paint_i = t.paint_j = 0;
        t.level_step = w;
    }
    if (t.stage == t.steps)
        t.stage = -1;
}

// Lift of the height at (i, j); heights below 1 stay on the row's base line.
int32_t lift_at(TriangleState& t, int i, int j)
{
    const int16_t h = height_at(t, i, j);
    return t.lift[h < 1 ? 0 : h];
}

XPoint screen_point(TriangleState& t, int i, int j)
{
    return XPoint{t.column_x[2 * i + j], t.row_y[j] - lift_at(t, i, j)};
}

// One triangle of cell c, shaded by how far its lifts spread.
void draw_triangle_cell(ModeInfo* mi, TriangleState& t, int c, const int (&corners)[3][2])
{
    XPoint points[3];
    int32_t hi = 0, lo = 0;
    for (int k = 0; k < 3; ++k) {
        const int32_t l = lift_at(t, corners[k][0], corners[k][1]);
        hi = k == 0 ? l : std::max(hi, l);
        lo = k == 0 ? l : std::min(lo, l);
        points[k] = screen_point(t, corners[k][0], corners[k][1]);
    }
    const int npixels = mode_npixels(mi);
    int slot = kSeaSlot;
    if (hi != 0)
        slot = (npixels - static_cast<int>(std::atan(kSteepnessScale / c * (hi - lo)) * npixels * kTwoOverPi)) % npixels;
    XSetForeground(mi->display, mode_gc(mi), mode_pixel(mi, slot));
    XFillPolygon(mi->display, mi->window, mode_gc(mi), points, 3, Convex, CoordModeOrigin);
}

// Paints cells of side c back to front, at most `budget` of them this tick.
void paint(ModeInfo* mi, TriangleState& t, int c, int budget)
{
    if (t.paint_i == 0 && t.paint_j == 0)
        XClearWindow(mi->display, mi->window);
    bool resumed = true;
    while (t.paint_j < t.size && budget > 0) {
        if (!resumed)
            t.paint_i = 0;
        resumed = false;
        while (t.paint_i < kPaintWidth - t.paint_j && budget > 0) {
            const int i = t.paint_i, j = t.paint_j;
            if (i + j < t.size)
                draw_triangle_cell(mi, t, c, {{i, j}, {i + c, j}, {i, j + c}});
            if (i + j + c < t.size)
                draw_triangle_cell(mi, t, c, {{i + c, j}, {i + c, j + c}, {i, j + c}});
            t.paint_i += c;
            --budget;
        }
        if (budget > 0)
            t.paint_j += c;
    }
    if (t.paint_j >= t.size)
        t.phase = 1;
}

} // namespace

void init_triangle(ModeInfo* mi)
{
    TriangleState* t = triangles.acquire(mi);
    if (!t)
        return;

    t->width = mi->width;
    t->height = mi->height;
    t->phase = kGenerate;
    XClearWindow(mi->display, mi->window);

    // The largest grid whose cells are 5 pixels wide; a window under 10 pixels
    // wide gets the one-cell grid, which has no level to paint.
    t->steps = kMaxSteps;
    while (t->steps > 0 && kCellWidth << t->steps > t->width)
        --t->steps;
    t->size = 1 << t->steps;
    t->stage = -1;

    const int32_t m = t->width < t->height ? t->width : t->height;
    for (int k = 0; k <= 2 * t->size; ++k) {
        const double x = m * (kBackRowLeft - (static_cast<double>(k) / (2 * t->size)) * kColumnSpan);
        t->column_x[k] = static_cast<int16_t>(static_cast<int32_t>(x)) + (t->width - m) / 2;
    }
    for (int j = 0; j <= t->size; ++j) {
        const double y = m * (kBackRowDepth + kDepthSpan * j / t->size);
        t->row_y[j] = static_cast<int16_t>(static_cast<int32_t>(y)) + (t->height - m) / 2;
    }

    // Without a level the bound stays 0: nothing is generated or drawn.
    const int16_t bound = static_cast<int16_t>(static_cast<int32_t>(kSpreadFraction * m));
    t->spread[0] = 0;
    for (int k = 0; k < t->steps; ++k)
        t->spread[k] = static_cast<int16_t>(bound >> k);

    // A corner is at most spread[0] high and each level adds at most its
    // bound, which together stay below 2 spread[0]: heights stay under
    // 3 spread[0], more than 999 on large windows.
    if (t->spread[0] > 0) {
        const int32_t highest = 3 * t->spread[0] < kLiftCount ? 3 * t->spread[0] : kLiftCount - 1;
        for (int32_t h = 0; h <= highest; ++h)
            t->lift[h] = static_cast<int16_t>(h * h / t->spread[0]);
    }
}

void draw_triangle(ModeInfo* mi)
{
    TriangleState* t = triangles.at(mi);
    if (!t)
        return;

    if (t->phase > kPainting) {
        if (t->phase >= kHoldTicks)
            t->phase = kGenerate;
        else
            ++t->phase;
        return;
    }
    if (t->phase == kPainting) {
        paint(mi, *t, t->level_step / 2, kPaintBudget / t->level_step);
        return;
    }
    if (t->spread[0] > 0)
        generate(*t);
}

void release_triangle(ModeInfo*)
{
    triangles.release();
}

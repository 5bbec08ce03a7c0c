// Daisy: a meadow planted one flower per tick, from the back to the front.
// The first flowers are tiny and sit near a horizon a fifth of the way down;
// later ones grow larger and stand lower along a quadratic curve, so the
// meadow builds up in perspective. Each daisy is a stem, a ring of 6 to 11
// petals of five dots each in one colour, and a centre disc in a colour some
// way round the ramp from the petals. After `cycles` ticks the window is
// cleared and a new meadow begins.

#include <cmath>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr int kStemSlot = 24;          // ramp slot of every stem
constexpr int kAvoidLow = 14;          // petals and centres avoid slots kAvoidLow..kAvoidHigh,
constexpr int kAvoidHigh = 28;         // the band round the stem's green
constexpr int kDotsPerPetal = 5;
constexpr int kSizeMin = 20, kSizeChoices = 21;        // a flower's size per 300 pixels of height: 20..40
constexpr int kLeanMin = 75, kLeanChoices = 50;        // its stem's lean, either way: 75..124
constexpr int kPetalsMin = 6, kPetalsChoices = 6;      // its petals: 6..11
constexpr int kDegreesInCircle = 360;                  // the first petal's angle, whole degrees
constexpr bool kGardenOption = false;  // the "garden" option: nothing ever sets it

struct DaisyState {
    int32_t width, height;  // window size at init
    int32_t planted;        // ticks since the meadow started: flowers planted, then idle ticks
    int32_t flower_count;   // flowers in a meadow
    int32_t horizon;        // y of the farthest flowers
    int32_t garden;         // 1: flowers crowd towards the middle; always 0 here
    float row_step;         // vertical spread of the rows, scaled by the quadratic placement
};

PerScreen<DaisyState> daisies;

// +1 for an odd draw, -1 for an even one.
int32_t random_sign() { return (next_random() & 1) ? 1 : -1; }

bool in_stem_band(int32_t slot) { return slot >= kAvoidLow && slot <= kAvoidHigh; }

// A full disc of diameter `diameter` whose box starts half a diameter before the centre.
void fill_disc(ModeInfo* mi, int32_t centre_x, int32_t centre_y, int32_t diameter)
{
    XFillArc(mi->display, mi->window, mode_gc(mi), centre_x - diameter / 2, centre_y - diameter / 2,
             static_cast<unsigned>(diameter), static_cast<unsigned>(diameter), 0, kFullCircle);
}

// Plants flower number c of the meadow.
void plant_flower(ModeInfo* mi, const DaisyState& ds, int32_t c)
{
    const int32_t n_flowers = ds.flower_count;
    const int32_t npixels = mode_npixels(mi);

    // Farther flowers (small c) stand higher and are smaller.
    const int32_t y = ds.horizon + static_cast<int32_t>(static_cast<double>(c * c) * ds.row_step / n_flowers);
    const int32_t s =
        ((kSizeMin + random_below(kSizeChoices)) * ds.height / 300) * (c * c + 1) * 2 / (n_flowers * n_flowers + 1);

    int32_t x;
    if (ds.garden) {
        const int32_t quarter = ds.width / 4;
        const int32_t offset = random_below(quarter + (c + 1) * quarter / (n_flowers + 20));
        x = ds.width / 2 + offset * random_sign();
    } else {
        x = random_below(ds.width);
    }

    int32_t k = kLeanMin + random_below(kLeanChoices);
    k *= random_sign();
    const int32_t lean = k * 20 / 100;

    XSetLineAttributes(mi->display, mode_gc(mi), static_cast<unsigned>(s / 24 + 1), LineSolid, CapNotLast,
                       JoinRound);
    XSetForeground(mi->display, mode_gc(mi), has_colour(mi) ? mode_pixel(mi, kStemSlot) : mi->white_pixel);
    XDrawLine(mi->display, mi->window, mode_gc(mi), x + lean * s / 100, y + s, x, y);
    XSetLineAttributes(mi->display, mode_gc(mi), 1, LineSolid, CapNotLast, JoinRound);

    const int32_t petal_count = kPetalsMin + random_below(kPetalsChoices);

    // Petals: rows of dots radiating from the head.
    const int32_t dot = s / 6;
    const int32_t spacing = s / 32 + 1;
    const int32_t start = s / 7;

    int32_t p = 0;
    if (npixels > kAvoidHigh) {
        do
            p = random_below(npixels);
        while (in_stem_band(p));
    }
    const float a0 = static_cast<float>(random_below(kDegreesInCircle) * kRadiansPerDegree);
    const float step = static_cast<float>(kTwoPi / petal_count);

    XSetForeground(mi->display, mode_gc(mi), mi->black_pixel);
    if (dot > 2)
        fill_disc(mi, x, y, dot);

    for (int32_t i = 0; i < petal_count; ++i) {
        const double angle = static_cast<double>(i) * step + a0;
        const float sn = static_cast<float>(std::sin(angle));
        const float cs = static_cast<float>(std::cos(angle));
        XSetForeground(mi->display, mode_gc(mi), npixels > kAvoidHigh ? mode_pixel(mi, p) : mi->white_pixel);
        for (int32_t j = 0; j < kDotsPerPetal; ++j) {
            const int32_t u = start + j * spacing;
            const int32_t dot_x = x + static_cast<int32_t>(static_cast<double>(sn) * u);
            const int32_t dot_y = y + static_cast<int32_t>(static_cast<double>(cs) * u);
            if (dot >= 2)
                fill_disc(mi, dot_x, dot_y, dot);
            else
                XDrawPoint(mi->display, mi->window, mode_gc(mi), dot_x, dot_y);
        }
    }

    // Centre: 10 to 51 slots after the petal colour, outside the stem's band.
    const int32_t centre = s / 7;
    if (npixels > kAvoidHigh) {
        int32_t h;
        do
            h = (p + random_below(2 * npixels / 3) + npixels / 6) % npixels;
        while (in_stem_band(h));
        XSetForeground(mi->display, mode_gc(mi), mode_pixel(mi, h));
    } else {
        XSetForeground(mi->display, mode_gc(mi), mi->black_pixel);
    }
    if (centre >= 2)
        fill_disc(mi, x, y, centre);
    else
        XDrawPoint(mi->display, mi->window, mode_gc(mi), x, y);
}

} // namespace

void init_daisy(ModeInfo* mi)
{
    DaisyState* ds = daisies.acquire(mi);
    if (!ds)
        return;

    ds->width = mi->width;
    ds->height = mi->height;
    ds->planted = 0;

    ds->garden = kGardenOption;
    if (mi->flags & MI_FULLRANDOM)
        ds->garden = next_random() & 1;

    ds->flower_count = mi->batchcount;
    if (mi->batchcount < -1)
        ds->flower_count = 1 + random_below(-mi->batchcount);
    else if (mi->batchcount == -1 || mi->batchcount == 0)
        ds->flower_count = 1;

    ds->horizon = ds->height / 5;
    ds->row_step = static_cast<float>((ds->height - 2 * ds->horizon) / (ds->flower_count + 1.0));

    XClearWindow(mi->display, mi->window);
}

void draw_daisy(ModeInfo* mi)
{
    DaisyState* ds = daisies.at(mi);
    if (!ds)
        return;

    if (ds->planted < ds->flower_count)
        plant_flower(mi, *ds, ds->planted);
    if (++ds->planted > mi->cycles)
        init_daisy(mi);
}

void release_daisy(ModeInfo*) { daisies.release(); }

void refresh_daisy(ModeInfo* mi)
{
    DaisyState* ds = daisies.at(mi);
    if (!ds)
        return;
    if (ds->planted < ds->flower_count)
        XClearWindow(mi->display, mi->window);
    else
        init_daisy(mi);
}

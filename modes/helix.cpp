// Helix: string art. Two points run round Lissajous-like curves about the
// centre of the window, and a closed zig-zag of 722 lines is wound back and
// forth between them, each line in the next colour of the ramp, like thread
// wound between pins. A picture is drawn whole when it is made; it stays for
// `cycles` ticks, then a new one is made on a cleared window.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr int kDegrees = 360;
constexpr double kRadiansPerDegreeFactor = 0.005555555555555556;  // 1/180, times pi below
// -3 x 2^-31: subtracted times a random number from 1.0 it gives a ratio in [1, 4).
constexpr double kNegativeRatioSpan = -1.3969838619232178e-09;
constexpr int32_t kFactorThreeChance = 7;  // one in seven factors has magnitude 3

struct HelixState {
    int32_t width, height;        // window size at init
    int32_t centre_x, centre_y;   // centre of the window
    int32_t colour;               // ramp slot of the next line
    int32_t tick;                 // ticks since the picture was made
    int32_t radius1, radius2;     // either may be negative; one of them is min(centre_x, centre_y)
    int32_t angle_step;           // degrees, coprime with 360
    int32_t factor1, factor2, factor3, factor4;  // -3..3 without 0: angle speeds of the four coordinates
    int32_t redraw;               // set by refresh: the next tick draws the picture again
    int32_t ellipse;              // the ellipse option, always off
};

PerScreen<HelixState> helixes;

// Sine and cosine of each whole degree, filled at the first init of the run and kept.
double cos_table[kDegrees];
double sin_table[kDegrees];
bool tables_unfilled = true;

void fill_tables()
{
    for (int i = 0; i < kDegrees; ++i) {
        const double angle = i * kRadiansPerDegreeFactor * kPi;
        cos_table[i] = std::cos(angle);
        sin_table[i] = std::sin(angle);
    }
    tables_unfilled = false;
}

// Euclid's loop as the mode has always run it: it stops as soon as b is not
// positive, so a negative argument gives the magnitude of the other one
// rather than a common divisor. The factor and angle rules rely on exactly this.
int32_t gcd2(int32_t a, int32_t b)
{
    while (b > 0) {
        const int32_t t = b;
        b = a % b;
        a = t;
    }
    return std::abs(a);
}

// An angle in degrees as a table index 0..359.
int32_t degree_index(int32_t angle)
{
    const int32_t r = angle % kDegrees;
    return r < 0 ? r + kDegrees : r;
}

int32_t random_bit() { return next_random() & 1; }

int32_t random_factor()
{
    const int32_t magnitude = random_below(kFactorThreeChance) == 0 ? 3 : 1 + random_bit();
    return random_bit() ? magnitude : -magnitude;
}

int32_t offset(int32_t radius, double unit) { return static_cast<int32_t>(radius * unit); }

void draw_helix_lines(ModeInfo* mi, HelixState& h)
{
    const int32_t turns = kDegrees / gcd2(kDegrees, h.angle_step) + 1;
    int32_t a1 = 0, a2 = 0, a3 = 0, a4 = 0;
    int32_t px = h.centre_x, py = h.centre_y + h.radius1;
    for (int32_t k = 0; k < turns; ++k) {
        const int32_t ax = h.centre_x + offset(h.radius1, sin_table[degree_index(a1)]);
        const int32_t ay = h.centre_y + offset(h.radius2, cos_table[degree_index(a2)]);
        set_next_ramp_colour(mi, h.colour);
        XDrawLine(mi->display, mi->window, mode_gc(mi), ax, ay, px, py);

        const int32_t bx = h.centre_x + offset(h.radius2, sin_table[degree_index(a3)]);
        const int32_t by = h.centre_y + offset(h.radius1, cos_table[degree_index(a4)]);
        set_next_ramp_colour(mi, h.colour);
        XDrawLine(mi->display, mi->window, mode_gc(mi), ax, ay, bx, by);

        px = bx;
        py = by;
        a1 += h.angle_step * h.factor1;
        a2 += h.angle_step * h.factor2;
        a3 += h.angle_step * h.factor3;
        a4 += h.angle_step * h.factor4;
    }
}

// Chooses the radii, the angle step and the factors, then draws the picture.
void make_picture(ModeInfo* mi, HelixState& h)
{
    const int32_t m = std::min(h.centre_x, h.centre_y);

    double ratio = 1.0 - kNegativeRatioSpan * next_random();
    if (!random_bit())
        ratio = -ratio;

    if (random_bit()) {
        h.radius2 = m;
        h.radius1 = static_cast<int32_t>(m / ratio);
    } else {
        h.radius1 = m;
        h.radius2 = static_cast<int32_t>(m / ratio);
    }

    h.angle_step = 0;
    while (gcd2(kDegrees, h.angle_step) >= 2)
        h.angle_step = random_below(kDegrees);

    h.factor1 = h.factor2 = h.factor3 = h.factor4 = 2;
    while (gcd2(gcd2(gcd2(h.factor1, h.factor2), h.factor3), h.factor4) != 1) {
        h.factor1 = random_factor();
        h.factor2 = random_factor();
        h.factor3 = random_factor();
        h.factor4 = random_factor();
    }

    set_next_ramp_colour(mi, h.colour);
    draw_helix_lines(mi, h);
}

} // namespace

void init_helix(ModeInfo* mi)
{
    HelixState* h = helixes.acquire(mi);
    if (!h)
        return;
    if (tables_unfilled)
        fill_tables();

    h->ellipse = 0;
    h->width = mi->width;
    h->height = mi->height;
    h->redraw = 0;
    h->centre_x = h->width / 2;
    h->centre_y = h->height / 2;

    XClearWindow(mi->display, mi->window);
    if (has_colour(mi))
        h->colour = random_below(mode_npixels(mi));
    h->tick = 0;
    make_picture(mi, *h);
}

void draw_helix(ModeInfo* mi)
{
    HelixState* h = helixes.at(mi);
    if (!h)
        return;
    if (++h->tick > mi->cycles) {
        init_helix(mi);
        h = helixes.at(mi);
        if (!h)
            return;
    }
    if (h->redraw) {
        draw_helix_lines(mi, *h);
        h->redraw = 0;
    }
}

void release_helix(ModeInfo*) { helixes.release(); }

void refresh_helix(ModeInfo* mi)
{
    if (HelixState* h = helixes.at(mi))
        h->redraw = 1;
}

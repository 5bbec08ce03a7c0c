// Roll: a ball of a few hundred points that spins about three axes at once and
// bounces around the window like a billiard ball. Every frame the previous
// frame's pixels are erased in black and the front half of the sphere is
// plotted in the next ramp colour. It runs until the saver stops.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr double kFourTurns = 25.132741228718345;     // 8 pi: the sphere's angles and the spin wrap here
constexpr double kSpinStep = 0.12566370614359174;     // pi / 25 per frame about each axis
constexpr int32_t kLaunchAngles = 75;                 // launch angle 7.5 + 0..74 degrees
constexpr double kLaunchOffset = 7.5;
constexpr double kSpeed = 25.0;                       // pixels per frame, split between the axes
constexpr int32_t kSmallestRadius = 8;

struct RollPoint {
    float x, y, z;     // rotated position
    float x0, y0, z0;  // position on the unrotated sphere
};

struct RollState {
    RollPoint* points;      // npts points of the sphere
    XPoint* screen_points;  // npts pixels; the first nshown are the ones drawn last
    int32_t npts;           // n x n
    int32_t nshown;         // pixels drawn last frame
    float angle1, angle2, angle3;  // rotation angles, radians
    float radius;           // sphere radius before projection (an integer value, 8 or more)
    int32_t pos_x, pos_y;   // the ball's centre on screen
    int32_t vel_x, vel_y;   // pixels per frame
    int32_t colour;         // ramp slot used last
    int32_t width, height;  // window size at init
};

PerScreen<RollState> rolls;

// +1 for a random number with its lowest bit set, -1 otherwise.
int32_t random_sign() { return (next_random() & 1) ? 1 : -1; }

float radius_from_size(int32_t s, int32_t width, int32_t height)
{
    const int32_t q = std::min(width, height) / 4;
    const int32_t lim = std::max(q, kSmallestRadius);
    if (s < -kSmallestRadius)  // 8..min(-s, lim), both ends included
        return static_cast<float>(kSmallestRadius + random_below(std::min(-s, lim) - kSmallestRadius + 1));
    if (s == 0)
        return static_cast<float>(lim);
    if (s < kSmallestRadius)
        return static_cast<float>(kSmallestRadius);
    return static_cast<float>(std::min(s, lim));
}

// Points on the sphere for u and v over four turns in n steps each: each axis
// gets n distinct directions, visited in a scrambled order.
void build_sphere(RollState& r, int32_t n)
{
    const double delta = kFourTurns / n;
    for (int32_t j = 0; j < n; ++j) {
        const double u = j * delta;
        for (int32_t k = 0; k < n; ++k) {
            const double v = k * delta;
            RollPoint& p = r.points[j * n + k];
            p.x0 = static_cast<float>(r.radius * std::cos(v) * std::cos(u));
            p.y0 = static_cast<float>(r.radius * std::sin(v) * std::cos(u));
            p.z0 = static_cast<float>(static_cast<double>(r.radius) * static_cast<float>(std::sin(u)));
        }
    }
}

float spin(float angle)
{
    float a = static_cast<float>(angle + kSpinStep);
    if (a > kFourTurns)
        a = static_cast<float>(a - kFourTurns);
    return a;
}

// The velocity turns back at a wall: at the far wall within r of the edge, or
// within 2r while the ball is not squeezed against the near wall too.
void bounce(int32_t pos, int32_t extent, int32_t r, int32_t& vel)
{
    if ((vel > 0 && (pos >= extent - r || (pos >= extent - 2 * r && pos > 2 * r))) ||
        (vel < 0 && (pos <= r || (pos <= 2 * r && pos < extent - 2 * r))))
        vel = -vel;
}

// A projected coordinate as the 16-bit quantity the pixel list carries.
int32_t projected(float c) { return static_cast<int16_t>(static_cast<int32_t>(2.0 * c)); }

} // namespace

void init_roll(ModeInfo* mi)
{
    RollState* r = rolls.acquire(mi);
    if (!r)
        return;

    const double a = (random_below(kLaunchAngles) + kLaunchOffset) * kRadiansPerDegree;
    r->vel_x = random_sign() * static_cast<int32_t>(kSpeed * std::sin(a));
    r->vel_y = random_sign() * static_cast<int32_t>(kSpeed * std::cos(a));

    r->width = mi->width;
    r->height = mi->height;
    r->radius = radius_from_size(mi->size, r->width, r->height);

    const int32_t rad = static_cast<int32_t>(r->radius);
    r->pos_x = 2 * rad + random_below(std::max(r->width - 4 * rad, 1));
    r->pos_y = 2 * rad + random_below(std::max(r->height - 4 * rad, 1));

    r->angle1 = r->angle2 = r->angle3 = 0.0f;

    int32_t n;
    if (mi->batchcount < -1) {
        std::free(r->points);
        r->points = nullptr;
        n = 1 + random_below(-mi->batchcount);
    } else if (mi->batchcount < 1) {
        n = 1;
    } else {
        n = mi->batchcount;
    }
    // A kept sphere serves only a sphere of the same point count.
    if (r->points && r->npts != n * n) {
        std::free(r->points);
        r->points = nullptr;
    }
    r->npts = n * n;
    r->nshown = 0;

    if (!r->points)
        r->points = static_cast<RollPoint*>(std::malloc(static_cast<size_t>(r->npts) * sizeof(RollPoint)));
    std::free(r->screen_points);
    r->screen_points = nullptr;
    if (!r->points)
        return;  // draw does nothing without a sphere

    r->colour = random_below(mode_npixels(mi));

    build_sphere(*r, n);
    XClearWindow(mi->display, mi->window);
}

void draw_roll(ModeInfo* mi)
{
    RollState* r = rolls.at(mi);
    if (!r || !r->points)
        return;

    for (int32_t i = 0; i < r->npts; ++i) {
        RollPoint& p = r->points[i];
        p.x = p.x0;
        p.y = p.y0;
        p.z = p.z0;
    }

    r->angle1 = spin(r->angle1);
    r->angle2 = spin(r->angle2);
    r->angle3 = spin(r->angle3);

    if (r->nshown != 0) {
        XSetForeground(mi->display, mode_gc(mi), mi->black_pixel);
        XDrawPoints(mi->display, mi->window, mode_gc(mi), r->screen_points, r->nshown, CoordModeOrigin);
    } else {
        std::free(r->screen_points);
        r->screen_points = static_cast<XPoint*>(std::malloc(static_cast<size_t>(r->npts) * sizeof(XPoint)));
        if (!r->screen_points)
            return;
    }

    const double phi = r->angle1, theta = r->angle2, psi = r->angle3;
    const float cos_phi = static_cast<float>(std::cos(phi)), sin_phi = static_cast<float>(std::sin(phi));
    const float cos_theta = static_cast<float>(std::cos(theta)), sin_theta = static_cast<float>(std::sin(theta));
    const float cos_psi = static_cast<float>(std::cos(psi)), sin_psi = static_cast<float>(std::sin(psi));
    const double m11 = static_cast<double>(cos_theta) * cos_psi;
    const double m12 = static_cast<double>(cos_theta) * sin_psi;
    const double m13 = -static_cast<double>(sin_theta);
    const double m21 = static_cast<double>(sin_phi) * sin_theta * cos_psi - static_cast<double>(cos_phi) * sin_psi;
    const double m22 = static_cast<double>(sin_phi) * sin_theta * sin_psi + static_cast<double>(cos_phi) * cos_psi;
    const double m23 = static_cast<double>(sin_phi) * cos_theta;
    const double m31 = static_cast<double>(cos_phi) * sin_theta * cos_psi + static_cast<double>(sin_phi) * sin_psi;
    const double m32 = static_cast<double>(cos_phi) * sin_theta * sin_psi - static_cast<double>(sin_phi) * cos_psi;
    const double m33 = static_cast<double>(cos_phi) * cos_theta;

    r->nshown = 0;
    for (int32_t i = 0; i < r->npts; ++i) {
        RollPoint& p = r->points[i];
        const double x = p.x, y = p.y, z = p.z;
        p.x = static_cast<float>(m11 * x + m12 * y + m13 * z);
        p.y = static_cast<float>(m21 * x + m22 * y + m23 * z);
        p.z = static_cast<float>(m31 * x + m32 * y + m33 * z);
        if (p.z > 0.0f)  // the front half
            r->screen_points[r->nshown++] = XPoint{projected(p.x) + r->pos_x, projected(p.y) + r->pos_y};
    }

    if (has_colour(mi)) {
        r->colour = (r->colour + 1) % mode_npixels(mi);
        XSetForeground(mi->display, mode_gc(mi), mode_pixel(mi, r->colour));
    } else {
        XSetForeground(mi->display, mode_gc(mi), mi->white_pixel);
    }
    XDrawPoints(mi->display, mi->window, mode_gc(mi), r->screen_points, r->nshown, CoordModeOrigin);

    const int32_t rad = static_cast<int32_t>(r->radius);
    bounce(r->pos_x, r->width, rad, r->vel_x);
    bounce(r->pos_y, r->height, rad, r->vel_y);
    r->pos_x += r->vel_x;
    r->pos_y += r->vel_y;
}

void release_roll(ModeInfo*)
{
    rolls.release([](RollState& r) {
        std::free(r.points);
        std::free(r.screen_points);
    });
}

// Galaxy: one to five disc galaxies of stars fly through each other in three
// dimensions under a simplified gravity, projected straight down the z axis.
// Every galaxy centre attracts every star and the centres attract each other,
// so passing galaxies tear at each other's stars. One tick is one time step:
// each star is erased at its old pixel and drawn at its new one. After
// 4 x cycles steps the window is cleared and new galaxies are built.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr double kTimeStep = 0.005;         // simulation time per tick
constexpr int kMinStars = 150;              // stars per galaxy: 150..299
constexpr int kStarRange = 150;
constexpr int kBandCount = 6;               // colour bands drawn: 0, 1, 4, 5, 6, 7
constexpr int kSlotsPerBand = 8;            // ramp slots per colour band
constexpr double kMinDistanceSquared = 1e-8;  // closer than 1e-4 the pull stops growing
// Star pull: mass x 0.001 x time step^2, and its value at the closest distance.
constexpr double kStarPull = 2.5000000000000002e-08;
constexpr double kStarPullAtMinimum = 25000.000000000004;
// Pull between centres: 0.001 x time step, and its value at the closest distance.
constexpr double kCentrePull = 5e-06;
constexpr double kCentrePullAtMinimum = 5000000.0;
constexpr double kSpeedToColour = 13333.333333333334;  // squared speed to colour offset
constexpr double kFastest = 8.0;                       // above this a star takes its band's last slot

struct Star {
    double pos[3];   // position in simulation units, origin at the window's centre
    double vel[3];   // displacement per time step
    int32_t px, py;  // pixel where the star was last drawn
    int32_t colour;  // ramp slot of the current colour
    int32_t size;    // diameter in pixels; 1 is a single point
};

struct Galaxy {
    int32_t mass;        // 1..1000
    int32_t star_count;  // 150..299
    Star* stars;         // star_count records
    double pos[3];       // position of the centre
    double vel[3];       // velocity of the centre per unit time
    int32_t colour_band; // the stars use ramp slots 8 x band .. 8 x band + 7
};

struct GalaxyState {
    int32_t left, right, top, bottom;  // the window: 0, width, 0, height
    double mat[3][3];    // orientation of the disc being built; row 2 is its axis
    double scale;        // pixels per simulation unit
    int32_t mid_x, mid_y;  // pixel of the origin
    double galaxy_size;  // disc radius of the galaxy being built
    Galaxy* galaxies;    // galaxy_count records
    int32_t galaxy_count;
    int32_t run_steps;   // a copy of cycles
    int32_t step;        // time steps since the last start
};

PerScreen<GalaxyState> galaxy_states;

constexpr int32_t kOffWindow = INT32_MIN;  // a pixel that fails every window test

// The pixel coordinate of a scaled position: truncated, then offset to the
// window's centre. A value that is not finite or does not fit an int lands off the window.
int32_t pixel_of(double scaled, int32_t mid)
{
    if (!(scaled > -2147483649.0 && scaled < 2147483648.0))
        return kOffWindow;
    const int64_t pixel = static_cast<int64_t>(static_cast<int32_t>(scaled)) + mid;
    return pixel >= INT32_MIN && pixel <= INT32_MAX ? static_cast<int32_t>(pixel) : kOffWindow;
}

// A star of this size at (x, y) lies wholly inside the window.
bool in_window(const GalaxyState& gs, int32_t x, int32_t y, int32_t size)
{
    return x >= gs.left && x <= gs.right - size && y >= gs.top && y <= gs.bottom - size;
}

void draw_star(ModeInfo* mi, int32_t x, int32_t y, int32_t size)
{
    if (size <= 1)
        XDrawPoint(mi->display, mi->window, mode_gc(mi), x, y);
    else
        XFillArc(mi->display, mi->window, mode_gc(mi), x, y, static_cast<unsigned>(size),
                 static_cast<unsigned>(size), 0, kFullCircle);
}

void free_galaxies(GalaxyState& gs)
{
    if (gs.galaxies)
        for (int i = 0; i < gs.galaxy_count; ++i)
            std::free(gs.galaxies[i].stars);
    std::free(gs.galaxies);
    gs.galaxies = nullptr;
}

int32_t random_star_size(const ModeInfo* mi)
{
    if (mi->size < -1)
        return random_below(-mi->size) + 1;
    return mi->size < 1 ? 1 : mi->size;
}

// Fills the disc orientation from two random angles.
void orient_disc(GalaxyState& gs)
{
    const double w1 = random_fraction() * kTwoPi;
    const double w2 = random_fraction() * kTwoPi;
    const double sin_w1 = std::sin(w1), cos_w1 = std::cos(w1);
    const double sin_w2 = std::sin(w2), cos_w2 = std::cos(w2);
    gs.mat[0][0] = cos_w2;
    gs.mat[0][1] = -sin_w2 * sin_w1;
    gs.mat[0][2] = cos_w1 * sin_w2;
    gs.mat[1][0] = 0.0;
    gs.mat[1][1] = cos_w1;
    gs.mat[1][2] = sin_w1;
    gs.mat[2][0] = -sin_w2;
    gs.mat[2][1] = -cos_w2 * sin_w1;
    gs.mat[2][2] = cos_w2 * cos_w1;
}

// A star in circular orbit somewhere in the disc of galaxy g.
void place_star(ModeInfo* mi, const GalaxyState& gs, const Galaxy& g, Star& s)
{
    const double w = random_fraction() * kTwoPi;
    const double d = random_fraction() * gs.galaxy_size;
    double h = (d / gs.galaxy_size) * (-2) * std::exp(random_fraction()) * gs.galaxy_size * 0.2;
    if (random_fraction() < 0.5)
        h = -h;
    const double cos_w = std::cos(w), sin_w = std::sin(w);
    for (int k = 0; k < 3; ++k)
        s.pos[k] = g.pos[k] + d * (cos_w * gs.mat[0][k] + sin_w * gs.mat[1][k]) + h * gs.mat[2][k];
    const double v = std::sqrt(g.mass * 0.001 / std::sqrt(d * d + h * h));
    for (int k = 0; k < 3; ++k)
        s.vel[k] = (g.vel[k] + v * (cos_w * gs.mat[1][k] - sin_w * gs.mat[0][k])) * kTimeStep;
    s.px = 0;
    s.py = 0;
    s.colour = 0;
    s.size = random_star_size(mi);
}

void build_galaxy(ModeInfo* mi, GalaxyState& gs, Galaxy& g)
{
    g.colour_band = random_below(kBandCount);
    if (g.colour_band > 1)
        g.colour_band += 2;  // bands 2 and 3 stay unused

    std::free(g.stars);
    g.star_count = kMinStars + random_below(kStarRange);
    g.stars = static_cast<Star*>(std::malloc(static_cast<size_t>(g.star_count) * sizeof(Star)));

    orient_disc(gs);
    for (int k = 0; k < 3; ++k)
        g.vel[k] = 2 * random_fraction() - 1;
    // Placed so that at constant velocity it would reach (u - 0.5, ...) after
    // run_steps steps: the galaxies meet near the middle of the window.
    for (int k = 0; k < 3; ++k)
        g.pos[k] = random_fraction() - gs.run_steps * g.vel[k] * kTimeStep - 0.5;
    g.mass = 1 + static_cast<int32_t>(random_fraction() * 1000);
    gs.galaxy_size = (random_fraction() + 1) * 0.1;

    if (!g.stars) {
        g.star_count = 0;  // a centre without stars: it still pulls, nothing is drawn for it
        return;
    }
    for (int i = 0; i < g.star_count; ++i)
        place_star(mi, gs, g, g.stars[i]);
}

void start_run(ModeInfo* mi, GalaxyState& gs)
{
    gs.step = 0;
    if (mi->batchcount < -1)
        free_galaxies(gs);

    if (mi->batchcount < -1)
        gs.galaxy_count = random_below(-mi->batchcount) + 1;
    else if (mi->batchcount < 1)
        gs.galaxy_count = 1;
    else
        gs.galaxy_count = mi->batchcount;

    if (!gs.galaxies)
        gs.galaxies = static_cast<Galaxy*>(std::calloc(static_cast<size_t>(gs.galaxy_count), sizeof(Galaxy)));
    if (!gs.galaxies)
        gs.galaxy_count = 0;  // an empty sky until the next start

    for (int i = 0; i < gs.galaxy_count; ++i)
        build_galaxy(mi, gs, gs.galaxies[i]);

    XClearWindow(mi->display, mi->window);
}

// Moves one star by the pull of every centre (with its own galaxy's mass), then
// erases it at its old pixel and draws it at its new one.
void step_star(ModeInfo* mi, const GalaxyState& gs, const Galaxy& g, Star& s)
{
    double a[3] = {s.vel[0], s.vel[1], s.vel[2]};
    for (int k = 0; k < gs.galaxy_count; ++k) {
        const Galaxy& attractor = gs.galaxies[k];
        const double dv[3] = {attractor.pos[0] - s.pos[0], attractor.pos[1] - s.pos[1],
                              attractor.pos[2] - s.pos[2]};
        const double d = dv[0] * dv[0] + dv[1] * dv[1] + dv[2] * dv[2];
        const double f =
            d > kMinDistanceSquared ? g.mass / (d * std::sqrt(d)) * kStarPull : g.mass * kStarPullAtMinimum;
        a[0] += f * dv[0];
        a[1] += f * dv[1];
        a[2] += f * dv[2];
    }
    s.vel[0] = a[0];
    s.vel[1] = a[1];
    s.vel[2] = a[2];

    const double q = (a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) * kSpeedToColour;
    const int32_t band_start = kSlotsPerBand * g.colour_band;
    // Up to 8 the truncation fits (8 itself wraps to offset 0); above it, and for
    // the speed of a star already lost to infinity, the band's last slot.
    s.colour = q <= kFastest ? band_start + static_cast<int32_t>(q) % kSlotsPerBand : band_start + kSlotsPerBand - 1;

    s.pos[0] += s.vel[0];
    s.pos[1] += s.vel[1];
    s.pos[2] += s.vel[2];

    if (in_window(gs, s.px, s.py, s.size)) {
        XSetForeground(mi->display, mode_gc(mi), mi->black_pixel);
        draw_star(mi, s.px, s.py, s.size);
    }

    s.px = pixel_of(s.pos[0] * gs.scale, gs.mid_x);
    s.py = pixel_of(gs.scale * s.pos[1], gs.mid_y);

    if (in_window(gs, s.px, s.py, s.size)) {
        XSetForeground(mi->display, mode_gc(mi),
                       has_colour(mi) ? mode_pixel(mi, s.colour) : mi->white_pixel);
        draw_star(mi, s.px, s.py, s.size);
    }
}

// The pull between centre i and every later centre: one impulse, sized by the
// square of centre i's mass, given to both in opposite directions.
void pull_centres(GalaxyState& gs, int i)
{
    Galaxy& g = gs.galaxies[i];
    const int32_t mass_squared = g.mass * g.mass;
    for (int k = i + 1; k < gs.galaxy_count; ++k) {
        Galaxy& other = gs.galaxies[k];
        const double dv[3] = {other.pos[0] - g.pos[0], other.pos[1] - g.pos[1], other.pos[2] - g.pos[2]};
        const double d = dv[0] * dv[0] + dv[1] * dv[1] + dv[2] * dv[2];
        const double f = d > kMinDistanceSquared ? mass_squared / (d * std::sqrt(d)) * kCentrePull
                                                 : mass_squared * kCentrePullAtMinimum;
        for (int c = 0; c < 3; ++c) {
            g.vel[c] += f * dv[c] / g.mass;
            other.vel[c] -= f * dv[c] / other.mass;
        }
    }
}

} // namespace

void init_galaxy(ModeInfo* mi)
{
    GalaxyState* gs = galaxy_states.acquire(mi);
    if (!gs)
        return;

    gs->run_steps = mi->cycles;
    gs->left = 0;
    gs->right = mi->width;
    gs->top = 0;
    gs->bottom = mi->height;
    gs->scale = (mi->width + mi->height) * 0.125;
    gs->mid_x = mi->width / 2;
    gs->mid_y = mi->height / 2;

    start_run(mi, *gs);
}

void draw_galaxy(ModeInfo* mi)
{
    GalaxyState* gs = galaxy_states.at(mi);
    if (!gs)
        return;

    for (int i = 0; i < gs->galaxy_count; ++i) {
        Galaxy& g = gs->galaxies[i];
        for (int j = 0; j < g.star_count; ++j)
            step_star(mi, *gs, g, g.stars[j]);
        pull_centres(*gs, i);
        for (int c = 0; c < 3; ++c)
            g.pos[c] += kTimeStep * g.vel[c];
    }

    if (++gs->step > 4 * gs->run_steps)
        start_run(mi, *gs);
}

void release_galaxy(ModeInfo*)
{
    galaxy_states.release(free_galaxies);
}

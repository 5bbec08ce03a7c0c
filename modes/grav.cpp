// Grav: up to twelve planets fall around a fixed star at the origin of a
// three-dimensional space, seen in perspective by a viewer at z = -16 looking
// along +z. Planets are discs that grow as they come nearer; the star is a
// circle outline at the window's centre whose diameter flickers by a pixel.
// Planets do not attract each other, and the system never restarts by itself.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr double kViewerDistance = 16.0;  // the viewer sits at z = -16
constexpr double kNearest = -15.99;       // planets at or behind this z are not shown
constexpr double kMinDistanceSquared = 0.0001;  // keeps the pull finite at the star
constexpr double kPull = 0.02;                   // the star's pull per tick
constexpr double kStarFraction = 0.03125;        // the star's largest diameter: 1/32 of the height
constexpr int kSmallestStar = 2;                 // the star shrinks no further than this
constexpr int32_t kNotShown = -1;                // pixel of a planet that is not shown

struct Planet {
    double pos[3];     // position; the star is at the origin
    double vel[3];     // displacement per tick
    double acc[3];     // acceleration of the last step
    int32_t px, py;    // pixel of the centre, or -1, -1 when not shown
    int32_t diameter;  // drawn diameter in pixels
    int32_t colour;    // a pixel value
};

struct GravState {
    int32_t width, height;
    int32_t x, y;          // scratch: the old pixel of the planet being updated
    int32_t star_size;     // diameter of the star circle
    int32_t planet_count;  // planets in the array; the loops take it as an 8-bit count
    int32_t star_colour;   // a pixel value
    Planet* planets;       // planet_count records
};

PerScreen<GravState> gravs;

// A projected coordinate truncated to a pixel, or `otherwise` when it is not
// finite or does not fit an int.
int32_t truncate_or(double value, int32_t otherwise)
{
    return value > -2147483649.0 && value < 2147483648.0 ? static_cast<int32_t>(value) : otherwise;
}

int32_t largest_star(const GravState& gs) { return static_cast<int32_t>(gs.height * kStarFraction); }

// Projects the planet's centre to (px, py); off behind the viewer it is not shown.
void project(const GravState& gs, Planet& p)
{
    if (p.pos[2] > kNearest) {
        p.px = truncate_or(gs.width * (p.pos[0] / (p.pos[2] + kViewerDistance) + 0.5), kNotShown);
        p.py = truncate_or(gs.height * (p.pos[1] / (p.pos[2] + kViewerDistance) + 0.5), kNotShown);
    } else {
        p.px = kNotShown;
        p.py = kNotShown;
    }
}

// Computed whatever z is; where it is meaningless the planet is not shown anyway.
int32_t projected_diameter(const GravState& gs, const Planet& p)
{
    return truncate_or((gs.height / 5) / (p.pos[2] + kViewerDistance), 0);
}

// A point or a filled disc centred at (x, y), drawn only with its centre inside
// the window (edges included).
void show(ModeInfo* mi, const GravState& gs, int32_t x, int32_t y, int32_t diameter)
{
    if (x < 0 || y < 0 || x > gs.width || y > gs.height)
        return;
    if (diameter < 2)
        XDrawPoint(mi->display, mi->window, mode_gc(mi), x, y);
    else
        XFillArc(mi->display, mi->window, mode_gc(mi), x - diameter / 2, y - diameter / 2,
                 static_cast<unsigned>(diameter), static_cast<unsigned>(diameter), 0, kFullCircle);
}

void draw_star_circle(ModeInfo* mi, const GravState& gs)
{
    XDrawArc(mi->display, mi->window, mode_gc(mi), gs.width / 2 - gs.star_size / 2, gs.height / 2 - gs.star_size / 2,
             static_cast<unsigned>(gs.star_size), static_cast<unsigned>(gs.star_size), 0, kFullCircle);
}

uint32_t random_colour(ModeInfo* mi)
{
    return has_colour(mi) ? mode_pixel(mi, random_below(mode_npixels(mi))) : mi->white_pixel;
}

// The planet loops run over the count as an unsigned 8-bit number.
int loop_count(const GravState& gs) { return static_cast<uint8_t>(gs.planet_count); }

// One step of a planet under the star's pull; each component is finished
// before the next one starts.
void fall(Planet& p)
{
    double d = p.pos[0] * p.pos[0] + p.pos[1] * p.pos[1] + p.pos[2] * p.pos[2];
    if (d < kMinDistanceSquared)
        d = kMinDistanceSquared;
    const double root = std::sqrt(d);
    const double r = root * root * root;
    for (int k = 0; k < 3; ++k) {
        p.acc[k] = -kPull * p.pos[k] / r;
        p.vel[k] += p.acc[k];
        p.pos[k] += p.vel[k];
    }
}

} // namespace

void init_grav(ModeInfo* mi)
{
    GravState* gs = gravs.acquire(mi);
    if (!gs)
        return;

    gs->width = mi->width;
    gs->height = mi->height;
    gs->star_size = largest_star(*gs);

    if (mi->batchcount < 0) {
        std::free(gs->planets);
        gs->planets = nullptr;
        gs->planet_count = 1 + random_below(-mi->batchcount);
    } else {
        gs->planet_count = mi->batchcount;
    }
    if (!gs->planets)
        gs->planets = static_cast<Planet*>(std::calloc(static_cast<size_t>(gs->planet_count), sizeof(Planet)));
    if (!gs->planets)
        gs->planet_count = 0;  // only the star is shown

    XClearWindow(mi->display, mi->window);

    gs->star_colour = static_cast<int32_t>(random_colour(mi));

    // These marks take whatever colour the drawing context holds; the first
    // tick erases them and redraws everything in its own colours.
    for (int i = 0; i < loop_count(*gs); ++i) {
        Planet& p = gs->planets[i];
        p.colour = static_cast<int32_t>(random_colour(mi));
        for (int k = 0; k < 3; ++k)
            p.pos[k] = -7.995 - random_fraction() * -15.99;
        project(*gs, p);
        p.diameter = projected_diameter(*gs, p);
        for (int k = 0; k < 3; ++k)
            p.vel[k] = -0.04 - random_fraction() * -0.08;
        show(mi, *gs, p.px, p.py, p.diameter);
    }
    draw_star_circle(mi, *gs);
}

void draw_grav(ModeInfo* mi)
{
    GravState* gs = gravs.at(mi);
    if (!gs)
        return;

    XSetForeground(mi->display, mode_gc(mi), mi->black_pixel);
    draw_star_circle(mi, *gs);
    const int32_t r = random_below(4);
    if (r == 0 && gs->star_size < largest_star(*gs))
        ++gs->star_size;
    else if (r == 1 && gs->star_size > kSmallestStar)
        --gs->star_size;
    XSetForeground(mi->display, mode_gc(mi), static_cast<unsigned long>(gs->star_colour));
    draw_star_circle(mi, *gs);

    for (int i = 0; i < loop_count(*gs); ++i) {
        Planet& p = gs->planets[i];
        fall(p);
        gs->x = p.px;
        gs->y = p.py;
        project(*gs, p);
        XSetForeground(mi->display, mode_gc(mi), mi->black_pixel);
        show(mi, *gs, gs->x, gs->y, p.diameter);
        p.diameter = projected_diameter(*gs, p);
        XSetForeground(mi->display, mode_gc(mi), static_cast<unsigned long>(p.colour));
        show(mi, *gs, p.px, p.py, p.diameter);
    }
}

void release_grav(ModeInfo*)
{
    gravs.release([](GravState& gs) { std::free(gs.planets); });
}

// Spiral: every frame a ring of dots around a moving centre. The ring's radius
// swells and shrinks, the ring turns a little each frame and its centre drifts
// and bounces, so the rings pile up into a helix-like tube seen end on. Only
// the newest `cycles` rings stay: once the ring buffer is full the oldest ring
// is erased in black before each new one is drawn. The colour creeps through
// the ramp.
//
// Positions and radii are in virtual units in which the window is 10000 high.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr float kVirtualHeight = 10000.0f;
constexpr float kLow = 1000.0f, kHigh = 9000.0f;        // the centre bounces between these, on both axes
constexpr float kCalmLow = 2000.0f, kCalmHigh = 8000.0f;  // a new velocity only well inside
constexpr float kMaxRadius = 2500.0f, kMinRadius = 50.0f;
constexpr double kAngleStep = 0.0001388888888888889;  // 1/7200 per step of the random rotation
constexpr int kRareOdds = 3000;  // "with chance 4 in 3000"
constexpr int kRareHits = 4;
constexpr int kReplayRingsPerFrame = 3;

struct TrailRing {
    float x, y;    // centre, virtual units
    float angle;   // rotation, radians
    float radius;  // virtual units
};

struct SpiralState {
    TrailRing* trail;       // trail_length rings, the oldest overwritten first
    float centre_x, centre_y;
    float angle;            // current rotation, kept in 0..2 pi
    float radius;           // current ring radius
    float d_radius;         // radius change per frame
    float d_angle;          // rotation per frame
    float vel_x, vel_y;     // centre velocity per frame
    int32_t wrapped;        // 1 once the buffer has filled: the oldest ring is erased each frame
    int32_t slot;           // buffer slot of the next ring
    float colour;           // position in the colour ramp
    int32_t width, height;
    float virt_width;       // the window width in virtual units
    float virt_height;      // 10000
    int32_t dots;           // dots per ring
    int32_t trail_length;   // rings kept
    int32_t replay;         // 1 while a refresh replay is under way
    int32_t replay_pos;     // rings replayed so far
    int32_t trail_capacity; // rings the trail holds: a later init asking for more gets a larger one
};

PerScreen<SpiralState> spirals;

bool rare_chance() { return random_below(kRareOdds) < kRareHits; }

// -1 for an odd draw, +1 for an even one.
float random_sign() { return next_random() % 2 != 0 ? -1.0f : 1.0f; }

float random_velocity() { return static_cast<float>(2 * (10 - random_below(20))); }

float random_d_angle() { return static_cast<float>(0.01 + random_below(360) * kAngleStep); }

void draw_ring(ModeInfo* mi, const SpiralState& sp, int k)
{
    const TrailRing& ring = sp.trail[k];
    const float increment = static_cast<float>(kTwoPi / sp.dots);
    for (float a = 0.0f; a < kTwoPi; a += increment) {
        const double theta = static_cast<double>(ring.angle) + a;
        const double vx = ring.x + ring.radius * std::cos(theta);
        const double vy = ring.y + ring.radius * std::sin(theta);
        XDrawPoint(mi->display, mi->window, mode_gc(mi), static_cast<int>(sp.width * vx / sp.virt_width),
                   static_cast<int>(sp.height * vy / sp.virt_height));
    }
}

// One coordinate of the centre moves on and turns back outside 1000..9000.
void move_centre(float& centre, float& velocity, float& stored)
{
    centre += velocity;
    stored = centre;
    if (centre > kHigh || centre < kLow)
        velocity = -velocity;
}

} // namespace

void init_spiral(ModeInfo* mi)
{
    SpiralState* sp = spirals.acquire(mi);
    if (!sp)
        return;

    sp->width = mi->width;
    sp->height = mi->height;
    XClearWindow(mi->display, mi->window);

    // A buffer of at least one ring, so that the slot arithmetic has a modulus.
    sp->trail_length = mi->cycles < 1 ? 1 : mi->cycles;
    if (!hold_buffer(sp->trail, sp->trail_capacity, sp->trail_length))
        return;  // draw and refresh do nothing without a trail
    for (int i = 0; i < sp->trail_length; ++i)
        sp->trail[i] = TrailRing{};

    sp->replay = 0;
    // A window side of 0 counts as 1 here: such a window shows nothing, and
    // the scale stays finite.
    const int scale_width = sp->width < 1 ? 1 : sp->width;
    const int scale_height = sp->height < 1 ? 1 : sp->height;
    sp->virt_height = kVirtualHeight;
    sp->virt_width = static_cast<float>(static_cast<double>(scale_width) / scale_height * kVirtualHeight);

    sp->centre_x = static_cast<float>((5000 - random_below(2000)) * static_cast<double>(sp->virt_width) * 0.0001);
    sp->centre_y = static_cast<float>(5000 - random_below(2000));
    sp->angle = 0.0f;
    sp->radius = static_cast<float>(200 + random_below(200));
    sp->vel_x = random_velocity();
    sp->vel_y = random_velocity();
    const float sign = random_sign();
    sp->d_radius = sign * static_cast<float>(4 + random_below(10));
    sp->d_angle = random_d_angle();
    sp->colour = static_cast<float>(random_below(mode_npixels(mi)));

    sp->wrapped = 0;
    sp->trail[0] = TrailRing{sp->centre_x, sp->centre_y, sp->angle, sp->radius};
    sp->slot = 1 % sp->trail_length;
    if (sp->slot == 0)
        sp->wrapped = 1;

    if (mi->batchcount < -1)
        sp->dots = 1 + random_below(-mi->batchcount);
    else
        sp->dots = mi->batchcount;
    if (sp->dots < 1)
        sp->dots = 1;
}

void draw_spiral(ModeInfo* mi)
{
    SpiralState* sp = spirals.at(mi);
    if (!sp || !sp->trail)
        return;
    TrailRing& ring = sp->trail[sp->slot];

    if (sp->wrapped) {
        XSetForeground(mi->display, mode_gc(mi), mi->black_pixel);
        draw_ring(mi, *sp, sp->slot);
    }

    move_centre(sp->centre_x, sp->vel_x, ring.x);
    move_centre(sp->centre_y, sp->vel_y, ring.y);

    sp->radius += sp->d_radius;
    ring.radius = sp->radius;
    if ((sp->radius > kMaxRadius && sp->d_radius > 0) || (sp->radius < kMinRadius && sp->d_radius < 0))
        sp->d_radius = -sp->d_radius;

    if (rare_chance() && sp->centre_x > kCalmLow && sp->centre_x < kCalmHigh && sp->centre_y > kCalmLow &&
        sp->centre_y < kCalmHigh) {
        sp->vel_x = random_velocity();
        sp->vel_y = random_velocity();
    }

    if (rare_chance()) {
        const bool add = next_random() % 2 != 0;
        const float change = static_cast<float>(1 + random_below(3));
        sp->d_radius += add ? change : -change;
        if (sp->d_radius > 18)
            sp->d_radius = 18;
        else if (sp->d_radius < 4)
            sp->d_radius = 4;
    }

    if (rare_chance())
        sp->d_angle = random_d_angle();
    if (rare_chance())
        sp->d_angle = -sp->d_angle;

    sp->angle += sp->d_angle;
    ring.angle = sp->angle;
    if (sp->angle > kTwoPi)
        sp->angle = static_cast<float>(sp->angle - kTwoPi);
    else if (sp->angle < 0)
        sp->angle = static_cast<float>(sp->angle + kTwoPi);

    const int npixels = mode_npixels(mi);
    if (has_colour(mi)) {
        // A real quotient: 64 colours over 700 frames is 0.09 a frame.
        sp->colour = static_cast<float>(sp->colour + static_cast<double>(npixels) / (2.0 * sp->trail_length));
        if (sp->colour >= npixels)
            sp->colour = 0.0f;
        XSetForeground(mi->display, mode_gc(mi), mode_pixel(mi, static_cast<int>(sp->colour)));
    } else {
        XSetForeground(mi->display, mode_gc(mi), mi->white_pixel);
    }
    draw_ring(mi, *sp, sp->slot);

    if (++sp->slot >= sp->trail_length) {
        sp->slot = 0;
        sp->wrapped = 1;
    }

    if (sp->replay) {
        for (int i = 0; i < kReplayRingsPerFrame; ++i) {
            draw_ring(mi, *sp, (sp->trail_length - sp->replay_pos + sp->slot) % sp->trail_length);
            if (++sp->replay_pos >= sp->trail_length) {
                sp->replay = 0;
                break;
            }
        }
    }
}

void refresh_spiral(ModeInfo* mi)
{
    SpiralState* sp = spirals.at(mi);
    if (!sp || !sp->trail)
        return;
    sp->replay = 1;
    sp->replay_pos = 0;
}

void release_spiral(ModeInfo*)
{
    spirals.release([](SpiralState& sp) { std::free(sp.trail); });
}

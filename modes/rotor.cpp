// Rotor: a chain of rotating arms anchored at the window centre, like a
// mechanical spirograph. Each arm's length and rotation ratio drift linearly
// towards random targets over long legs, and all arms turn with one shared
// angle that creeps forward and then runs back. Every frame adds one segment
// from the tip's previous position to its new one in the next ramp colour and
// erases the oldest segment of a fixed-length trail in black, so a coloured
// worm wanders around the screen.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr int kMinTrail = 2;               // a trail shorter than this could hold no segment
constexpr float kStartRadius = 100;        // every arm's first leg starts from this length...
constexpr float kStartRatio = 10;          // ...and this rotation ratio
constexpr int kRadiusTargets = 40000;      // length targets: -200..199.99 in steps of 0.01
constexpr int kRatioTargets = 2000;        // ratio targets: -10..9.99 in steps of 0.01
constexpr double kTargetStep = 0.01;
constexpr double kRadiusOffset = 200;
constexpr double kRatioOffset = 10;
constexpr int kMinLegFrames = 10000;       // a leg lasts 10000..109999 frames
constexpr int kLegFrameRange = 100000;
constexpr int kAngleStarts = 10000;        // the shared angle starts at 0..3333
constexpr double kAngleStartScale = 0.3333333333333333;
constexpr double kMaxAngle = 10000;
constexpr double kForwardStep = 0.01;      // the shared angle climbs slowly...
constexpr double kBackwardStep = 0.1;      // ...and falls back ten times faster
constexpr int kReplayPerFrame = 3;         // trail segments a refresh redraws per frame

// One arm; the fields are single precision.
struct RotorArm {
    float angle;         // ratio x shared angle
    float radius;        // current length in pixels (negative reverses the arm)
    float start_radius;  // the ends of the current length leg
    float end_radius;
    float radius_steps;  // frames in the current length leg
    float radius_step;   // frames of it done
    float ratio;         // current rotation ratio
    float start_ratio;   // the ends of the current ratio leg
    float end_ratio;
    float ratio_steps;   // frames in the current ratio leg
    float ratio_step;    // frames of it done
};

struct TrailPoint {
    int32_t x, y;
};

struct RotorState {
    int32_t colour;            // ramp slot of the next segment
    int32_t last_x, last_y;    // tip of the previous frame
    int32_t narms;             // number of arms; arms holds this many
    int32_t head, tail;        // trail slot receiving the new tip, and the one after it
    int32_t trail_length;      // remembered tip positions, 2 or more; trail holds this many
    float shared_angle;        // the angle all arms turn with, 0..10000
    int32_t centre_x, centre_y;  // the window centre, where the chain is anchored
    uint8_t first_frame;       // the next draw records a tip but draws nothing
    uint8_t forward;           // shared_angle is growing
    RotorArm* arms;
    TrailPoint* trail;
    int32_t replay;            // a refresh redraw is under way
    int32_t replay_pos;        // its progress, in trail segments
};

PerScreen<RotorState> rotors;

// A random target in 0..count-1 hundredths, shifted down by offset.
float random_target(int count, double offset)
{
    return static_cast<float>(random_below(count) * kTargetStep - offset);
}

float random_leg_frames() { return static_cast<float>(kMinLegFrames + random_below(kLegFrameRange)); }

// Where the leg from start to end stands after step of its steps frames.
float along_leg(float start, float end, float steps, float step)
{
    return static_cast<float>(start + (static_cast<double>(end) - start) / steps * step);
}

// Moves one arm along its legs, starting new legs where they are done, and
// returns the offset its tip adds to the chain.
TrailPoint move_arm(RotorArm& arm, float shared_angle)
{
    if (arm.radius_steps <= arm.radius_step) {
        arm.start_radius = arm.end_radius;
        arm.end_radius = random_target(kRadiusTargets, kRadiusOffset);
        arm.radius_step = 0;
        arm.radius_steps = random_leg_frames();
    }
    if (arm.ratio_steps <= arm.ratio_step) {
        arm.start_ratio = arm.end_ratio;
        arm.end_ratio = random_target(kRatioTargets, kRatioOffset);
        arm.ratio_step = 0;
        arm.ratio_steps = random_leg_frames();
    }
    arm.ratio = along_leg(arm.start_ratio, arm.end_ratio, arm.ratio_steps, arm.ratio_step);
    arm.radius = along_leg(arm.start_radius, arm.end_radius, arm.radius_steps, arm.radius_step);

    arm.angle = static_cast<float>(static_cast<double>(arm.ratio) * shared_angle);
    const TrailPoint offset{static_cast<int32_t>(arm.radius * std::cos(static_cast<double>(arm.angle))),
                            static_cast<int32_t>(arm.radius * std::sin(static_cast<double>(arm.angle)))};
    arm.radius_step += 1;
    arm.ratio_step += 1;
    return offset;
}

void draw_segment(ModeInfo* mi, TrailPoint a, TrailPoint b)
{
    XDrawLine(mi->display, mi->window, mode_gc(mi), a.x, a.y, b.x, b.y);
}

// The shared angle climbs to 10000, then falls back to 0, over and over.
void turn_shared_angle(RotorState& r)
{
    if (r.forward) {
        r.shared_angle = static_cast<float>(r.shared_angle + kForwardStep);
        if (r.shared_angle >= kMaxAngle) {
            r.shared_angle = static_cast<float>(kMaxAngle);
            r.forward = 0;
        }
    } else {
        r.shared_angle = static_cast<float>(r.shared_angle - kBackwardStep);
        if (r.shared_angle <= 0) {
            r.shared_angle = 0;
            r.forward = 1;
        }
    }
}

// A zeroed array of count elements; at least one, so that a count of 0 gives
// an array (and a chain of no arms) on every platform alike.
template <typename T>
T* allocate_zeroed(int32_t count)
{
    return static_cast<T*>(std::calloc(count > 0 ? static_cast<size_t>(count) : 1, sizeof(T)));
}

} // namespace

void init_rotor(ModeInfo* mi)
{
    RotorState* r = rotors.acquire(mi);
    if (!r)
        return;

    r->centre_x = mi->width / 2;
    r->centre_y = mi->height / 2;
    r->replay = 0;

    // The arrays are kept from an earlier init only while they hold the count
    // asked for now; a count that changed gets a new array, so that a longer
    // chain or trail never runs past the old one.
    const int32_t old_narms = r->narms;
    r->narms = mi->batchcount;
    if (r->narms < 0) {
        r->narms = 1 + random_below(-mi->batchcount);
        std::free(r->arms);
        r->arms = nullptr;
    }
    if (r->arms && r->narms != old_narms) {
        std::free(r->arms);
        r->arms = nullptr;
    }
    if (!r->arms) {
        r->arms = allocate_zeroed<RotorArm>(r->narms);
        if (!r->arms)
            return;
    }

    const int32_t old_trail_length = r->trail_length;
    r->trail_length = mi->cycles > 1 ? mi->cycles : kMinTrail;
    if (r->trail && r->trail_length != old_trail_length) {
        std::free(r->trail);
        r->trail = nullptr;
    }
    if (!r->trail) {
        r->trail = allocate_zeroed<TrailPoint>(r->trail_length);
        if (!r->trail)
            return;
    }

    // Every arm starts a new leg at the first draw, from length 100 and ratio 10.
    for (int32_t i = 0; i < r->narms; ++i) {
        RotorArm& arm = r->arms[i];
        arm.end_radius = kStartRadius;
        arm.radius_steps = 1;
        arm.radius_step = 1;
        arm.end_ratio = kStartRatio;
        arm.ratio_steps = 1;
        arm.ratio_step = 1;
    }

    r->colour = random_below(mode_npixels(mi));

    r->head = 0;
    r->tail = 1;
    r->last_x = r->centre_x;
    r->last_y = r->centre_y;
    r->first_frame = 1;
    r->forward = 1;
    r->shared_angle = static_cast<float>(random_below(kAngleStarts) * kAngleStartScale);

    XClearWindow(mi->display, mi->window);
}

void draw_rotor(ModeInfo* mi)
{
    RotorState* r = rotors.at(mi);
    if (!r || !r->arms || !r->trail)
        return;

    TrailPoint tip{r->centre_x, r->centre_y};
    for (int32_t i = 0; i < r->narms; ++i) {
        const TrailPoint offset = move_arm(r->arms[i], r->shared_angle);
        tip.x += offset.x;
        tip.y += offset.y;
    }

    if (r->first_frame) {
        r->first_frame = 0;
    } else {
        XSetForeground(mi->display, mode_gc(mi), mi->black_pixel);
        draw_segment(mi, r->trail[r->head], r->trail[r->tail]);  // the oldest remembered segment
        set_next_ramp_colour(mi, r->colour);
        draw_segment(mi, TrailPoint{r->last_x, r->last_y}, tip);
    }

    r->last_x = tip.x;
    r->last_y = tip.y;
    r->trail[r->head] = tip;
    r->head = (r->head + 1) % r->trail_length;
    r->tail = (r->tail + 1) % r->trail_length;

    turn_shared_angle(*r);

    if (r->replay) {
        for (int n = 0; n < kReplayPerFrame; ++n) {
            const int32_t i = (r->head - r->replay_pos + r->trail_length) % r->trail_length;
            const int32_t j = (i + r->trail_length - 1) % r->trail_length;
            draw_segment(mi, r->trail[i], r->trail[j]);
            if (++r->replay_pos >= r->trail_length) {
                r->replay = 0;
                break;
            }
        }
    }
}

void release_rotor(ModeInfo*)
{
    rotors.release([](RotorState& r) {
        std::free(r.arms);
        std::free(r.trail);
    });
}

// The following frames redraw the remembered trail, a few segments a frame.
void refresh_rotor(ModeInfo* mi)
{
    RotorState* r = rotors.at(mi);
    if (!r || !r->arms || !r->trail)
        return;
    r->replay = 1;
    r->replay_pos = 1;
}

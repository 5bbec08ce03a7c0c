// Lissie: worms that crawl along Lissajous paths. A worm's head sits at
// centre + amplitude x sin(phase) on each axis while the two phase speeds
// wander slowly at random; its body is a trail of up to 99 dots, the oldest
// erased in black as the newest is drawn in the next ramp colour. After
// `cycles` frames the window is cleared and new worms are made.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr int32_t kTrailSlots = 100;  // the ring of dot positions
constexpr int32_t kMinLength = 10;    // a trail is 10..99 dots long
constexpr int32_t kLengthSpread = 90;
constexpr int32_t kMaxWorms = 255;    // the worm loops count in 8 bits
constexpr double kMinStep = 0.01;     // phase increments per frame stay in 0.01..0.15
constexpr double kMaxStep = 0.15;
constexpr double kStepSpread = 0.13999999999999999;      // 0.15 - 0.01
constexpr double kMinDrift = 0.99;                       // a step is scaled by 0.99..1.01 a frame
constexpr double kDriftSpread = 0.020000000000000018;    // 1.01 - 0.99
constexpr int32_t kReplayDotsPerFrame = 3;

struct TrailDot {
    int32_t x, y;  // (0, 0): empty
};

struct Worm {
    double angle_x, angle_y;    // phase angles in radians, kept in 0..2 pi
    double step_x, step_y;      // phase increments per frame, kept in 0.01..0.15
    int32_t centre_x, centre_y; // centre of the path
    int32_t dot_size;           // dot diameter in pixels; 1 draws single pixels
    int32_t amp_x, amp_y;       // path amplitudes, possibly negative
    int32_t length;             // trail length in dots, 10..99
    int32_t head;               // frames since the worm was made; the newest dot is trail[head % 100]
    int32_t replay;             // 1 while a refresh replay of the trail is under way
    int32_t replay_pos;         // how far the replay has gone back from the head
    TrailDot trail[kTrailSlots];
    int32_t colour;             // ramp slot of the next dot drawn
};

struct LissieState {
    int32_t width, height;
    int32_t nworms;    // below 256
    Worm* worms;       // nworms worms
    int32_t frames;    // frames since the last init
    int32_t capacity;  // worms the array holds; a kept array is reused only if it is big enough
};

PerScreen<LissieState> lissies;

// The dot diameter from the catalogue size s: a random 1..min(-s, q) for
// s below -1, single pixels for -1, q for 0, else s but at most q, where q is
// a quarter of the smaller window side (at least 1).
int32_t dot_size_for(int32_t s, int32_t width, int32_t height)
{
    const int32_t q = std::max(std::min(width, height) / 4, 1);
    if (s < -1)
        return 1 + random_below(static_cast<int32_t>(std::min<int64_t>(-static_cast<int64_t>(s), q)));
    if (s == -1)
        return 1;
    if (s == 0)
        return q;
    return std::min(s, q);
}

// A dot inside the window (its left and top edges excluded, so empty trail
// slots are skipped): a pixel, or a circle outline of the worm's dot size.
void draw_dot(ModeInfo* mi, const LissieState& ls, const Worm& w, TrailDot dot)
{
    if (dot.x <= 0 || dot.x > ls.width || dot.y <= 0 || dot.y > ls.height)
        return;
    if (w.dot_size < 2)
        XDrawPoint(mi->display, mi->window, mode_gc(mi), dot.x, dot.y);
    else
        XDrawArc(mi->display, mi->window, mode_gc(mi), dot.x - w.dot_size / 2, dot.y - w.dot_size / 2,
                 static_cast<unsigned>(w.dot_size), static_cast<unsigned>(w.dot_size), 0, kFullCircle);
}

// The step times a random 0.99..1.01, held in 0.01..0.15.
double drift(double step)
{
    step *= kMinDrift + kDriftSpread * random_fraction();
    if (step < kMinStep)
        return kMinStep;
    if (step > kMaxStep)
        return kMaxStep;
    return step;
}

// One frame of a worm: the head moves on, the dot `length` frames old is
// erased, the new one drawn, and a replay under way redraws up to three more.
void advance(ModeInfo* mi, const LissieState& ls, Worm& w)
{
    w.head += 1;
    const int32_t cur = w.head % kTrailSlots;
    const int32_t tail = (w.head - w.length + kTrailSlots) % kTrailSlots;

    w.angle_x += w.step_x;
    w.angle_y += w.step_y;
    if (w.angle_x > kTwoPi)
        w.angle_x -= kTwoPi;
    if (w.angle_y > kTwoPi)
        w.angle_y -= kTwoPi;

    w.step_x = drift(w.step_x);
    w.step_y = drift(w.step_y);

    w.trail[cur].x = static_cast<int32_t>(std::sin(w.angle_x) * w.amp_x) + w.centre_x;
    w.trail[cur].y = static_cast<int32_t>(std::sin(w.angle_y) * w.amp_y) + w.centre_y;

    XSetForeground(mi->display, mode_gc(mi), mi->black_pixel);
    draw_dot(mi, ls, w, w.trail[tail]);

    set_next_ramp_colour(mi, w.colour);
    draw_dot(mi, ls, w, w.trail[cur]);

    if (w.replay) {
        // The replay walks back over the live trail, offsets 1..length-1 from
        // the head; the slot `length` back is the dot just erased, so reaching
        // it ends the replay whether inside the loop or at this step.
        w.replay_pos += 1;
        if (w.replay_pos >= w.length) {
            w.replay = 0;
            return;
        }
        for (int32_t i = 0; i < kReplayDotsPerFrame; ++i) {
            draw_dot(mi, ls, w, w.trail[(cur - w.replay_pos + kTrailSlots) % kTrailSlots]);
            w.replay_pos += 1;
            if (w.replay_pos >= w.length) {
                w.replay = 0;
                break;
            }
        }
    }
}

// A new worm on a path inside the window, its first dot drawn at once.
void make_worm(ModeInfo* mi, const LissieState& ls, Worm& w)
{
    const int32_t width = ls.width, height = ls.height;
    if (has_colour(mi))
        w.colour = random_below(mode_npixels(mi));
    else
        w.colour = static_cast<int32_t>(mi->white_pixel);
    w.dot_size = dot_size_for(mi->size, width, height);

    // Centres in quarter..three quarters of each side, a dot size in from both ends.
    w.centre_x = width / 4 + w.dot_size + random_below((3 * width) / 4 - width / 4 - 2 * w.dot_size + 1);
    w.centre_y = height / 4 + w.dot_size + random_below((3 * height) / 4 - height / 4 - 2 * w.dot_size + 1);
    // Amplitudes that keep the path two dot sizes from the nearer edge.
    w.amp_x = width / 4 - 2 * w.dot_size +
              random_below(std::min(w.centre_x, width - w.centre_x) - width / 4 + 1);
    w.amp_y = height / 4 - 2 * w.dot_size +
              random_below(std::min(w.centre_y, height - w.centre_y) - height / 4 + 1);

    w.length = kMinLength + random_below(kLengthSpread);
    w.head = 0;
    w.replay = 0;

    w.angle_x = random_fraction() * kTwoPi;
    w.angle_y = random_fraction() * kTwoPi;
    w.step_x = kMinStep + kStepSpread * random_fraction();
    w.step_y = kMinStep + kStepSpread * random_fraction();

    for (TrailDot& dot : w.trail)
        dot = TrailDot{0, 0};

    advance(mi, ls, w);
}

} // namespace

void init_lissie(ModeInfo* mi)
{
    LissieState* ls = lissies.acquire(mi);
    if (!ls)
        return;

    ls->width = mi->width;
    ls->height = mi->height;
    const int32_t b = mi->batchcount;
    if (b < -1) {
        std::free(ls->worms);
        ls->worms = nullptr;
        ls->capacity = 0;
        ls->nworms = 1 + random_below(static_cast<int32_t>(std::min<int64_t>(-static_cast<int64_t>(b), kMaxWorms)));
    } else if (b < 1) {
        ls->nworms = 1;
    } else {
        ls->nworms = std::min(b, kMaxWorms);
    }

    ls->frames = 0;
    if (!hold_buffer(ls->worms, ls->capacity, ls->nworms))
        return;  // draw and refresh do nothing without worms

    XClearWindow(mi->display, mi->window);

    for (int32_t i = 0; i < ls->nworms; ++i)
        make_worm(mi, *ls, ls->worms[i]);
}

void draw_lissie(ModeInfo* mi)
{
    LissieState* ls = lissies.at(mi);
    if (!ls || !ls->worms)
        return;

    ls->frames += 1;
    if (ls->frames > mi->cycles) {
        init_lissie(mi);
        return;
    }
    for (int32_t i = 0; i < ls->nworms; ++i)
        advance(mi, *ls, ls->worms[i]);
}

void release_lissie(ModeInfo*)
{
    lissies.release([](LissieState& ls) { std::free(ls.worms); });
}

// The following frames redraw every worm's trail from the head backwards,
// three dots a frame; the window is not cleared.
void refresh_lissie(ModeInfo* mi)
{
    LissieState* ls = lissies.at(mi);
    if (!ls || !ls->worms)
        return;
    for (int32_t i = 0; i < ls->nworms; ++i) {
        ls->worms[i].replay = 1;
        ls->worms[i].replay_pos = 0;
    }
}

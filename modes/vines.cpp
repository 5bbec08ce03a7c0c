// Vines: curling polylines. Each vine grows from a random point of the window;
// every segment turns by an angle that grows with the segment's index and is
// longer than the one before, so the line winds into spirals and loops. Vines
// pile up in random ramp colours until a random number of them has started,
// then the window is cleared and the count begins again.

#include <cmath>
#include <cstdint>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr double kInverseTwoPi = 0.15915494309189535;  // 1 / 2 pi
constexpr int kTurnMin = 60, kTurnChoices = 720;        // a vine's turning step: 60..779
constexpr int kLengthMin = 100, kLengthChoices = 3000;  // its segments: 100..3099
constexpr int kScaleMin = 10, kScaleChoices = 10;       // its scale, in lengths per pixel: 10..19
constexpr int kVinesMin = 30, kVinesChoices = 100;      // vines in one picture: 30..129

struct VinesState {
    int32_t angle;           // turning accumulator: a whole number taken as radians
    int32_t x1, y1;          // previous end of the vine, scaled units from its origin, y up
    int32_t x2, y2;          // current end of the vine, likewise
    int32_t segment;         // index of the next segment to draw
    int32_t length;          // segments of the current vine
    int32_t vines_left;      // vines still to start before the window is cleared
    int32_t scale;           // scaled units per pixel
    int32_t turn;            // the vine's turning step
    int32_t origin_x, origin_y;  // where the vine starts, window pixels
};

PerScreen<VinesState> vines;

// The next vine: a new origin, turning step, length, scale and colour.
void start_vine(ModeInfo* mi, VinesState& v)
{
    v.origin_x = random_below(mi->width);
    v.origin_y = random_below(mi->height);
    v.turn = random_below(kTurnChoices) + kTurnMin;
    v.length = random_below(kLengthChoices) + kLengthMin;
    v.scale = (random_below(kScaleChoices) + kScaleMin) * v.length;

    v.x2 = 1;
    v.segment = v.angle = v.x1 = v.y1 = v.y2 = 0;

    if (has_colour(mi))
        XSetForeground(mi->display, mode_gc(mi), mode_pixel(mi, random_below(mode_npixels(mi))));
    else
        XSetForeground(mi->display, mode_gc(mi), mi->white_pixel);
}

// The angle wraps like the 32-bit integer it is.
int32_t wrapping_add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

} // namespace

void init_vines(ModeInfo* mi)
{
    VinesState* v = vines.acquire(mi);
    if (!v)
        return;

    v->segment = 0;
    v->length = 0;
    v->vines_left = random_below(kVinesChoices) + kVinesMin;

    XClearWindow(mi->display, mi->window);
}

void draw_vines(ModeInfo* mi)
{
    VinesState* v = vines.at(mi);
    if (!v)
        return;

    if (v->segment >= v->length) {
        if (--v->vines_left == 0)
            init_vines(mi);  // the vine that emptied the count opens the next picture
        start_vine(mi, *v);
    }

    // A batchcount of 0 or less, or one running past the vine's end, draws the rest of the vine.
    const int64_t wanted_end = static_cast<int64_t>(v->segment) + mi->batchcount;
    const int32_t end = wanted_end <= v->segment || wanted_end > v->length ? v->length
                                                                           : static_cast<int32_t>(wanted_end);

    while (v->segment < end) {
        XDrawLine(mi->display, mi->window, mode_gc(mi), v->origin_x + v->x1 / v->scale,
                  v->origin_y - v->y1 / v->scale, v->origin_x + v->x2 / v->scale, v->origin_y - v->y2 / v->scale);
        v->angle = wrapping_add(v->angle, v->segment * v->turn);
        v->x1 = v->x2;
        v->y1 = v->y2;
        v->x2 += static_cast<int32_t>(std::cos(v->angle) * 360 * kInverseTwoPi * v->segment);
        v->y2 += static_cast<int32_t>(std::sin(v->angle) * 360 * kInverseTwoPi * v->segment);
        ++v->segment;
    }
}

void release_vines(ModeInfo*) { vines.release(); }

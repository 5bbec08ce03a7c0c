// Clock: up to 16 round analogue clocks of random sizes and colours scattered
// over the window without overlapping, each showing the local time with an
// hour, a minute and a second hand and a dot at twelve o'clock. The hands are
// erased and redrawn whenever the wall-clock second changes; every `cycles`
// ticks the clocks are erased and laid out afresh.

#include "modes/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr int kMinClockSize = 16;      // smallest face diameter, and the floor of the window's short side
constexpr int kPlacingAttempts = 8;    // tries to find a free place before a layout ends
constexpr int kMinLayoutTicks = 50;    // init's clamp of the first layout's age
constexpr int kMaxLayoutTicks = 1000;

// Proportions of a clock, in 1/200 of its face diameter.
constexpr int kScale = 200;
constexpr int kHourLength = 50, kMinuteLength = 75, kSecondLength = 80;
constexpr int kHourWidth = 10, kMinuteWidth = 5, kSecondWidth = 2;
constexpr int kDotSize = 9, kFaceWidth = 9, kDotOffset = 90;

// The hand angles multiply by rounded reciprocals, never divide: x * (1.0 / 60)
// and x / 60 can differ in the last bit, which moves a hand's end by a pixel.
constexpr double kHoursPerSecond = 1.0 / 3600;  // 0.0002777777777777778
constexpr double kPerSixty = 1.0 / 60;          // minutes per second, hours per minute: 0.016666666666666666
constexpr double kSixth = 1.0 / 6;              // pi * (1/6) radians per hour: 0.16666666666666666
constexpr double kThirtieth = 1.0 / 30;         // pi * (1/30) radians per minute: 0.03333333333333333
constexpr double kRadiansPerSecond = kPi / 30;  // one rounded double for the second hand: 0.10471975511965977
static_assert(kHoursPerSecond == 0.0002777777777777778 && kPerSixty == 0.016666666666666666 &&
                  kSixth == 0.16666666666666666 && kThirtieth == 0.03333333333333333 &&
                  kRadiansPerSecond == 0.10471975511965977,
              "the hands are placed with these very doubles");


struct Hand {
    int32_t length;  // from the centre to the tip
    int32_t width;   // line width; the ends get discs of this diameter
    int32_t colour;  // pixel value
};

struct Clock {
    Hand hour_hand, minute_hand, second_hand;
    int32_t x, y;         // centre
    int32_t size;         // diameter of the face
    int32_t radius;       // half-extent used when placing: face_width + size/2 + 1
    int32_t dot_size;     // diameter of the twelve o'clock dot
    int32_t dot_offset;   // its distance above the centre
    int32_t face_width;   // line width of the face circle
    int32_t face_colour;  // pixel values
    int32_t dot_colour;
    std::tm time;         // the local time the hands show
};

struct ClockState {
    Clock* clocks;        // clock_count records, owned
    std::time_t last_time;  // the calendar time last read
    int32_t tick;         // ticks since the last layout
    int32_t width, height;
    int32_t clock_count;  // how many clocks a layout tries to place
    int32_t shown_count;  // how many the last layout placed
    int32_t redraw;       // set by refresh: the next tick draws every clock
};

PerScreen<ClockState> clock_states;

std::time_t real_time() { return std::time(nullptr); }

ClockTimeSource time_source = real_time;

// The local time of `t`; a time the library cannot break down leaves `shown` as it was.
void break_down(std::time_t t, std::tm& shown)
{
    if (const std::tm* local = std::localtime(&t))
        shown = *local;
}

// A random integer in a..b when a <= b; when b < a (a clock larger than the
// window) it falls between them, near the middle of the window's side.
int32_t random_between(int32_t a, int32_t b)
{
    return static_cast<int32_t>(random_fraction() * (b - a + 1) + a);
}

int32_t face_size(const ModeInfo* mi, const ClockState& s)
{
    const int32_t size = mi->size;
    const int32_t largest = std::max(kMinClockSize, std::min(s.width, s.height));
    if (size < -kMinClockSize)
        return kMinClockSize + random_below(std::min(-size, largest) - kMinClockSize + 1);
    if (size == 0)
        return largest;
    if (size < kMinClockSize)
        return kMinClockSize;
    return std::min(size, largest);
}

bool collides(const Clock& earlier, const Clock& c)
{
    const int64_t dx = earlier.x - c.x;
    const int64_t dy = earlier.y - c.y;
    const int64_t distance = static_cast<int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    return distance < (earlier.size + earlier.face_width + c.face_width + c.size) / 2;
}

// Gives clock c a size, colours and a place clear of clocks 0..c-1.
bool place_clock(ModeInfo* mi, ClockState& s, int c)
{
    Clock& k = s.clocks[c];
    for (int attempt = 0; attempt < kPlacingAttempts; ++attempt) {
        k.size = face_size(mi, s);
        k.hour_hand.length = k.size * kHourLength / kScale;
        k.minute_hand.length = k.size * kMinuteLength / kScale;
        k.second_hand.length = k.size * kSecondLength / kScale;
        k.dot_size = k.size * kDotSize / kScale;
        k.face_width = k.size * kFaceWidth / kScale;
        k.hour_hand.width = k.size * kHourWidth / kScale;
        k.minute_hand.width = k.size * kMinuteWidth / kScale;
        k.second_hand.width = k.size * kSecondWidth / kScale;
        k.dot_offset = k.size * kDotOffset / kScale;
        k.radius = k.face_width + k.size / 2 + 1;

        if (has_colour(mi)) {
            k.face_colour = mode_pixel(mi, random_below(mode_npixels(mi)));
            k.dot_colour = mode_pixel(mi, random_below(mode_npixels(mi)));
            k.hour_hand.colour = mode_pixel(mi, random_below(mode_npixels(mi)));
            k.minute_hand.colour = mode_pixel(mi, random_below(mode_npixels(mi)));
            k.second_hand.colour = mode_pixel(mi, random_below(mode_npixels(mi)));
        }

        k.x = random_between(k.radius, s.width - k.radius);
        k.y = random_between(k.radius, s.height - k.radius);

        bool clear = true;
        for (int i = 0; i < c && clear; ++i)
            clear = !collides(s.clocks[i], k);
        if (clear)
            return true;
    }
    return false;
}

// Places clocks 0.. until one finds no free place; that one and the rest stay hidden.
void lay_out(ModeInfo* mi, ClockState& s)
{
    for (int c = 0; c < s.shown_count; ++c) {
        if (!place_clock(mi, s, c)) {
            s.shown_count = c;
            return;
        }
    }
}

void set_line_width(ModeInfo* mi, int32_t width)
{
    XSetLineAttributes(mi->display, mode_gc(mi), static_cast<unsigned>(width), LineSolid, CapNotLast, JoinMiter);
}

void point_or_disc(ModeInfo* mi, int32_t px, int32_t py, int32_t diameter)
{
    if (diameter <= 1)
        XDrawPoint(mi->display, mi->window, mode_gc(mi), px, py);
    else
        XFillArc(mi->display, mi->window, mode_gc(mi), px - diameter / 2, py - diameter / 2,
                 static_cast<unsigned>(diameter), static_cast<unsigned>(diameter), 0, kFullCircle);
}

// Angles in radians, clockwise from 3 o'clock on a screen whose y grows downward.
double hour_angle(const std::tm& t)
{
    return (t.tm_sec * kHoursPerSecond + (t.tm_hour + t.tm_min * kPerSixty)) * kPi * kSixth - kHalfPi;
}
double minute_angle(const std::tm& t)
{
    return (t.tm_min + t.tm_sec * kPerSixty) * kPi * kThirtieth - kHalfPi;
}
double second_angle(const std::tm& t) { return t.tm_sec * kRadiansPerSecond - kHalfPi; }

void draw_hand(ModeInfo* mi, const Clock& k, const Hand& hand, double angle, bool on)
{
    XSetForeground(mi->display, mode_gc(mi), on ? static_cast<unsigned long>(hand.colour) : mi->black_pixel);
    set_line_width(mi, hand.width);
    point_or_disc(mi, k.x, k.y, hand.width);
    const int32_t dx = static_cast<int32_t>(hand.length * std::cos(angle));
    const int32_t dy = static_cast<int32_t>(hand.length * std::sin(angle));
    XDrawLine(mi->display, mi->window, mode_gc(mi), k.x, k.y, k.x + dx, k.y + dy);
    point_or_disc(mi, k.x + dx, k.y + dy, hand.width);
}

void draw_hands(ModeInfo* mi, const Clock& k, bool on)
{
    draw_hand(mi, k, k.hour_hand, hour_angle(k.time), on);
    draw_hand(mi, k, k.minute_hand, minute_angle(k.time), on);
    draw_hand(mi, k, k.second_hand, second_angle(k.time), on);
}

// The whole clock in its colours (on) or in black (off).
void draw_clock_face(ModeInfo* mi, const Clock& k, bool on)
{
    XSetForeground(mi->display, mode_gc(mi), on ? static_cast<unsigned long>(k.face_colour) : mi->black_pixel);
    set_line_width(mi, k.face_width);
    XDrawArc(mi->display, mi->window, mode_gc(mi), k.x - k.size / 2, k.y - k.size / 2,
             static_cast<unsigned>(k.size), static_cast<unsigned>(k.size), 0, kFullCircle);

    set_line_width(mi, 1);
    XSetForeground(mi->display, mode_gc(mi), on ? static_cast<unsigned long>(k.dot_colour) : mi->black_pixel);
    point_or_disc(mi, k.x, k.y - k.dot_offset, k.dot_size);

    draw_hands(mi, k, on);
}

void draw_shown_clocks(ModeInfo* mi, const ClockState& s, bool on)
{
    for (int c = 0; c < s.shown_count; ++c)
        draw_clock_face(mi, s.clocks[c], on);
}

// Moves the hands of one clock to the time read now.
void update_clock(ModeInfo* mi, ClockState& s, Clock& k)
{
    draw_hands(mi, k, false);
    s.last_time = time_source();
    break_down(s.last_time, k.time);
    draw_hands(mi, k, true);
}

} // namespace

void set_clock_time_source(ClockTimeSource source) { time_source = source ? source : real_time; }

void init_clock(ModeInfo* mi)
{
    ClockState* s = clock_states.acquire(mi);
    if (!s)
        return;

    s->redraw = 0;
    s->width = mi->width;
    s->height = mi->height;
    XClearWindow(mi->display, mi->window);

    if (mi->batchcount < -1) {
        std::free(s->clocks);
        s->clocks = nullptr;
        s->clock_count = 1 + random_below(-mi->batchcount);
    } else if (mi->batchcount < 1) {
        s->clock_count = 1;
    } else {
        s->clock_count = mi->batchcount;
    }
    if (!s->clocks) {
        s->clocks = static_cast<Clock*>(std::malloc(static_cast<size_t>(s->clock_count) * sizeof(Clock)));
        if (!s->clocks)
            return;  // draw does nothing without clocks
    }

    s->tick = std::min(std::max(mi->cycles, kMinLayoutTicks), kMaxLayoutTicks);

    for (int c = 0; c < s->clock_count; ++c) {
        Clock& k = s->clocks[c];
        k.face_colour = k.dot_colour = static_cast<int32_t>(mi->white_pixel);
        k.hour_hand.colour = k.minute_hand.colour = k.second_hand.colour = static_cast<int32_t>(mi->white_pixel);
        s->last_time = time_source();
    }
    for (int c = 0; c < s->clock_count; ++c) {
        s->clocks[c].time = std::tm{};
        break_down(s->last_time, s->clocks[c].time);
    }

    s->shown_count = s->clock_count;
    lay_out(mi, *s);
}

void draw_clock(ModeInfo* mi)
{
    ClockState* s = clock_states.at(mi);
    if (!s || !s->clocks)
        return;

    if (++s->tick >= mi->cycles) {
        s->tick = 0;
        draw_shown_clocks(mi, *s, false);
        s->shown_count = s->clock_count;
        lay_out(mi, *s);
        draw_shown_clocks(mi, *s, true);
        s->redraw = 0;
    } else if (time_source() != s->last_time) {
        for (int c = 0; c < s->shown_count; ++c)
            update_clock(mi, *s, s->clocks[c]);
    }

    if (s->redraw) {
        draw_shown_clocks(mi, *s, true);
        s->redraw = 0;
    }
}

void release_clock(ModeInfo*)
{
    clock_states.release([](ClockState& s) { std::free(s.clocks); });
}

void refresh_clock(ModeInfo* mi)
{
    if (ClockState* s = clock_states.at(mi))
        s->redraw = 1;
}

#include "driver/window_modes.h"

#include <cstdint>

#include "xdraw/Xapi.h"
#include "xdraw/utils.h"

namespace {

// The longest change period: half the tick counter's range, so that the
// time run, taken modulo 2^32, still tells a period that has come from one
// that has not.
constexpr uint32_t kLongestChange = 0x7FFFFFFFu;

ModePlan plan;               // the leader's plan
int32_t lead_second = 0;     // the calendar second the leader started in
WindowMode* leader = nullptr;
WindowMode* windows = nullptr;  // every window started and not ended, newest first
int joined = 0;              // the windows that joined the leader so far

// The run's generator seeded with `second` and advanced by `draws` draws.
void seed_past_draws(DriverRun* run, int32_t second, int draws)
{
    ActiveRandomState active(run->random_state);
    seed_random(second);
    for (int i = 0; i < draws; ++i)
        next_random();
}

// One draw of the run's generator, spent on a pick whose row is given.
void spend_draw(DriverRun* run)
{
    ActiveRandomState active(run->random_state);
    next_random();
}

// The rows the windows other than `w` run.
ModeSet rows_of_others(const WindowMode* w)
{
    ModeSet rows = 0;
    for (const WindowMode* other = windows; other; other = other->next)
        if (other != w && other->run->current_mode)
            rows |= 1u << other->run->chosen_index;
    return rows;
}

bool follows_leader(const WindowMode* w) { return w != leader && plan.monitors == kMonitorsSameMode; }

// A joining window's start: its draw of the sequence the leader's second
// begins, then a mode of its own or the leader's.
void start_joining(WindowMode* w)
{
    seed_past_draws(w->run, lead_second, w->place);
    if (plan.monitors == kMonitorsSameMode) {
        spend_draw(w->run);
        start_run_row(w->run, leader->run->chosen_index);
    } else {
        start_run_next(w->run, rows_of_others(w));
    }
}

// The old mode released and the window black before the next mode starts.
void stop_and_clear(WindowMode* w)
{
    stop_run(w->run);
    ActiveSurface active(w->run->surface);
    XClearWindow(nullptr, active_drawing_surface().window);
}

// A change of mode: the next pick off the row before (and, with modes of
// their own, off the other windows' rows while enough are allowed); the
// windows following the leader take its new row.
void change_mode(WindowMode* w, uint32_t now_ms)
{
    const int before = w->run->chosen_index;
    const ModeSet others = plan.monitors == kMonitorsOwnMode ? rows_of_others(w) : 0;
    stop_and_clear(w);
    start_run_next(w->run, rows_to_avoid(allowed_mode_set(), before, others));
    w->started_ms = now_ms;
    if (w != leader)
        return;
    for (WindowMode* other = windows; other; other = other->next) {
        if (!follows_leader(other))
            continue;
        stop_and_clear(other);
        spend_draw(other->run);
        start_run_row(other->run, w->run->chosen_index);
        other->started_ms = now_ms;
    }
}

void add_window(WindowMode* w)
{
    w->next = windows;
    windows = w;
}

} // namespace

void lead_window_mode(WindowMode* w, DriverRun* run, int32_t second, uint32_t now_ms, const ModePlan& lead_plan)
{
    plan = lead_plan;
    lead_second = second;
    leader = w;
    joined = 0;
    announce_screens(plan.windows);
    w->run = run;
    w->place = 0;
    add_window(w);
    start_run_for_second(run, second);
    w->started_ms = now_ms;
}

void join_window_mode(WindowMode* w, DriverRun* run, uint32_t now_ms)
{
    if (!leader) {
        lead_window_mode(w, run, lead_second, now_ms, ModePlan{});
        return;
    }
    w->run = run;
    w->place = ++joined;
    add_window(w);
    start_joining(w);
    w->started_ms = now_ms;
}

int tick_window_mode(WindowMode* w, uint32_t now_ms)
{
    if (!follows_leader(w) && mode_change_due(w->started_ms, now_ms, plan.change_ms))
        change_mode(w, now_ms);
    return tick_run(w->run);
}

void end_window_mode(WindowMode* w)
{
    if (w->run->current_mode)
        stop_run(w->run);
    for (WindowMode** link = &windows; *link; link = &(*link)->next) {
        if (*link == w) {
            *link = w->next;
            break;
        }
    }
    w->next = nullptr;
    if (w == leader) {
        leader = nullptr;
        plan = ModePlan{};
    }
}

const ModePlan& current_mode_plan() { return plan; }

uint32_t mode_change_period(int32_t minutes, uint32_t minute_ms)
{
    if (minutes <= 0)
        return 0;
    const uint64_t period = static_cast<uint64_t>(minutes) * minute_ms;
    return period > kLongestChange ? kLongestChange : static_cast<uint32_t>(period);
}

bool mode_change_due(uint32_t started_ms, uint32_t now_ms, uint32_t period_ms)
{
    return period_ms != 0 && now_ms - started_ms >= period_ms;
}

ModeSet rows_to_avoid(ModeSet allowed, int before, ModeSet others)
{
    allowed &= kAllModes;
    if (!allowed)
        allowed = kAllModes;
    const ModeSet before_row = before >= 0 && before < kModeCount ? 1u << before : 0;
    const ModeSet both = before_row | others;
    return allowed & ~both ? both : before_row;
}

// Which mode each of the process's saver windows runs, and when it moves on
// to another. The first window started leads (the full-screen window, or a
// preview); the windows over the other monitors join it and run a mode of
// their own or the leader's, as the user chose. With a change period every
// window moves on to the next mode when its time comes; windows running the
// leader's mode follow the leader instead.
//
// Every start spends draws of the window's own generator, seeded with the
// leader's start second: the leader picks with the first draw of that
// sequence, the first window to join with the second, and so on, so that the
// leader picks and draws exactly as a saver alone on its monitor would.
#pragma once

#include <cstdint>

#include "driver/mode_choice.h"
#include "driver/velm.h"

// How the windows of one saver run their modes, fixed when the leader starts.
struct ModePlan {
    OtherMonitors monitors = kMonitorsBlack;  // what the joining windows run
    int windows = 1;                          // how many windows will run at once: the screens announced
    uint32_t change_ms = 0;                   // how long a mode runs before the next; 0 never
};

// One window's place among the windows. The caller opens the driver run on
// the window's surface before the start and closes it after the end.
struct WindowMode {
    DriverRun* run;        // the window's mode
    int place;             // 0 the leader; 1, 2... the joining windows in the order they joined
    uint32_t started_ms;   // the tick count when its mode started
    WindowMode* next;      // the next window in the list, newest first
};

// Starts the leading window's mode as a saver started at calendar second
// `second`, announcing plan.windows screens first. Any earlier plan is over.
void lead_window_mode(WindowMode* w, DriverRun* run, int32_t second, uint32_t now_ms, const ModePlan& plan);
// Starts a window over another monitor beside the leader: a mode of its own,
// kept off the rows the other windows run while the allowed set holds others,
// or the leader's row. Without a leader it leads, on the default plan.
void join_window_mode(WindowMode* w, DriverRun* run, uint32_t now_ms);
// One tick of the window: the change of mode first when its time has come
// (for the leader with windows following it, theirs too), then one draw.
// Returns the milliseconds until the window's next tick.
int tick_window_mode(WindowMode* w, uint32_t now_ms);
// Stops the window's mode and takes it off the list; the leader's end ends the plan.
void end_window_mode(WindowMode* w);

// The plan the leader started with (the default plan when none leads).
const ModePlan& current_mode_plan();

// A change period of `minutes` minutes of `minute_ms` milliseconds each.
uint32_t mode_change_period(int32_t minutes, uint32_t minute_ms);
// Whether a mode started at `started_ms` has run its period at `now_ms`; the
// tick counter wraps, so the time run is taken modulo 2^32. A period of 0 never
// comes.
bool mode_change_due(uint32_t started_ms, uint32_t now_ms, uint32_t period_ms);
// The rows a change of mode keeps off: the row before and the rows in
// `others` (what the other windows run), or the row before alone when the
// allowed set holds no row besides all of those. A pick that avoids every
// allowed row picks among all of them, so a single allowed row stays on.
ModeSet rows_to_avoid(ModeSet allowed, int before, ModeSet others);

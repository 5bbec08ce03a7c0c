// The user's choice of modes and pace, as the saver honours it: which
// catalogue rows the pick may fall on, the stored text that names them, and
// how fast ticks may follow each other.
#pragma once

#include <cstdint>
#include <string>

#include "modes/mode.h"

// A set of catalogue rows: bit i stands for row i.
typedef uint32_t ModeSet;
constexpr ModeSet kAllModes = (1u << kModeCount) - 1;

// How fast ticks may follow each other.
enum ModePace : int32_t {
    kPaceAsDesigned = 0,  // the catalogue's periods, galaxy back to back
    kPaceGentle = 1,      // no tick closer than kGentlePeriod to the one before
};
constexpr int kGentlePeriod = 16;  // ms

// The rows named in a stored value: catalogue names separated by commas,
// blanks around a name ignored, letter case ignored, unknown names skipped.
// A null or empty text, or one that names no known mode, is every mode.
ModeSet parse_mode_set(const char* text);
// The stored text of a set: the rows' names in catalogue order, joined by
// commas. The empty set gives the empty text.
std::string format_mode_set(ModeSet set);
// The number of rows in a set.
int mode_set_size(ModeSet set);

// The row a pick's one draw selects: the (draw modulo k)-th row of the
// allowed set in catalogue order, k its size. The empty set (or one holding
// no catalogue row) is taken as every row, so with every row allowed this is
// draw modulo 29.
int pick_allowed_row(int32_t draw, ModeSet allowed);
// The same pick kept off the rows in `avoid` while the allowed set holds
// others: pick_allowed_row over the allowed rows not avoided, or over the
// whole allowed set when every one of them is avoided.
int pick_allowed_row_avoiding(int32_t draw, ModeSet allowed, ModeSet avoid);
// The row a saver started in calendar second `second` picks among `allowed`:
// the generator seeded with the second, one draw, pick_allowed_row_avoiding. The
// generator is left where the pick leaves it, as the row's init finds it.
int pick_row_for_second(int32_t second, ModeSet allowed, ModeSet avoid = 0);

// A stored pace word: 1 is gentle, anything else as designed.
ModePace pace_from_word(uint32_t word);

// What the monitors other than the primary show.
enum OtherMonitors : int32_t {
    kMonitorsBlack = 0,     // a black cover each
    kMonitorsOwnMode = 1,   // a mode of their own each, picked with the next draws
    kMonitorsSameMode = 2,  // the primary's mode, each with its own state
};
// A stored monitors word: 1 and 2 as above, anything else black.
OtherMonitors monitors_from_word(uint32_t word);

// The minutes after which a window moves on to another mode; 0 is never.
constexpr int32_t kCycleChoices[] = {0, 1, 2, 5, 10, 30};
// A stored cycle word: one of kCycleChoices, anything else 0 (never).
int32_t cycle_from_word(uint32_t word);

// Which drawing route the saver's windows use.
enum DrawingRoute : int32_t {
    kRouteFrame = 0,  // the drawing layer paints a frame in memory, presented where it changed
    kRouteGdi = 1,    // the drawing layer calls the platform's GDI on the window
};
// A stored route text: "gdi" (letter case ignored) is the platform's GDI,
// anything else, or none, the frame.
DrawingRoute route_from_text(const char* text);
// The period a tick answers under a pace, from the row's own period in ms.
int paced_period(int period, ModePace pace);

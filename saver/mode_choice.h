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

// A stored pace word: 1 is gentle, anything else as designed.
ModePace pace_from_word(uint32_t word);
// The period a tick answers under a pace, from the row's own period in ms.
int paced_period(int period, ModePace pace);

// The value rules of the user's settings, kept free of the platform so that
// both builds test them: what the General page's delay box and sensitivity
// list can hold. The page applies them to what is typed and chosen, and the
// registry read applies them to what is stored, so the saver never acts on a
// value the page could not have produced.
#pragma once

#include <cstdint>

namespace settings_rules {

constexpr int32_t kDelayShownLow = 0;    // the delay box's range, in the unit shown
constexpr int32_t kDelayShownHigh = 99;
constexpr int32_t kUnitSeconds = 0;
constexpr int32_t kUnitMinutes = 1;
constexpr int32_t kSecondsPerMinute = 60;

// Seconds in one step of the unit: 60 for minutes, else 1.
int32_t SecondsPerStep(int32_t unit);

// A number typed into the delay box, in the unit shown: the delay in seconds,
// with the number brought into the box's range first.
int32_t TypedPasswordDelay(long long typed, int32_t unit);

// The number the delay box shows for a delay in seconds (whole units).
int32_t ShownPasswordDelay(int32_t delay_seconds, int32_t unit);

// A stored delay (the registry's 32 bits, read unsigned) as the page can
// hold it: at most 99 of the unit. A delay within that is kept as it is,
// even when it is no whole number of minutes.
int32_t StoredPasswordDelay(uint32_t stored_seconds, int32_t unit);

// The threshold of a mouse-sensitivity entry: the integer after the text's
// last comma (blanks before it allowed). False when there is none.
bool EntryThreshold(const char* entry_text, int32_t* threshold);

// The entry of the list whose threshold is nearest to a stored threshold
// (read unsigned, as the registry holds it); of two equally near, the more
// sensitive (lower) one. -1 when the list is empty.
int NearestEntry(uint32_t threshold, const int32_t* thresholds, int count);

} // namespace settings_rules

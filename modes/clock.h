// The clock mode's one seam: where it reads the calendar time. The saver reads
// the real clock; tests and the render tool install a source of their own so
// that a run of the clock mode draws the same frames every time.
#pragma once

#include <ctime>

// Answers the current calendar time in whole seconds since 1970-01-01 00:00 UTC.
typedef std::time_t (*ClockTimeSource)();

// Makes the clock mode read its time from `source`; null goes back to the real clock.
void set_clock_time_source(ClockTimeSource source);

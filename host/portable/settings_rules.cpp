/*
 * Clamps and converts the delay and mouse-threshold values using plain arithmetic, with no state
 * kept between calls. Delays are held in seconds, so the unit matters only for the limit and the
 * displayed number.
 */
#include "host/portable/settings_rules.h"

#include <cstdlib>
#include <cstring>

namespace settings_rules {

int32_t SecondsPerStep(int32_t unit) { return unit == kUnitMinutes ? kSecondsPerMinute : 1; }

int32_t TypedPasswordDelay(long long typed, int32_t unit)
{
    // Clamped while still 64-bit, so neither the cast nor the multiplication can overflow: 150
    // typed as minutes becomes 99, then 5940 seconds.
    const long long shown = typed < kDelayShownLow ? kDelayShownLow : typed > kDelayShownHigh ? kDelayShownHigh : typed;
    return static_cast<int32_t>(shown) * SecondsPerStep(unit);
}

int32_t ShownPasswordDelay(int32_t delay_seconds, int32_t unit) { return delay_seconds / SecondsPerStep(unit); }

int32_t StoredPasswordDelay(uint32_t stored_seconds, int32_t unit)
{
    const uint32_t highest = static_cast<uint32_t>(kDelayShownHigh * SecondsPerStep(unit));
    return static_cast<int32_t>(stored_seconds > highest ? highest : stored_seconds);
}

bool EntryThreshold(const char* entry_text, int32_t* threshold)
{
    const char* comma = std::strrchr(entry_text, ',');
    if (!comma)
        return false;
    char* end;
    // Base 0 accepts hex and octal too; strtoll saturates on overflow, and the clamp below narrows
    // the result to 32 bits.
    const long long value = std::strtoll(comma + 1, &end, 0);
    if (end == comma + 1)
        return false;
    *threshold = static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
    return true;
}

int NearestEntry(uint32_t threshold, const int32_t* thresholds, int count)
{
    int nearest = -1;
    long long nearest_distance = 0;
    for (int i = 0; i < count; ++i) {
        // Widened first, since the gap between an unsigned and a signed 32-bit value may not fit
        // in 32 bits.
        const long long distance = std::llabs(static_cast<long long>(threshold) - thresholds[i]);
        const bool nearer = nearest < 0 || distance < nearest_distance ||
                            (distance == nearest_distance && thresholds[i] < thresholds[nearest]);
        if (nearer) {
            nearest = i;
            nearest_distance = distance;
        }
    }
    return nearest;
}

} // namespace settings_rules

// The value rules of the delay box and the sensitivity list: what a typed
// or stored value becomes before anything acts on it.

#include <gtest/gtest.h>

#include "host/portable/settings_rules.h"

using namespace settings_rules;

namespace {

// The typed number is limited to 0..99 first and only then turned into seconds: 3 minutes give
// 180, and 100 minutes become 99 * 60 = 5940.
TEST(HostSettingsRules, ATypedDelayIsBroughtIntoTheBoxsRange)
{
    struct Case {
        // Wider than 32 bits so that oversized input reaches the rule uncut. Cut to a signed
        // 32-bit value, 4294967295 would be -1 and give 0 instead of 5940.
        long long typed;
        int32_t unit;
        int32_t seconds;
    } cases[] = {
        {0, kUnitSeconds, 0},          {1, kUnitSeconds, 1},          {99, kUnitSeconds, 99},
        {100, kUnitSeconds, 99},       {-1, kUnitSeconds, 0},         {99999999999LL, kUnitSeconds, 99},
        {-99999999999LL, kUnitSeconds, 0}, {3, kUnitMinutes, 180},    {99, kUnitMinutes, 5940},
        {100, kUnitMinutes, 5940},     {-1, kUnitMinutes, 0},         {99999999999LL, kUnitMinutes, 5940},
        {4294967295LL, kUnitMinutes, 5940},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypedPasswordDelay(c.typed, c.unit), c.seconds) << c.typed << " in unit " << c.unit;
}

// A stored delay is already in seconds whichever unit is chosen; the unit only sets the upper
// limit, 99 or 5940. So 300 stays 300 under minutes but becomes 99 under seconds.
TEST(HostSettingsRules, AStoredDelayIsAtMostNinetyNineOfItsUnit)
{
    struct Case {
        // Unsigned, so 0x80000000 lies above the limit and gives the maximum; read as signed it
        // would be negative.
        uint32_t stored;
        int32_t unit;
        int32_t seconds;
    } cases[] = {
        {0, kUnitSeconds, 0},
        {60, kUnitSeconds, 60},
        {99, kUnitSeconds, 99},
        {100, kUnitSeconds, 99},
        {300, kUnitSeconds, 99},
        {0xFFFFFFFFu, kUnitSeconds, 99},     // -1 written as a DWORD
        {0x7FFFFFFFu, kUnitSeconds, 99},     // a huge typed number of old
        {0x00636261u, kUnitSeconds, 99},     // REG_SZ "abc" read as four bytes
        {300, kUnitMinutes, 300},
        {90, kUnitMinutes, 90},              // kept, though the box shows 1
        {5940, kUnitMinutes, 5940},
        {5941, kUnitMinutes, 5940},
        {0xFFFFFFFFu, kUnitMinutes, 5940},
        {0x80000000u, kUnitMinutes, 5940},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoredPasswordDelay(c.stored, c.unit), c.seconds) << c.stored << " in unit " << c.unit;
}

// Seconds are divided by the unit and the rest is dropped, so 119 seconds show as 1 minute, not 2.
TEST(HostSettingsRules, TheBoxShowsWholeUnits)
{
    EXPECT_EQ(ShownPasswordDelay(120, kUnitMinutes), 2);
    EXPECT_EQ(ShownPasswordDelay(119, kUnitMinutes), 1);
    EXPECT_EQ(ShownPasswordDelay(45, kUnitSeconds), 45);
    EXPECT_EQ(ShownPasswordDelay(5940, kUnitMinutes), 99);
}

// Earlier commas belong to the entry's label, as in "a, b,12", and a space before the number is
// accepted.
TEST(HostSettingsRules, AnEntrysThresholdFollowsItsLastComma)
{
    struct Case {
        const char* text;
        bool found;
        int32_t threshold;
    } cases[] = {
        {"High,0", true, 0},
        {"Normal,200", true, 200},
        {"Low, 400", true, 400},
        {"Keyboard only (ignore mouse movement),999999", true, 999999},
        {"a, b,12", true, 12},
        {"no comma", false, 0},
        {"nothing after it,", false, 0},
        {"words after it,many", false, 0},
    };
    for (const Case& c : cases) {
        // A value that no row expects, so a call that reports success without writing the
        // threshold fails the check below.
        int32_t threshold = -7;
        EXPECT_EQ(EntryThreshold(c.text, &threshold), c.found) << c.text;
        // After a failed read the threshold is not examined, so callers can't rely on what it
        // holds then.
        if (c.found)
            EXPECT_EQ(threshold, c.threshold) << c.text;
    }
}

TEST(HostSettingsRules, AStoredThresholdCountsAsTheNearestEntry)
{
    const int32_t list[] = {0, 200, 400, 999999};
    struct Case {
        uint32_t stored;
        // The position in the list, not the threshold. The change from entry 2 to 3 lies between
        // 400 and 999999: 500199 is 499799 from the first and 499800 from the second, so it still
        // counts as 400.
        int entry;
    } cases[] = {
        {0, 0},          {99, 0},          {100, 0},  // equally near 0 and 200: the more sensitive
        {101, 1},        {200, 1},         {300, 1},   {301, 2},
        {400, 2},        {500199, 2},      {500200, 3}, {999999, 3},
        {1000000, 3},    {0x00303032u, 3},  // REG_SZ "200" read as four bytes
        {0x7FFFFFFFu, 3}, {0x80000000u, 3}, {0xFFFFFFFFu, 3},  // -1 as a DWORD is no negative distance
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestEntry(c.stored, list, 4), c.entry) << c.stored;
    // With a count of 0 there is no entry to choose, and the result is -1 rather than an index.
    EXPECT_EQ(NearestEntry(5, list, 0), -1);
    // 200 is equally far from both values. Keeping the first of two equals would return index 0;
    // the expected index 1 holds the lower threshold.
    const int32_t unordered[] = {400, 0};
    EXPECT_EQ(NearestEntry(200, unordered, 2), 1) << "ties go to the lower threshold wherever it stands";
}

} // namespace

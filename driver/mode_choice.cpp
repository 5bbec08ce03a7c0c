/*
 * Converts stored settings into checked values and turns random draws into catalogue rows. Names
 * become a bit set; the picks mask it to the catalogue, drop avoided rows and walk the bits that
 * remain. Nothing is kept here between calls: the only shared state touched is the active
 * generator, which the seeded pick reseeds and then draws from.
 */
#include "driver/mode_choice.h"

#include <cctype>
#include <cstring>

#include "xdraw/utils.h"

namespace {

// The row whose name is the text [begin, end) without regard to letter case, or -1.
int row_named(const char* begin, const char* end)
{
    const size_t length = static_cast<size_t>(end - begin);
    for (int row = 0; row < kModeCount; ++row) {
        const char* name = mode_catalogue[row].name;
        if (std::strlen(name) != length)
            continue;
        size_t i = 0;
        // Only the given text is lowered, so a catalogue name matches only if it is itself in
        // lower case.
        while (i < length && std::tolower(static_cast<unsigned char>(begin[i])) == name[i])
            ++i;
        if (i == length)
            return row;
    }
    return -1;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

} // namespace

ModeSet parse_mode_set(const char* text)
{
    ModeSet set = 0;
    if (text) {
        const char* item = text;
        for (;;) {
            const char* end = item;
            while (*end && *end != ',')
                ++end;
            const char* first = item;
            const char* last = end;
            while (first < last && is_blank(*first))
                ++first;
            while (last > first && is_blank(last[-1]))
                --last;
            const int row = row_named(first, last);
            if (row >= 0)
                set |= 1u << row;
            // Tested after the item is handled, so the last name counts without a comma behind it,
            // and the step below never passes the terminator.
            if (!*end)
                break;
            item = end + 1;
        }
    }
    return set ? set : kAllModes;
}

// The empty text does not survive a round trip: parse_mode_set reads it back as every mode.
std::string format_mode_set(ModeSet set)
{
    std::string text;
    for (int row = 0; row < kModeCount; ++row) {
        if (!(set & (1u << row)))
            continue;
        if (!text.empty())
            text += ',';
        text += mode_catalogue[row].name;
    }
    return text;
}

int mode_set_size(ModeSet set)
{
    int count = 0;
    for (int row = 0; row < kModeCount; ++row)
        count += (set >> row) & 1u;
    return count;
}

int pick_allowed_row(int32_t draw, ModeSet allowed)
{
    allowed &= kAllModes;
    // Keeps the modulo below from dividing by zero.
    if (!allowed)
        allowed = kAllModes;
    // The generator's numbers are never negative; a negative draw would be no draw of it.
    const uint32_t number = static_cast<uint32_t>(draw);
    // With rows 2, 5 and 9 allowed, draw 7 gives 7 % 3 = 1: row 2 is passed over and row 5
    // returned.
    int wanted = static_cast<int>(number % static_cast<uint32_t>(mode_set_size(allowed)));
    for (int row = 0; row < kModeCount; ++row) {
        if (!(allowed & (1u << row)))
            continue;
        if (wanted == 0)
            return row;
        --wanted;
    }
    return 0;  // not reached: the set holds more rows than wanted counts
}

int pick_allowed_row_avoiding(int32_t draw, ModeSet allowed, ModeSet avoid)
{
    // Masked before the subtraction, since a leftover bit outside the catalogue would make the
    // rest look non-empty and pick_allowed_row would then widen it to every row, avoided ones
    // included.
    allowed &= kAllModes;
    if (!allowed)
        allowed = kAllModes;
    const ModeSet rest = allowed & ~avoid;
    return pick_allowed_row(draw, rest ? rest : allowed);
}

int pick_row_for_second(int32_t second, ModeSet allowed, ModeSet avoid)
{
    seed_random(second);
    return pick_allowed_row_avoiding(next_random(), allowed, avoid);  // the pick spends exactly one draw
}

ModePace pace_from_word(uint32_t word) { return word == 1 ? kPaceGentle : kPaceAsDesigned; }

OtherMonitors monitors_from_word(uint32_t word)
{
    return word == kMonitorsOwnMode || word == kMonitorsSameMode ? static_cast<OtherMonitors>(word) : kMonitorsBlack;
}

int32_t cycle_from_word(uint32_t word)
{
    for (int32_t minutes : kCycleChoices)
        if (word == static_cast<uint32_t>(minutes))
            return minutes;
    return 0;
}

DrawingRoute route_from_text(const char* text)
{
    if (!text)
        return kRouteFrame;
    const char gdi[] = "gdi";
    // A shorter text stops at its terminator, which matches no letter, so text[3] is read only
    // after three matches.
    for (int i = 0; i < 3; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != gdi[i])
            return kRouteFrame;
    return text[3] == '\0' ? kRouteGdi : kRouteFrame;
}

int paced_period(int period, ModePace pace)
{
    // Gentle pace raises 0 or 5 to 16 and leaves 40 alone; negative periods pass through
    // unchanged.
    if (pace == kPaceGentle && period >= 0 && period < kGentlePeriod)
        return kGentlePeriod;
    return period;
}

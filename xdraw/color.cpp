/*
 * Converts hue, saturation and value to bytes and fills whichever colour table is active.
 * build_colour_table drops the active surface's kept pens and brushes, then has hsv_ramp step
 * round the hue circle and hsv_to_rgb write each step into three parallel arrays. The active
 * pointer is shared state, so another table must be selected before the build meant for it.
 */
#include "xdraw/color.h"

#include "xdraw/Xapi.h"

#include <cmath>
#include <initializer_list>
#include <cstdlib>

ColourTable colour_table = {0, nullptr, nullptr, nullptr};

namespace {

ColourTable* active_table = &colour_table;

} // namespace

ColourTable* use_colour_table(ColourTable* table)
{
    ColourTable* before = active_table;
    active_table = table ? table : &colour_table;
    return before;
}

ColourTable& active_colour_table() { return *active_table; }

void free_colour_table(ColourTable& table)
{
    std::free(table.red_table);
    std::free(table.green_table);
    std::free(table.blue_table);
    // Null pointers let the table be freed again or rebuilt, since free ignores null.
    table = ColourTable{0, nullptr, nullptr, nullptr};
}

void hsv_to_rgb(double hue, double saturation, double value, uint8_t* red, uint8_t* green, uint8_t* blue)
{
    // Only the hue's fraction counts, and its sixth of the circle picks the case: hue 0.25 at full
    // saturation and value gives h6 1.5, sector 1 and f 0.5, so q is 127 and the colour (127, 255,
    // 0).
    const double h6 = (hue - std::floor(hue)) * 6.0;
    const int sector = static_cast<int>(std::floor(h6));
    const double f = h6 - sector;
    const double v255 = value * 255.0;
    const uint8_t v = static_cast<uint8_t>(static_cast<int>(v255));
    const uint8_t p = static_cast<uint8_t>(static_cast<int>((1.0 - saturation) * v255));
    const uint8_t q = static_cast<uint8_t>(static_cast<int>((1.0 - saturation * f) * v255));
    const uint8_t t = static_cast<uint8_t>(static_cast<int>((1.0 - saturation * (1.0 - f)) * v255));
    switch (sector) {
    case 0: *red = v; *green = t; *blue = p; break;
    case 1: *red = q; *green = v; *blue = p; break;
    case 2: *red = p; *green = v; *blue = t; break;
    case 3: *red = p; *green = q; *blue = v; break;
    case 4: *red = t; *green = p; *blue = v; break;
    case 5: *red = v; *green = p; *blue = q; break;
    default: break;
    }
}

void hsv_ramp(double h1, double s1, double v1, double h2, double s2, double v2, int n,
              uint8_t* red, uint8_t* green, uint8_t* blue)
{
    // Dividing by n, not n - 1, leaves the end colour out: hues 0 to 1 in 4 steps give 0, 0.25,
    // 0.5 and 0.75, so a full turn does not repeat its first hue.
    const double dh = (h2 - h1) / n;
    const double ds = (s2 - s1) / n;
    const double dv = (v2 - v1) / n;
    double h = h1, s = s1, v = v1;
    for (int i = 0; i < n; ++i) {
        hsv_to_rgb(h, s, v, &red[i], &green[i], &blue[i]);
        // Repeated addition, not i * step: the ramp's last bits depend on it.
        h += dh;
        s += ds;
        v += dv;
    }
}

void build_colour_table(int count, double saturation)
{
    // The pens and brushes kept for the old table's colours go with it.
    xdraw::forget_kept_colours();
    ColourTable& table = *active_table;
    std::free(table.red_table);
    std::free(table.green_table);
    std::free(table.blue_table);
    // Cleared before allocating, so that an early return below leaves null pointers, not freed
    // ones.
    table.red_table = table.green_table = table.blue_table = nullptr;

    const size_t entries = static_cast<size_t>(count) + 2;
    if (!(table.red_table = static_cast<uint8_t*>(std::calloc(entries, 1))))
        return;
    if (!(table.green_table = static_cast<uint8_t*>(std::calloc(entries, 1))))
        return;
    if (!(table.blue_table = static_cast<uint8_t*>(std::calloc(entries, 1))))
        return;
    table.ramp_count = count;
    hsv_ramp(0.0, saturation, 1.0, 1.0, saturation, 1.0, count, table.red_table, table.green_table,
             table.blue_table);
    for (uint8_t* entry : {table.red_table, table.green_table, table.blue_table}) {
        entry[count] = 255;
        entry[count + 1] = 0;
    }
}

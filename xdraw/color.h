// The colour table: a hue ramp of ramp_count colours at one saturation, then
// white at index ramp_count and black at ramp_count + 1.
#pragma once

#include <cstdint>

struct ColourTable {
    int ramp_count;        // ramp colours; 0 until the first build
    uint8_t* red_table;    // ramp_count + 2 entries each
    uint8_t* green_table;
    uint8_t* blue_table;
};

// The process's own table, active unless another is made active: what a
// single-window caller builds and reads.
extern ColourTable colour_table;

// Makes `table` the one XSetForeground reads and build_colour_table builds
// (null: the process's own) and returns the one active before.
ColourTable* use_colour_table(ColourTable* table);
ColourTable& active_colour_table();

// Rebuilds the whole active table with count ramp colours at the given
// saturation; the active surface's kept pens and brushes go with the old one.
void build_colour_table(int count, double saturation);
// Frees a table's arrays and empties it.
void free_colour_table(ColourTable& table);
void hsv_ramp(double h1, double s1, double v1, double h2, double s2, double v2, int n,
              uint8_t* red, uint8_t* green, uint8_t* blue);
void hsv_to_rgb(double hue, double saturation, double value, uint8_t* red, uint8_t* green, uint8_t* blue);

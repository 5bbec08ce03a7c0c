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

extern ColourTable colour_table;

// Rebuilds the whole table with count ramp colours at the given saturation.
void build_colour_table(int count, double saturation);
void hsv_ramp(double h1, double s1, double v1, double h2, double s2, double v2, int n,
              uint8_t* red, uint8_t* green, uint8_t* blue);
void hsv_to_rgb(double hue, double saturation, double value, uint8_t* red, uint8_t* green, uint8_t* blue);

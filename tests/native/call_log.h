// Reading the drawing layer's call log. Every line is a GDI call's name and
// its numbers, "MoveToEx 3 4", "CreatePen 0 1 16777215", "Polygon 3 0 0 ...";
// colours are the COLORREF values the calls were made with.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "xdraw/color.h"
#include "xdraw/gdi.h"

// One logged call.
struct LoggedCall {
    std::string name;
    std::vector<long long> args;
    // Argument i as the int it was logged from; every coordinate, width and colour fits.
    int arg(size_t i) const { return static_cast<int>(args.at(i)); }
};

inline LoggedCall read_call(const std::string& line)
{
    LoggedCall call;
    const size_t space = line.find(' ');
    call.name = line.substr(0, space);
    if (space == std::string::npos)
        return call;
    const char* p = line.c_str() + space;
    for (char* end = nullptr;; p = end) {
        const long long v = std::strtoll(p, &end, 10);
        if (end == p)
            return call;
        call.args.push_back(v);
    }
}

// The colour a colour index is drawn in: ramp slots 0..ramp_count-1, then white and black.
inline COLORREF table_colour(int index)
{
    return RGB(colour_table.red_table[index], colour_table.green_table[index], colour_table.blue_table[index]);
}

// The first colour index, white and black included, drawn in this colour; -1 for none.
inline int table_index_of(COLORREF colour)
{
    for (int index = 0; index < colour_table.ramp_count + 2; ++index)
        if (table_colour(index) == colour)
            return index;
    return -1;
}

// The first ramp slot drawn in this colour; -1 for a colour outside the ramp.
inline int ramp_slot_of(COLORREF colour)
{
    for (int slot = 0; slot < colour_table.ramp_count; ++slot)
        if (table_colour(slot) == colour)
            return slot;
    return -1;
}

// The calls of a log with one of the given names, as logged: the drawing
// calls a replay predicts, without the bookkeeping of selected and deleted objects.
inline std::vector<std::string> calls_named(const std::vector<std::string>& log,
                                            std::initializer_list<const char*> names)
{
    std::vector<std::string> calls;
    for (const std::string& line : log) {
        const std::string name = read_call(line).name;
        if (std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; }))
            calls.push_back(line);
    }
    return calls;
}

// The log lines of the two calls every mode makes: a one-pixel pen in a table
// colour (XSetForeground), and the clear of a window of this size.
inline std::string foreground_call(int index) { return "CreatePen 0 0 " + std::to_string(table_colour(index)); }
inline std::string clear_call(int width, int height)
{
    return "FillRect 0 0 " + std::to_string(width) + " " + std::to_string(height);
}

// Reports the first call where the drawn and the expected calls part.
inline void expect_same_calls(const std::vector<std::string>& drawn, const std::vector<std::string>& expected,
                              const std::string& where)
{
    for (size_t i = 0; i < std::min(drawn.size(), expected.size()); ++i) {
        if (drawn[i] != expected[i]) {
            ADD_FAILURE() << where << ", call " << i << ": drawn \"" << drawn[i] << "\", expected \"" << expected[i]
                          << "\"";
            return;
        }
    }
    EXPECT_EQ(drawn.size(), expected.size()) << where;
}

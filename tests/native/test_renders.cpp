// Every row, rendered as the render tool does: only colours of the
// table appear, the same seed gives the same picture and another seed another.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "modes/mode.h"
#include "tools/canvas_run.h"
#include "xdraw/color.h"

namespace {

// A small canvas keeps three renders of every catalogue row affordable, and the width and height
// also fix how many words a picture holds: 160 x 120 = 19200.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kTicks = 60;

// The pixels are copied out because the run that owns the canvas ends with this call. A null table
// skips the colour list.
std::vector<uint32_t> render(int row, int seed, std::set<COLORREF>* table)
{
    CanvasRun run(row, seed, kWidth, kHeight);
    run.ticks(kTicks);
    if (table) {
        table->clear();
        // Two entries follow the ramp. Left out of the set, their pixels would be counted as
        // foreign.
        for (int i = 0; i < colour_table.ramp_count + 2; ++i)
            table->insert(RGB(colour_table.red_table[i], colour_table.green_table[i], colour_table.blue_table[i]));
    }
    const softgdi::Canvas& canvas = run.canvas();
    return std::vector<uint32_t>(canvas.pixels(), canvas.pixels() + canvas.width() * canvas.height());
}

TEST(Renders, OnlyTableColoursAndTheSeedDecides)
{
    for (int row = 0; row < kModeCount; ++row) {
        SCOPED_TRACE(mode_catalogue[row].name);
        std::set<COLORREF> table;
        const std::vector<uint32_t> first = render(row, 1766361600, &table);
        size_t foreign = 0, lit = 0;
        for (uint32_t word : first) {
            const COLORREF c = softgdi::colour_of_word(word);
            foreign += table.count(c) == 0;
            // Zero is black, so this counts what shows; an all-black picture could otherwise pass
            // the colour check.
            lit += c != 0;
        }
        EXPECT_EQ(foreign, 0u) << "pixels of colours outside the table";
        EXPECT_GT(lit, 0u) << "nothing drawn in " << kTicks << " ticks";
        EXPECT_TRUE(render(row, 1766361600, nullptr) == first) << "same seed, another picture";
        EXPECT_TRUE(render(row, 1766361601, nullptr) != first) << "another seed, the same picture";
    }
}

} // namespace

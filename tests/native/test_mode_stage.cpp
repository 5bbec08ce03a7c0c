// The shared test stage against the driver it stands in for: for every row the
// stage's ModeInfo, screen record and colour table are the driver's after a
// start, so a test that calls hooks directly sees what the saver's hooks see.

#include <gtest/gtest.h>

#include <vector>

#include "modes/mode.h"
#include "saver/velm.h"
#include "tests/native/call_log.h"
#include "tests/native/mode_stage.h"

namespace {

std::vector<COLORREF> colour_table_now()
{
    std::vector<COLORREF> colours;
    for (int index = 0; index < colour_table.ramp_count + 2; ++index)
        colours.push_back(table_colour(index));
    return colours;
}

TEST(ModeStage, FillsModeInfoAsTheDriverDoes)
{
    for (int row = 0; row < kModeCount; ++row) {
        SCOPED_TRACE(mode_catalogue[row].name);
        ModeInfo driver;
        ScreenInfo driver_screen;
        std::vector<COLORREF> driver_colours;
        {
            CanvasRun run(row, 5, 300, 200);
            driver = *get_mode_info(0, run.canvas().window(), false);
            driver_screen = *driver.screen_info;
            driver_colours = colour_table_now();
        }
        const ModeStage stage(mode_catalogue[row].name, 300, 200, 5);
        const ModeInfo& mi = stage.mi;

        EXPECT_EQ(mi.display, driver.display);
        EXPECT_EQ(mi.screen_handle, driver.screen_handle);
        EXPECT_EQ(mi.screen, driver.screen);
        EXPECT_EQ(mi.screen_id, driver.screen_id);
        EXPECT_EQ(mi.num_screens, driver.num_screens);
        EXPECT_EQ(mi.screen_limit, driver.screen_limit);
        EXPECT_EQ(mi.width, driver.width);
        EXPECT_EQ(mi.height, driver.height);
        EXPECT_EQ(mi.depth, driver.depth);
        EXPECT_EQ(mi.visual, driver.visual);
        EXPECT_EQ(mi.window_kind, driver.window_kind);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(mi.colour_info[i], driver.colour_info[i]) << "colour_info " << i;
        EXPECT_EQ(mi.root_window, driver.root_window);
        EXPECT_EQ(mi.black_pixel, driver.black_pixel);
        EXPECT_EQ(mi.white_pixel, driver.white_pixel);
        // The driver marks a start it ran itself; hooks called directly have no such start.
        EXPECT_EQ(mi.flags, driver.flags & ~MI_JUST_INITIALISED);
        EXPECT_EQ(mi.delta3d, driver.delta3d);
        EXPECT_EQ(mi.reserved, driver.reserved);
        EXPECT_EQ(mi.delay, driver.delay);
        EXPECT_EQ(mi.batchcount, driver.batchcount);
        EXPECT_EQ(mi.cycles, driver.cycles);
        EXPECT_EQ(mi.size, driver.size);
        EXPECT_EQ(mi.saturation, driver.saturation);
        EXPECT_EQ(mi.imagefile, driver.imagefile);
        EXPECT_EQ(mi.mode_entry, driver.mode_entry);
        // The window and context are the stage's own canvas, attached as the saver's would be.
        EXPECT_EQ(mi.window, drawing_surface.window);
        EXPECT_EQ(mi.screen_info->gc, drawing_surface.device_context);

        const ScreenInfo& screen = *mi.screen_info;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(screen.colour_info[i], driver_screen.colour_info[i]) << "screen colour_info " << i;
        EXPECT_EQ(screen.npixels, driver_screen.npixels);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(screen.pixels[i], driver_screen.pixels[i]) << "pixel slot " << i;
        EXPECT_EQ(colour_table_now(), driver_colours);
    }
}

} // namespace

// The two ways a native test runs a mode with the call log on.
//
// ModeStage: a catalogue row's hooks called directly, on a canvas of the
// stage's own, with a ModeInfo filled as the mode driver fills it at a start.
// The row's batchcount, cycles and size are in it; a test that wants values
// the row does not have (or a flag bit) sets them in `mi` before init. The
// generator is seeded directly, so no pick of a row spends a number.
//
// LoggedRun: a catalogue row's whole life through the driver (CanvasRun),
// with the log attached from before the start to after the end.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "modes/mode.h"
#include "softgdi/softgdi.h"
#include "tools/canvas_run.h"
#include "xdraw/Xapi.h"
#include "xdraw/color.h"
#include "xdraw/utils.h"

class ModeStage {
public:
    ModeStage(const char* mode, int width, int height, int seed) : row_(row_named(mode)), canvas_(width, height)
    {
        build_colour_table(kRampColours, row_.saturation);
        xdraw::set_call_log(&log);
        attach_drawing_surface(canvas_.window(), RECT{0, 0, width, height}, canvas_.dc());
        screen_.colour_info[0] = colour_table.ramp_count;
        screen_.gc = canvas_.dc();
        screen_.npixels = colour_table.ramp_count;
        for (int i = 0; i < kRampColours; ++i)
            screen_.pixels[i] = static_cast<uint32_t>(i);
        mi.num_screens = 1;
        mi.window = canvas_.window();
        mi.width = width;
        mi.height = height;
        mi.depth = 8;
        mi.colour_info[0] = colour_table.ramp_count;
        mi.black_pixel = static_cast<uint32_t>(colour_table.ramp_count + 1);
        mi.white_pixel = static_cast<uint32_t>(colour_table.ramp_count);
        mi.flags = MI_SET_UP;
        mi.screen_info = &screen_;
        mi.delay = row_.delay;
        mi.batchcount = row_.batchcount;
        mi.cycles = row_.cycles;
        mi.size = row_.size;
        mi.saturation = row_.saturation;
        mi.imagefile = row_.imagefile;
        mi.mode_entry = &row_;
        seed_random(seed);
        log.clear();
    }
    ~ModeStage()
    {
        release();
        release_drawing_surface();
        // The window's end would take the pen and brush still selected.
        DeleteObject(SelectObject(canvas_.dc(), GetStockObject(BLACK_PEN)));
        DeleteObject(SelectObject(canvas_.dc(), GetStockObject(WHITE_BRUSH)));
        xdraw::set_call_log(nullptr);
        drawing_surface = DrawingSurface{};
    }
    ModeStage(const ModeStage&) = delete;
    ModeStage& operator=(const ModeStage&) = delete;

    // The row's hooks. They add to the log; none clears it.
    void init() { row_.init(&mi); }
    void draw() { row_.draw(&mi); }
    void refresh() { row_.refresh(&mi); }
    void change() { row_.change(&mi); }
    void release()
    {
        if (row_.release)
            row_.release(&mi);
    }

    // One draw on an emptied log: what it drew, until the next hook runs.
    const std::vector<std::string>& tick()
    {
        log.clear();
        draw();
        return log;
    }

    ModeInfo mi{};
    std::vector<std::string> log;

private:
    static constexpr int kRampColours = 64;

    static const ModeEntry& row_named(const char* mode)
    {
        const int row = find_mode(mode);
        if (row < 0) {
            std::fprintf(stderr, "no catalogue row named %s\n", mode);
            std::abort();
        }
        return mode_catalogue[row];
    }

    const ModeEntry& row_;
    softgdi::Canvas canvas_;
    ScreenInfo screen_{};
};

class LoggedRun {
public:
    // Row `row` started as a saver at second `seed` whose pick fell on it.
    // Until the first tick the log holds what the start drew.
    LoggedRun(int row, int seed, int width, int height) : attachment_(&log), run_(row, seed, width, height) {}

    // One timer tick on an emptied log: what it drew, until the next tick.
    const std::vector<std::string>& tick()
    {
        log.clear();
        run_.tick();
        return log;
    }
    // n timer ticks; the log holds what the last one drew.
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            tick();
    }

    // Declared before the attachment and the run: there before the start, still there after the end.
    std::vector<std::string> log;

private:
    // Attaches the log before the run starts and detaches it after the run has ended.
    struct Attachment {
        explicit Attachment(std::vector<std::string>* log) { xdraw::set_call_log(log); }
        ~Attachment() { xdraw::set_call_log(nullptr); }
    };

    Attachment attachment_;
    CanvasRun run_;
};

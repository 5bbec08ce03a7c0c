// The web layer: what the page asks of the mode driver, as plain C functions
// the page calls on the WebAssembly module. A mode starts by catalogue row,
// size and seed exactly as a saver started at second `seed` whose pick fell
// on that row (the same start as the render tool's); each tick is one timer
// tick of the saver; the frame is the canvas as RGBA rows for an ImageData.
//
// The driver and the drawing layer keep one running mode per module
// instance, so the page makes one instance per mode it runs at once.

#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include "modes/clock.h"
#include "modes/mode.h"
#include "saver/mode_choice.h"
#include "saver/velm.h"
#include "softgdi/softgdi.h"
#include "xdraw/Xapi.h"

namespace {

// A running mode on a canvas of its own, attached as a saver window's is.
class WebRun {
public:
    WebRun(int row, int width, int height, int seed, ModePace pace)
        : canvas_(width, height), rgba_(static_cast<size_t>(width) * height * 4, 0)
    {
        reset_mode_driver();
        attach_drawing_surface(canvas_.window(), RECT{0, 0, width, height}, canvas_.dc());
        set_mode_pace(pace);
        start_mode_at(seed, row);
        designed_period_ = mode_catalogue[row].delay / 1000;
        period_ = paced_period(designed_period_, pace);
    }
    ~WebRun()
    {
        stop_mode();
        release_drawing_surface();
        drawing_surface = DrawingSurface{};
        reset_mode_driver();
    }
    WebRun(const WebRun&) = delete;
    WebRun& operator=(const WebRun&) = delete;

    int tick()
    {
        period_ = draw_tick();
        ++ticks_;
        return period_;
    }
    int period() const { return period_; }
    int designed_period() const { return designed_period_; }
    long long ticks() const { return ticks_; }
    const uint8_t* frame()
    {
        copy_frame();
        return rgba_.data();
    }

private:
    // The canvas's pixels into the RGBA rows the page hands to an ImageData,
    // opaque. The one place that knows the canvas's pixel layout.
    void copy_frame()
    {
        const std::vector<uint8_t>& rgb = canvas_.rgb();
        const size_t pixels = rgb.size() / 3;
        const uint8_t* from = rgb.data();
        uint8_t* to = rgba_.data();
        for (size_t i = 0; i < pixels; ++i, from += 3, to += 4) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = 0xFF;
        }
    }

    softgdi::Canvas canvas_;
    std::vector<uint8_t> rgba_;
    int designed_period_ = 0;
    int period_ = 0;
    long long ticks_ = 0;
};

std::unique_ptr<WebRun> run;

// The clock a test run gives the clock mode, as the render tool's --clock
// does: seconds since 1970 at the start, advanced by the period at each tick.
long long test_clock_start = -1;
long long test_clock_ms = 0;
std::time_t test_clock() { return static_cast<std::time_t>(test_clock_ms / 1000); }

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int web_mode_count() { return kModeCount; }

EMSCRIPTEN_KEEPALIVE const char* web_mode_name(int row)
{
    return row >= 0 && row < kModeCount ? mode_catalogue[row].name : "";
}

EMSCRIPTEN_KEEPALIVE const char* web_mode_description(int row)
{
    return row >= 0 && row < kModeCount ? mode_catalogue[row].description : "";
}

// The row's period as designed, in milliseconds.
EMSCRIPTEN_KEEPALIVE int web_mode_period(int row)
{
    return row >= 0 && row < kModeCount ? mode_catalogue[row].delay / 1000 : 0;
}

// Starts catalogue row `row` on a width x height canvas as a saver started at
// second `seed`; `pace` is the stored pace word (1 gentle, else as designed).
// Returns the period until the first tick, or -1 for a bad row, size or seed
// (nothing runs then).
EMSCRIPTEN_KEEPALIVE int web_start(int row, int width, int height, int seed, int pace)
{
    run.reset();
    if (row < 0 || row >= kModeCount || mode_catalogue[row].init == empty_hook)
        return -1;
    if (width < 1 || height < 1 || width > 16384 || height > 16384 || seed < 1)
        return -1;
    if (test_clock_start >= 0)
        test_clock_ms = test_clock_start * 1000;
    run = std::make_unique<WebRun>(row, width, height, seed, pace_from_word(static_cast<uint32_t>(pace)));
    return run->period();
}

// One timer tick; returns the period until the next one, or -1 when no mode runs.
EMSCRIPTEN_KEEPALIVE int web_tick()
{
    if (!run)
        return -1;
    if (test_clock_start >= 0)
        test_clock_ms += run->designed_period();
    return run->tick();
}

// The ticks drawn since the start.
EMSCRIPTEN_KEEPALIVE double web_ticks() { return run ? static_cast<double>(run->ticks()) : 0; }

// The frame: width x height RGBA pixels, rows top to bottom, valid until the
// next call into the module. Null when no mode runs.
EMSCRIPTEN_KEEPALIVE const uint8_t* web_frame() { return run ? run->frame() : nullptr; }

EMSCRIPTEN_KEEPALIVE void web_stop() { run.reset(); }

// Gives the clock mode a clock of its own from the next start on: `seconds`
// since 1970 at the start, advanced by the period at every tick. A negative
// number goes back to the real clock.
EMSCRIPTEN_KEEPALIVE void web_use_test_clock(double seconds)
{
    if (seconds < 0) {
        test_clock_start = -1;
        set_clock_time_source(nullptr);
    } else {
        test_clock_start = static_cast<long long>(seconds);
        set_clock_time_source(test_clock);
    }
}

} // extern "C"

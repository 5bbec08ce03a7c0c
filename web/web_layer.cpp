// The web layer: what the page asks of the mode driver, as plain C functions
// the page calls on the WebAssembly module. One module runs many modes at
// once, each a run of its own (a canvas, a drawing surface and a driver run
// on a screen index of its own), named by a small number, its handle.
//
// A mode starts by catalogue row, size and seed exactly as a saver started at
// second `seed` whose pick fell on that row (the render tool's start); each
// tick is one timer tick of that saver's window; the frame is the canvas as
// RGBA rows for an ImageData, copied where it was painted.

#include <emscripten/emscripten.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include "modes/clock.h"
#include "modes/mode.h"
#include "driver/mode_choice.h"
#include "driver/velm.h"
#include "softgdi/softgdi.h"
#include "tools/canvas_run.h"
#include "tools/options.h"

namespace {

// Runs at once: the handles 0 to kMaxRuns - 1 are their screen indices,
// announced to the driver before the first start so that every mode's
// per-screen state has room for all of them.
constexpr int kMaxRuns = 64;

// The clock a run gives the clock mode when it has one of its own (the
// render tool's --clock): milliseconds since 1970, advanced by the row's
// period at every tick. Installed for the length of each call into a run.
long long* active_clock_ms = nullptr;
std::time_t run_clock() { return static_cast<std::time_t>(*active_clock_ms / 1000); }

class WebRun {
public:
    WebRun(int screen, int row, int width, int height, int seed, ModePace pace, long long clock_seconds)
        : window_(width, height, screen), pace_(pace), designed_period_(mode_catalogue[row].delay / 1000),
          own_clock_(clock_seconds >= 0), clock_ms_(clock_seconds * 1000),
          rgba_(static_cast<size_t>(width) * height, 0)
    {
        CallScope scope(*this);
        start_run_at(window_.run(), seed, row);
        period_ = paced_period(designed_period_, pace_);
    }
    ~WebRun()
    {
        CallScope scope(*this);
        stop_run(window_.run());
    }
    WebRun(const WebRun&) = delete;
    WebRun& operator=(const WebRun&) = delete;

    int tick()
    {
        CallScope scope(*this);
        if (own_clock_)
            clock_ms_ += designed_period_;
        period_ = tick_run(window_.run());
        return period_;
    }
    int period() const { return period_; }

    // The whole frame, copied now.
    const uint32_t* frame()
    {
        const softgdi::Canvas& canvas = window_.canvas();
        canvas_changes();  // forgotten: the whole frame is fresh
        copy_box(RECT{0, 0, canvas.width(), canvas.height()});
        return rgba_.data();
    }

    // The parts painted since the last call, copied into the frame; answers
    // how many boxes, each four words left, top, right, bottom in boxes().
    int changes()
    {
        canvas_changes();
        box_words_.clear();
        for (const RECT& box : boxes_) {
            copy_box(box);
            box_words_.insert(box_words_.end(), {box.left, box.top, box.right, box.bottom});
        }
        return static_cast<int>(boxes_.size());
    }
    const int32_t* boxes() const { return box_words_.data(); }
    const uint32_t* rgba() const { return rgba_.data(); }

private:
    // What a call into the run needs besides the run itself, which the
    // driver's calls make active on their own: the pace and the clock mode's
    // clock, which the driver and the mode keep for the whole process.
    class CallScope {
    public:
        explicit CallScope(WebRun& run)
        {
            set_mode_pace(run.pace_);
            if (run.own_clock_) {
                active_clock_ms = &run.clock_ms_;
                set_clock_time_source(run_clock);
            }
        }
        ~CallScope()
        {
            set_clock_time_source(nullptr);
            active_clock_ms = nullptr;
        }
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;
    };

    void canvas_changes()
    {
        boxes_.clear();
        window_.canvas().take_changes(&boxes_);
    }

    // The canvas's pixels inside `box` into the RGBA frame the page hands to
    // an ImageData, opaque: the one place that knows the canvas's pixel layout.
    void copy_box(const RECT& box)
    {
        const softgdi::Canvas& canvas = window_.canvas();
        const size_t width = static_cast<size_t>(canvas.width());
        const uint32_t* words = canvas.pixels();
        for (LONG y = box.top; y < box.bottom; ++y) {
            const size_t row = static_cast<size_t>(y) * width;
            for (LONG x = box.left; x < box.right; ++x)
                rgba_[row + x] = 0xFF000000u | softgdi::colour_of_word(words[row + x]);  // bytes R, G, B, 255
        }
    }

    RunCanvas window_;  // a saver window's canvas, drawing surface and driver run
    ModePace pace_;
    int designed_period_;
    bool own_clock_;
    long long clock_ms_;
    int period_ = 0;
    std::vector<uint32_t> rgba_;
    std::vector<RECT> boxes_;
    std::vector<int32_t> box_words_;
};

std::unique_ptr<WebRun> runs[kMaxRuns];

WebRun* find_run(int handle) { return handle >= 0 && handle < kMaxRuns ? runs[handle].get() : nullptr; }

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
// With `clock_seconds` of 0 or more the clock mode reads a clock of the run's
// own that starts there (seconds since 1970) and advances by the row's period
// at every tick; negative, the real clock. Returns the run's handle, or -1
// for a bad row, size or seed, or when kMaxRuns runs are running already.
EMSCRIPTEN_KEEPALIVE int web_start(int row, int width, int height, int seed, int pace, double clock_seconds)
{
    if (row < 0 || row >= kModeCount || mode_catalogue[row].init == empty_hook)
        return -1;
    if (width < 1 || height < 1 || width > kMaxCanvasSide || height > kMaxCanvasSide || seed < 1)
        return -1;
    if (announced_screens() < kMaxRuns)
        announce_screens(kMaxRuns);
    // A few modes keep state for the whole process, shared by all their runs
    // (as all windows of one saver process share it). With no run open the
    // page is where a newly started saver process would be: that state goes
    // back to its start.
    bool any_open = false;
    for (const std::unique_ptr<WebRun>& run : runs)
        any_open = any_open || run;
    if (!any_open)
        reset_mode_process_state();
    for (int handle = 0; handle < kMaxRuns; ++handle) {
        if (!runs[handle]) {
            runs[handle] = std::make_unique<WebRun>(handle, row, width, height, seed,
                                                    pace_from_word(static_cast<uint32_t>(pace)),
                                                    clock_seconds < 0 ? -1 : static_cast<long long>(clock_seconds));
            return handle;
        }
    }
    return -1;
}

// The period until the run's next tick (its first, right after the start).
EMSCRIPTEN_KEEPALIVE int web_period(int handle)
{
    const WebRun* run = find_run(handle);
    return run ? run->period() : -1;
}

// One timer tick; returns the period until the next one, or -1 for no run.
EMSCRIPTEN_KEEPALIVE int web_tick(int handle)
{
    WebRun* run = find_run(handle);
    return run ? run->tick() : -1;
}

// The whole frame: width x height RGBA pixels, rows top to bottom, valid until
// the next call into the module. Null for no run.
EMSCRIPTEN_KEEPALIVE const uint32_t* web_frame(int handle)
{
    WebRun* run = find_run(handle);
    return run ? run->frame() : nullptr;
}

// Brings the frame (web_rgba) up to date where it was painted since the last
// call; returns the number of boxes painted, listed by web_boxes. -1 for no run.
EMSCRIPTEN_KEEPALIVE int web_changes(int handle)
{
    WebRun* run = find_run(handle);
    return run ? run->changes() : -1;
}

EMSCRIPTEN_KEEPALIVE const int32_t* web_boxes(int handle)
{
    const WebRun* run = find_run(handle);
    return run ? run->boxes() : nullptr;
}

EMSCRIPTEN_KEEPALIVE const uint32_t* web_rgba(int handle)
{
    const WebRun* run = find_run(handle);
    return run ? run->rgba() : nullptr;
}

EMSCRIPTEN_KEEPALIVE void web_stop(int handle)
{
    if (find_run(handle))
        runs[handle].reset();
}

} // extern "C"

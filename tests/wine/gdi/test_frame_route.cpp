// The frame route against the GDI route, on the platform: every catalogue
// row's first ticks painted into a softgdi frame equal, pixel for pixel, the
// same ticks drawn by the platform's GDI; and a real window shown the frame
// tick by tick (only the painted boxes each time) holds exactly the frame.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "modes/clock.h"
#include "modes/mode.h"
#include "driver/velm.h"
#include "softgdi/softgdi.h"
#include "xdraw/Xapi.h"
#include "xdraw/present.h"
#include "dib_canvas.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kSeed = 1766361600;              // 2025-12-22 00:00 UTC
constexpr long long kClockStart = 1766404800;  // 2025-12-22 12:00 UTC

long long clock_ms = 0;
std::time_t test_clock() { return static_cast<std::time_t>(clock_ms / 1000); }

// A window handle for the driver to take the size from; the drawing goes
// wherever the surface is attached.
HWND stand_in_window()
{
    static HWND window = CreateWindowExA(0, "STATIC", "frame route", WS_POPUP, 0, 0, kWidth, kHeight, nullptr,
                                         nullptr, GetModuleHandleA(nullptr), nullptr);
    return window;
}

// Runs `row` for `ticks` ticks from the start a saver at kSeed whose pick fell
// on it would make, with the clock mode's clock advancing by the period, on a
// surface attached to `window` and `dc`, painting `frame` if one is given.
// After the start and after each tick `shown` is called. Returns the calls.
template <typename Shown>
std::vector<std::string> run_row(int row, int ticks, HWND window, HDC dc, softgdi::Canvas* frame, Shown shown)
{
    clock_ms = kClockStart * 1000;
    set_clock_time_source(test_clock);
    std::vector<std::string> log;
    reset_mode_driver();
    xdraw::set_call_log(&log);
    attach_drawing_surface(window, RECT{0, 0, kWidth, kHeight}, dc, frame);
    start_mode_at(kSeed, row);
    shown();
    const long long period_ms = mode_catalogue[row].delay / 1000;
    for (int t = 0; t < ticks; ++t) {
        clock_ms += period_ms;
        draw_tick();
        shown();
    }
    xdraw::set_call_log(nullptr);
    stop_mode();
    release_drawing_surface();
    reset_mode_driver();
    set_clock_time_source(nullptr);
    return log;
}

long differing(const uint32_t* a, const uint32_t* b, long count)
{
    long d = 0;
    for (long i = 0; i < count; ++i)
        d += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
    return d;
}

long lit(const uint32_t* words, long count)
{
    long n = 0;
    for (long i = 0; i < count; ++i)
        n += (words[i] & 0xFFFFFF) != 0;
    return n;
}

constexpr long kPixels = static_cast<long>(kWidth) * kHeight;
constexpr int kTicks = 60;

TEST(FrameRoute, FirstTicksMatchTheGdiRoutePixelForPixel)
{
    std::printf("%-10s %8s %10s %10s\n", "row", "ticks", "lit", "differing");
    for (int row = 0; row < kModeCount; ++row) {
        SCOPED_TRACE(mode_catalogue[row].name);
        DibCanvas platform(kWidth, kHeight), untouched(kWidth, kHeight);
        ASSERT_TRUE(platform.ok() && untouched.ok());
        softgdi::Canvas frame(kWidth, kHeight);
        const std::vector<std::string> gdi_calls =
            run_row(row, kTicks, stand_in_window(), platform.dc(), nullptr, [] {});
        const std::vector<std::string> frame_calls =
            run_row(row, kTicks, stand_in_window(), untouched.dc(), &frame, [] {});
        const long d = differing(frame.pixels(), platform.pixels(), kPixels);
        std::printf("%-10s %8d %10ld %10ld\n", mode_catalogue[row].name, kTicks, lit(platform.pixels(), kPixels), d);
        EXPECT_TRUE(frame_calls == gdi_calls) << "the routes made other calls";
        EXPECT_EQ(d, 0) << "the frame differs from the platform's drawing";
        EXPECT_GT(lit(frame.pixels(), kPixels), 0) << "nothing drawn";
        EXPECT_EQ(lit(untouched.pixels(), kPixels), 0) << "the frame route painted the device context";
    }
    std::fflush(stdout);
}

// A visible window at the top left of the screen, above the others.
class ShownWindow {
public:
    ShownWindow()
    {
        window_ = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "frame shown", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                                  kHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        pump();
        dc_ = window_ ? GetDC(window_) : nullptr;
    }
    ~ShownWindow()
    {
        if (dc_)
            ReleaseDC(window_, dc_);
        if (window_)
            DestroyWindow(window_);
        pump();
    }
    ShownWindow(const ShownWindow&) = delete;
    ShownWindow& operator=(const ShownWindow&) = delete;

    bool ok() const
    {
        RECT client = {};
        return window_ && dc_ && GetClientRect(window_, &client) && client.right == kWidth &&
               client.bottom == kHeight;
    }
    HWND window() const { return window_; }
    HDC dc() const { return dc_; }
    // What the window shows now.
    void read(DibCanvas* into) const
    {
        BitBlt(into->dc(), 0, 0, kWidth, kHeight, dc_, 0, 0, SRCCOPY);
        GdiFlush();
    }

private:
    static void pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    HWND window_ = nullptr;
    HDC dc_ = nullptr;
};

TEST(FrameRoute, TheWindowShowsTheFrameBoxByBox)
{
    ShownWindow shown;
    ASSERT_TRUE(shown.ok());
    DibCanvas seen(kWidth, kHeight);
    ASSERT_TRUE(seen.ok());
    std::printf("%-10s %8s %10s %10s\n", "row", "ticks", "boxes", "differing");
    for (int row = 0; row < kModeCount; ++row) {
        SCOPED_TRACE(mode_catalogue[row].name);
        softgdi::Canvas frame(kWidth, kHeight);
        // The window starts white, so that a box not shown stays visible.
        const RECT all = {0, 0, kWidth, kHeight};
        FillRect(shown.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        xdraw::present_frame(shown.dc(), frame);
        long boxes = 0;
        bool first = true;
        run_row(row, kTicks / 2, shown.window(), shown.dc(), &frame, [&] {
            if (first) {
                // The start as a repaint shows it, the ticks as they come.
                xdraw::present_frame(shown.dc(), frame);
                first = false;
                return;
            }
            boxes += xdraw::present_changes(shown.dc(), frame);
        });
        shown.read(&seen);
        const long d = differing(seen.pixels(), frame.pixels(), kPixels);
        std::printf("%-10s %8d %10ld %10ld\n", mode_catalogue[row].name, kTicks / 2, boxes, d);
        EXPECT_EQ(d, 0) << "the window differs from the frame";
    }
    std::fflush(stdout);
}

// Boxes away from the frame's top and bottom land where they belong: a
// source row counted from the wrong end would show other rows.
TEST(FrameRoute, ScatteredBoxesLandInPlace)
{
    ShownWindow shown;
    ASSERT_TRUE(shown.ok());
    DibCanvas seen(kWidth, kHeight);
    ASSERT_TRUE(seen.ok());
    softgdi::Canvas frame(kWidth, kHeight);
    xdraw::present_frame(shown.dc(), frame);
    struct Case {
        int x, y;
        COLORREF colour;
    } dots[] = {{3, 2, RGB(255, 0, 0)}, {600, 470, RGB(0, 255, 0)}, {320, 100, RGB(0, 0, 255)},
                {40, 33, RGB(255, 255, 0)}, {639, 0, RGB(0, 255, 255)}, {100, 479, RGB(255, 0, 255)}};
    for (const Case& c : dots)
        softgdi::SetPixelV(frame.dc(), c.x, c.y, c.colour);
    EXPECT_EQ(xdraw::present_changes(shown.dc(), frame), 6) << "one tile each";
    shown.read(&seen);
    EXPECT_EQ(differing(seen.pixels(), frame.pixels(), kPixels), 0);
    for (const Case& c : dots)
        EXPECT_EQ(GetPixel(shown.dc(), c.x, c.y) & 0xFFFFFF, c.colour) << c.x << "," << c.y;
    EXPECT_EQ(xdraw::present_changes(shown.dc(), frame), 0) << "nothing painted since";
}

} // namespace

// Windows benchmark, run under Wine (or Windows): for each catalogue row with
// a mode, milliseconds per tick drawing into a real 1920x1080 window for a
// fixed seed, beside the time of the very same GDI calls replayed bare from
// the call log, without the mode's own work. Not a test: figures to read.
//   winbench [--route frame|gdi] [--mode NAME] [--ticks N] [--seed S]
// The route is the saver's: the frame (softgdi paints a frame in memory and
// each tick the window is shown the boxes that changed) or the platform's
// GDI on the window; by default the one the stored choice gives the saver.
// On the frame route a tick's time includes showing it, and the last columns
// say how much of it that was and in how many boxes; the bare replay paints
// a frame and shows it the same way.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <algorithm>
#include <functional>
#include <vector>

#include "modes/mode.h"
#include "driver/velm.h"
#include "saver/stored_choice.h"
#include "softgdi/softgdi.h"
#include "tools/bench_options.h"
#include "xdraw/Xapi.h"
#include "xdraw/present.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Counts are scaled to milliseconds in floating point, so fractions survive: 25,000 counts at
// 10,000,000 per second give 2.5. Only differences between two readings mean anything here.
double now_ms()
{
    // The counter's frequency stays fixed while the system runs, so it is queried once, on the
    // first call.
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// One logged GDI call, parsed ahead of the replay so that only GDI is timed.
struct Call {
    enum Op { Stock, Delete, Pen, ExtPen, Brush, Select, Pixel, Move, Line, ArcOp, PieOp, Poly, Rect, Fill } op;
    // The numbers in the order the log line gives them; their count and meaning depend on op.
    std::vector<long> args;
};

// Splits a log line at its first space into a call name and decimal numbers: "LineTo 10 -5"
// becomes Line with args {10, -5}. An unlisted name returns false and leaves *call untouched.
bool parse(const std::string& line, Call* call)
{
    static const struct {
        const char* name;
        Call::Op op;
    } names[] = {{"GetStockObject", Call::Stock}, {"DeleteObject", Call::Delete}, {"CreatePen", Call::Pen},
                 {"ExtCreatePen", Call::ExtPen},  {"CreateSolidBrush", Call::Brush}, {"SelectObject", Call::Select},
                 {"SetPixelV", Call::Pixel},      {"MoveToEx", Call::Move},          {"LineTo", Call::Line},
                 {"Arc", Call::ArcOp},            {"Pie", Call::PieOp},              {"Polygon", Call::Poly},
                 {"Rectangle", Call::Rect},       {"FillRect", Call::Fill}};
    const size_t space = line.find(' ');
    const std::string name = line.substr(0, space);
    for (const auto& n : names) {
        if (name == n.name) {
            call->op = n.op;
            call->args.clear();
            const char* p = space == std::string::npos ? "" : line.c_str() + space;
            char* end;
            // strtol skips the blanks between numbers and leaves end equal to p once nothing more
            // can be read, which ends the loop.
            for (long v = std::strtol(p, &end, 10); end != p; v = std::strtol(p, &end, 10)) {
                call->args.push_back(v);
                p = end;
            }
            return true;
        }
    }
    return false;
}

// The platform's GDI on a device context.
struct PlatformGdi {
    HDC dc;
    void* stock(int which) { return GetStockObject(which); }
    void remove(void* object) { DeleteObject(static_cast<HGDIOBJ>(object)); }
    void* pen(int style, int width, COLORREF colour) { return CreatePen(style, width, colour); }
    void* ext_pen(DWORD style, DWORD width, const LOGBRUSH* brush)
    {
        return ExtCreatePen(style, width, brush, 0, nullptr);
    }
    void* brush(COLORREF colour) { return CreateSolidBrush(colour); }
    void select(void* object) { SelectObject(dc, static_cast<HGDIOBJ>(object)); }
    void pixel(int x, int y, COLORREF colour) { SetPixelV(dc, x, y, colour); }
    void move(int x, int y) { MoveToEx(dc, x, y, nullptr); }
    void line(int x, int y) { LineTo(dc, x, y); }
    void arc(const long* a) { Arc(dc, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); }
    void pie(const long* a) { Pie(dc, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); }
    void polygon(const POINT* points, int count) { Polygon(dc, points, count); }
    void rectangle(const long* a) { Rectangle(dc, a[0], a[1], a[2], a[3]); }
    void fill(const RECT& r, void* brush) { FillRect(dc, &r, static_cast<HBRUSH>(brush)); }
};

// softgdi on a frame.
struct FrameGdi {
    softgdi::HDC dc;
    static softgdi::HGDIOBJ soft(void* object) { return static_cast<softgdi::HGDIOBJ>(object); }
    void* stock(int which) { return softgdi::GetStockObject(which); }
    void remove(void* object) { softgdi::DeleteObject(soft(object)); }
    void* pen(int style, int width, COLORREF colour) { return softgdi::CreatePen(style, width, colour); }
    void* ext_pen(DWORD style, DWORD width, const LOGBRUSH* brush)
    {
        return softgdi::ExtCreatePen(style, width, brush, 0, nullptr);
    }
    void* brush(COLORREF colour) { return softgdi::CreateSolidBrush(colour); }
    void select(void* object) { softgdi::SelectObject(dc, soft(object)); }
    void pixel(int x, int y, COLORREF colour) { softgdi::SetPixelV(dc, x, y, colour); }
    void move(int x, int y) { softgdi::MoveToEx(dc, x, y, nullptr); }
    void line(int x, int y) { softgdi::LineTo(dc, x, y); }
    void arc(const long* a) { softgdi::Arc(dc, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); }
    void pie(const long* a) { softgdi::Pie(dc, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); }
    void polygon(const POINT* points, int count) { softgdi::Polygon(dc, points, count); }
    void rectangle(const long* a) { softgdi::Rectangle(dc, a[0], a[1], a[2], a[3]); }
    void fill(const RECT& r, void* brush) { softgdi::FillRect(dc, &r, static_cast<softgdi::HBRUSH>(soft(brush))); }
};

// Replays calls on a GDI; objects are numbered in order of creation, as the log numbers them.
template <typename Gdi>
void replay(Gdi& gdi, const std::vector<Call>& calls, std::vector<void*>& objects, void*& last_stock)
{
    auto object = [&](long number) -> void* {
        return number > 0 && static_cast<size_t>(number) < objects.size() ? objects[number] : nullptr;
    };
    for (const Call& c : calls) {
        const std::vector<long>& a = c.args;
        switch (c.op) {
        case Call::Stock: last_stock = gdi.stock(a[0]); break;
        case Call::Delete: if (void* o = object(a[0])) gdi.remove(o); break;
        case Call::Pen: objects.push_back(gdi.pen(a[0], a[1], a[2])); break;
        case Call::ExtPen: {
            LOGBRUSH brush = {BS_SOLID, static_cast<COLORREF>(a[2]), 0};
            objects.push_back(gdi.ext_pen(a[0], a[1], &brush));
            break;
        }
        case Call::Brush: objects.push_back(gdi.brush(a[0])); break;
        case Call::Select: if (void* o = object(a[0])) gdi.select(o); break;
        case Call::Pixel: gdi.pixel(a[0], a[1], a[2]); break;
        case Call::Move: gdi.move(a[0], a[1]); break;
        case Call::Line: gdi.line(a[0], a[1]); break;
        case Call::ArcOp: gdi.arc(a.data()); break;
        case Call::PieOp: gdi.pie(a.data()); break;
        case Call::Poly: {
            std::vector<POINT> points(a[0]);
            for (long i = 0; i < a[0]; ++i)
                points[i] = {a[1 + 2 * i], a[2 + 2 * i]};
            gdi.polygon(points.data(), a[0]);
            break;
        }
        case Call::Rect: gdi.rectangle(a.data()); break;
        case Call::Fill: {
            const RECT r = {a[0], a[1], a[2], a[3]};
            gdi.fill(r, last_stock);
            break;
        }
        }
    }
}

// The replay of every tick's calls; returns ms per tick. On the frame route
// each tick's painted boxes are shown in the window, as the saver shows them.
template <typename Gdi>
double replay_ticks(Gdi& gdi, const std::vector<std::vector<Call>>& calls, HDC window_dc, softgdi::Canvas* frame)
{
    std::vector<void*> objects(1, nullptr);
    void* stock = gdi.stock(BLACK_BRUSH);
    gdi.select(gdi.stock(WHITE_PEN));
    double total = 0;
    for (const std::vector<Call>& tick : calls) {
        const double start = now_ms();
        replay(gdi, tick, objects, stock);
        if (frame)
            xdraw::present_changes(window_dc, *frame);
        GdiFlush();
        total += now_ms() - start;
    }
    gdi.select(gdi.stock(BLACK_PEN));
    gdi.select(gdi.stock(WHITE_BRUSH));
    for (void* o : objects)
        if (o)
            gdi.remove(o);
    return total / static_cast<double>(calls.size());
}

HWND make_window()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KosaverBench";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(WS_EX_TOPMOST, "KosaverBench", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    // Handles the messages already queued by the window's creation; the measuring loops dispatch
    // none.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    return window;
}

// A tick's time and, on the frame route, the part spent showing it.
struct TickTimes {
    double tick_ms = 0;
    double show_ms = 0;
    double boxes = 0;  // shown per tick
};

// Runs the row for `ticks` ticks on the window by the route; with a log,
// records each tick's calls.
TickTimes run_row(HWND window, DrawingRoute route, int row, int seed, int ticks,
                  std::vector<std::vector<std::string>>* logs)
{
    HDC dc = GetDC(window);
    RECT client;
    GetClientRect(window, &client);
    std::unique_ptr<softgdi::Canvas> frame;
    if (route == kRouteFrame)
        frame.reset(new softgdi::Canvas(client.right, client.bottom));
    reset_mode_driver();
    attach_drawing_surface(window, client, dc, frame.get());
    std::vector<std::string> log;
    if (logs)
        xdraw::set_call_log(&log);
    start_mode_at(seed, row);
    if (frame)
        xdraw::present_frame(dc, *frame);
    GdiFlush();
    TickTimes times;
    for (int t = 0; t < ticks; ++t) {
        log.clear();
        const double start = now_ms();
        draw_tick();
        const double drawn = now_ms();
        if (frame)
            times.boxes += xdraw::present_changes(dc, *frame);
        GdiFlush();
        const double end = now_ms();
        times.tick_ms += end - start;
        times.show_ms += end - drawn;
        if (logs)
            logs->push_back(log);
    }
    xdraw::set_call_log(nullptr);
    stop_mode();
    release_drawing_surface();
    ReleaseDC(window, dc);
    times.tick_ms /= ticks;
    times.show_ms /= ticks;
    times.boxes /= ticks;
    return times;
}

// A route by name: "frame" or "gdi".
std::function<std::string(const char*)> read_route(DrawingRoute* route)
{
    return [=](const char* text) -> std::string {
        if (std::strcmp(text, "frame") == 0)
            *route = kRouteFrame;
        else if (std::strcmp(text, "gdi") == 0)
            *route = kRouteGdi;
        else
            return std::string("bad route ") + text + " (frame or gdi)";
        return "";
    };
}

} // namespace

int main(int argc, char** argv)
{
    DrawingRoute route = LoadStoredChoice().route;
    BenchOptions options;
    options.ticks = 50;
    std::vector<ToolOption> table = bench_option_table(&options);
    // The window is always 1920x1080: no --size here.
    table.erase(std::remove_if(table.begin(), table.end(),
                               [](const ToolOption& option) { return std::strcmp(option.name, "--size") == 0; }),
                table.end());
    table.push_back({"--route", "frame|gdi", false,
                     "how the window is drawn: the saver's frame or the platform's GDI (default: the stored Renderer)",
                     read_route(&route)});
    if (wants_usage(argc, argv)) {
        std::fputs(tool_help("winbench",
                             "Per mode: milliseconds per tick in a real 1920x1080 window beside the same GDI calls\n"
                             "replayed bare, and the tick over the mode's period. Figures to read, not a test.",
                             table)
                       .c_str(),
                   stdout);
        return 0;
    }
    const std::string error = parse_tool_options(argc, argv, table);
    if (!error.empty()) {
        std::fprintf(stderr, "winbench: %s\n", error.c_str());
        return 2;
    }
    const int ticks = options.ticks, seed = options.seed;

    HWND window = make_window();
    std::printf("route: %s\n", route == kRouteFrame ? "frame" : "gdi");
    std::printf("%-10s %6s %12s %12s %8s %10s %10s %10s %8s\n", "mode", "ticks", "ms/tick", "bare GDI ms", "ratio",
                "period ms", "tick/period", "show ms", "boxes");
    for (int row = 0; row < kModeCount; ++row) {
        const ModeEntry& entry = mode_catalogue[row];
        if (options.only && std::strcmp(options.only, entry.name) != 0)
            continue;
        const TickTimes times = run_row(window, route, row, seed, ticks, nullptr);

        std::vector<std::vector<std::string>> logs;
        run_row(window, route, row, seed, ticks, &logs);
        std::vector<std::vector<Call>> calls(logs.size());
        for (size_t t = 0; t < logs.size(); ++t)
            for (const std::string& line : logs[t]) {
                Call c;
                if (parse(line, &c))
                    calls[t].push_back(c);
            }

        HDC dc = GetDC(window);
        double bare = 0;
        if (route == kRouteFrame) {
            RECT client;
            GetClientRect(window, &client);
            softgdi::Canvas frame(client.right, client.bottom);
            FrameGdi gdi{frame.dc()};
            bare = replay_ticks(gdi, calls, dc, &frame);
        } else {
            PlatformGdi gdi{dc};
            bare = replay_ticks(gdi, calls, dc, nullptr);
        }
        ReleaseDC(window, dc);

        const int period = entry.delay / 1000;
        char share[32] = "-";
        if (period > 0)
            std::snprintf(share, sizeof share, "%.3f", times.tick_ms / period);
        char show[32] = "-", boxes[32] = "-";
        if (route == kRouteFrame) {
            std::snprintf(show, sizeof show, "%.3f", times.show_ms);
            std::snprintf(boxes, sizeof boxes, "%.1f", times.boxes);
        }
        std::printf("%-10s %6d %12.3f %12.3f %8.2f %10d %10s %10s %8s\n", entry.name, ticks, times.tick_ms, bare,
                    bare > 0 ? times.tick_ms / bare : 0.0, period, share, show, boxes);
        std::fflush(stdout);
    }
    DestroyWindow(window);
    return 0;
}

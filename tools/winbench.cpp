// Windows benchmark, run under Wine (or Windows): for each catalogue row with
// a mode, milliseconds per tick drawing into a real 1920x1080 window for a
// fixed seed, beside the time of the very same GDI calls replayed bare from
// the call log, without the mode's own work. Not a test: figures to read.
//   winbench [--mode NAME] [--ticks N] [--seed S]

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "modes/mode.h"
#include "tools/bench_options.h"
#include "driver/velm.h"
#include "xdraw/Xapi.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

double now_ms()
{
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
    std::vector<long> args;
};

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
            for (long v = std::strtol(p, &end, 10); end != p; v = std::strtol(p, &end, 10)) {
                call->args.push_back(v);
                p = end;
            }
            return true;
        }
    }
    return false;
}

// Replays calls on dc; objects are numbered in order of creation, as the log numbers them.
void replay(HDC dc, const std::vector<Call>& calls, std::vector<HGDIOBJ>& objects, HBRUSH& last_stock)
{
    auto object = [&](long number) -> HGDIOBJ {
        return number > 0 && static_cast<size_t>(number) < objects.size() ? objects[number] : nullptr;
    };
    for (const Call& c : calls) {
        const std::vector<long>& a = c.args;
        switch (c.op) {
        case Call::Stock: last_stock = static_cast<HBRUSH>(GetStockObject(a[0])); break;
        case Call::Delete: DeleteObject(object(a[0])); break;
        case Call::Pen: objects.push_back(CreatePen(a[0], a[1], a[2])); break;
        case Call::ExtPen: {
            LOGBRUSH brush = {BS_SOLID, static_cast<COLORREF>(a[2]), 0};
            objects.push_back(ExtCreatePen(a[0], a[1], &brush, 0, nullptr));
            break;
        }
        case Call::Brush: objects.push_back(CreateSolidBrush(a[0])); break;
        case Call::Select: if (HGDIOBJ o = object(a[0])) SelectObject(dc, o); break;
        case Call::Pixel: SetPixelV(dc, a[0], a[1], a[2]); break;
        case Call::Move: MoveToEx(dc, a[0], a[1], nullptr); break;
        case Call::Line: LineTo(dc, a[0], a[1]); break;
        case Call::ArcOp: Arc(dc, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); break;
        case Call::PieOp: Pie(dc, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); break;
        case Call::Poly: {
            std::vector<POINT> points(a[0]);
            for (long i = 0; i < a[0]; ++i)
                points[i] = {a[1 + 2 * i], a[2 + 2 * i]};
            Polygon(dc, points.data(), a[0]);
            break;
        }
        case Call::Rect: Rectangle(dc, a[0], a[1], a[2], a[3]); break;
        case Call::Fill: {
            RECT r = {a[0], a[1], a[2], a[3]};
            FillRect(dc, &r, last_stock);
            break;
        }
        }
    }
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
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    return window;
}

// Runs the row for `ticks` ticks on the window; with a log, records each tick's calls.
double run_row(HWND window, int row, int seed, int ticks, std::vector<std::vector<std::string>>* logs)
{
    HDC dc = GetDC(window);
    RECT client;
    GetClientRect(window, &client);
    reset_mode_driver();
    attach_drawing_surface(window, client, dc);
    std::vector<std::string> log;
    if (logs)
        xdraw::set_call_log(&log);
    start_mode_at(seed, row);
    GdiFlush();
    double total = 0;
    for (int t = 0; t < ticks; ++t) {
        log.clear();
        const double start = now_ms();
        draw_tick();
        GdiFlush();
        total += now_ms() - start;
        if (logs)
            logs->push_back(log);
    }
    xdraw::set_call_log(nullptr);
    stop_mode();
    release_drawing_surface();
    ReleaseDC(window, dc);
    return total / ticks;
}

} // namespace

int main(int argc, char** argv)
{
    const char* usage = "usage: winbench [--mode NAME] [--ticks N] [--seed S]\n";
    if (wants_usage(argc, argv)) {
        std::fputs(usage, stdout);
        return 0;
    }
    BenchOptions options;
    const std::string error = parse_bench_options(argc, argv, 50, &options);
    if (!error.empty()) {
        std::fprintf(stderr, "winbench: %s\n", error.c_str());
        return 2;
    }
    const int ticks = options.ticks, seed = options.seed;

    HWND window = make_window();
    std::printf("%-10s %6s %12s %12s %8s %10s %10s\n", "mode", "ticks", "ms/tick", "bare GDI ms", "ratio", "period ms",
                "tick/period");
    for (int row = 0; row < kModeCount; ++row) {
        const ModeEntry& entry = mode_catalogue[row];
        if (options.only && std::strcmp(options.only, entry.name) != 0)
            continue;
        const double tick_ms = run_row(window, row, seed, ticks, nullptr);

        std::vector<std::vector<std::string>> logs;
        run_row(window, row, seed, ticks, &logs);
        std::vector<std::vector<Call>> calls(logs.size());
        for (size_t t = 0; t < logs.size(); ++t)
            for (const std::string& line : logs[t]) {
                Call c;
                if (parse(line, &c))
                    calls[t].push_back(c);
            }

        HDC dc = GetDC(window);
        std::vector<HGDIOBJ> objects(1, nullptr);
        HBRUSH stock = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        HGDIOBJ original_pen = SelectObject(dc, GetStockObject(WHITE_PEN));
        double bare = 0;
        for (const std::vector<Call>& tick : calls) {
            const double start = now_ms();
            replay(dc, tick, objects, stock);
            GdiFlush();
            bare += now_ms() - start;
        }
        bare /= static_cast<double>(calls.size());
        DeleteObject(SelectObject(dc, original_pen));
        ReleaseDC(window, dc);

        const int period = entry.delay / 1000;
        char share[32] = "-";
        if (period > 0)
            std::snprintf(share, sizeof share, "%.3f", tick_ms / period);
        std::printf("%-10s %6d %12.3f %12.3f %8.2f %10d %10s\n", entry.name, ticks, tick_ms, bare,
                    bare > 0 ? tick_ms / bare : 0.0, period, share);
        std::fflush(stdout);
    }
    DestroyWindow(window);
    return 0;
}

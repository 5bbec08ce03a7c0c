// A saver for the close-latency benchmark: the real host with an application
// whose every tick keeps the window thread busy for KOSAVER_BENCH_TICK_MS
// (default 20) and answers KOSAVER_BENCH_PERIOD (default 0: the next tick at
// once), the heaviest pacing a mode can ask for. With KOSAVER_BENCH_MODE set
// to a mode's name the ticks are that mode's own instead, drawn and paced as
// the saver draws and paces them. With KOSAVER_BENCH_LOG set
// it appends, at exit, when the key press, the close request and the
// destruction reached the window, counted from the key's X event time
// (the tick count of the key message), and how many ticks ran in between.

#include "host/quillon.h"
#include "driver/velm.h"
#include "xdraw/Xapi.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

DWORD tick_ms = 20;
LRESULT period = 0;
int mode_row = -1;  // a catalogue row drawn instead of the busy ticks

DWORD EnvironmentNumber(const char* name, DWORD fallback)
{
    char value[32];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? static_cast<DWORD>(std::atol(value)) : fallback;
}

// Busy, as drawing is: the thread neither sleeps nor looks at its queue.
void KeepBusy(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
    }
}

// Tick counts of what happened after the key went down.
struct Timeline {
    DWORD key_event;  // the key message's own time stamp
    DWORD key_seen;   // when WM_KEYDOWN reached the window procedure
    DWORD close_seen;
    DWORD destroyed;
    DWORD run_ended;  // ScrMain returned: the timer thread was waited for
    int ticks_after_key_seen;
    DWORD last_tick_start;
} timeline;

void WriteTimeline()
{
    char path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("KOSAVER_BENCH_LOG", path, sizeof path);
    if (length == 0 || length >= sizeof path || !timeline.key_seen)
        return;
    FILE* log = std::fopen(path, "ab");
    if (!log)
        return;
    const DWORD t = timeline.key_event;
    std::fprintf(log,
                 "key seen +%lu ms, close seen +%lu ms, destroyed +%lu ms, run ended +%lu ms; "
                 "%d ticks after the key was seen\n",
                 timeline.key_seen - t, timeline.close_seen - t, timeline.destroyed - t, timeline.run_ended - t,
                 timeline.ticks_after_key_seen);
    std::fclose(log);
}

LRESULT CALLBACK LatencySaverProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_KEYDOWN:
        if (!timeline.key_seen) {
            timeline.key_seen = GetTickCount();
            timeline.key_event = static_cast<DWORD>(GetMessageTime());
        }
        break;
    case WM_CLOSE:
        if (!timeline.close_seen)
            timeline.close_seen = GetTickCount();
        break;
    case WM_CREATE:
        if (mode_row >= 0) {
            RECT client;
            GetClientRect(window, &client);
            attach_drawing_surface(window, client, GetDC(window));
            start_mode_at(static_cast<int>(std::time(nullptr)), mode_row);
        }
        break;
    case WM_DESTROY:
        timeline.destroyed = GetTickCount();
        if (mode_row >= 0) {
            stop_mode();
            release_drawing_surface();
        }
        break;
    default:
        break;
    }
    if (message == SCRM_TIMER) {
        const DWORD start = GetTickCount();
        if (timeline.key_seen)
            ++timeline.ticks_after_key_seen;
        timeline.last_tick_start = start;
        if (mode_row >= 0)
            return draw_tick();
        KeepBusy(tick_ms);
        return period;
    }
    if (message == WM_ERASEBKGND) {
        RECT client;
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wparam), &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    return DefSaverProc(window, message, wparam, lparam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    tick_ms = EnvironmentNumber("KOSAVER_BENCH_TICK_MS", tick_ms);
    period = static_cast<LRESULT>(EnvironmentNumber("KOSAVER_BENCH_PERIOD", 0));
    char mode[32];
    const DWORD length = GetEnvironmentVariableA("KOSAVER_BENCH_MODE", mode, sizeof mode);
    if (length > 0 && length < sizeof mode) {
        mode_row = find_mode(mode);
        if (mode_row < 0) {
            std::fprintf(stderr, "latency_saver: no mode named %s\n", mode);
            return 2;
        }
    }
    const int code = ScrMain(instance, LatencySaverProc, nullptr, nullptr, 0);
    timeline.run_ended = GetTickCount();
    WriteTimeline();
    return code;
}

// The application side of the saver window: SaverProc turns window events
// into mode hook calls and hands everything else to the host. WinMain gives
// SaverProc and the Modes page to the host.
//
// Every saver window of the process runs a mode of its own: a drawing surface
// and a driver run per window, made at WM_CREATE and gone at WM_DESTROY. The
// first window leads (window_modes); the host's windows over the other
// monitors, owned by the full-screen window, join it when the user chose a
// mode for them.
//
// A window draws by one of two routes, as the stored choice says. On the
// frame route (the usual one) the mode paints a frame in memory, and the
// window is shown what changed once per tick; a repaint shows the whole
// frame, so nothing the mode drew is ever lost and the mode never redraws.
// On the GDI route the mode draws on the window itself through the
// platform's GDI.

#include "host/quillon.h"

#include <commctrl.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>

#include "saver/modes_page.h"
#include "saver/stored_choice.h"
#include "driver/velm.h"
#include "driver/window_modes.h"
#include "softgdi/softgdi.h"
#include "xdraw/Xapi.h"
#include "xdraw/present.h"

namespace {

// One saver window's share of the drawing layer and the driver.
struct WindowRun {
    DrawingSurface surface;                  // what the window's mode draws on
    DriverRun run;                           // the window's mode
    std::unique_ptr<softgdi::Canvas> frame;  // what the surface paints on the frame route, else null
    WindowMode mode;                         // its place among the windows
};

// Test-only: the length of the minutes of the Cycle value, in milliseconds,
// from this environment variable, so that a test sees a change of mode
// without waiting minutes. Nothing the user sets reads it.
constexpr char kTestMinuteVariable[] = "KOSAVER_TEST_MINUTE_MS";
constexpr uint32_t kMinuteMs = 60000;

// The windows alive, each with its run. Only the window thread reaches them.
std::map<HWND, std::unique_ptr<WindowRun>> window_runs;

WindowRun* run_of(HWND window)
{
    auto found = window_runs.find(window);
    return found == window_runs.end() ? nullptr : found->second.get();
}

// The surface takes the window's device context and holds it for the
// window's whole life; on the frame route it paints a frame of the client
// area's size instead.
void attach_window_surface(HWND window, WindowRun* w, DrawingRoute route)
{
    RECT client;
    GetClientRect(window, &client);
    if (route == kRouteFrame)
        w->frame.reset(new softgdi::Canvas(client.right, client.bottom));
    ActiveSurface active(&w->surface);
    attach_drawing_surface(window, client, GetDC(window), w->frame.get());
}

// The drawing layer puts the context's own pen and brush back and deletes
// what it made; the context goes back to the window, as a preview in the
// Modes page comes and goes many times in one process.
void release_window_surface(HWND window, DrawingSurface* surface)
{
    ActiveSurface active(surface);
    HDC dc = surface->device_context;
    release_drawing_surface();
    if (dc)
        ReleaseDC(window, dc);
}

uint32_t MinuteMs()
{
    char text[16];
    const DWORD length = GetEnvironmentVariableA(kTestMinuteVariable, text, sizeof text);
    if (length == 0 || length >= sizeof text)
        return kMinuteMs;
    const long ms = std::strtol(text, nullptr, 10);
    return ms > 0 ? static_cast<uint32_t>(ms) : kMinuteMs;
}

// A window over another monitor: the host owns it by the full-screen window,
// whose run leads.
bool JoinsALeader(HWND window)
{
    HWND owner = GetWindow(window, GW_OWNER);
    return owner && !(GetWindowLongA(window, GWL_STYLE) & WS_CHILD) && run_of(owner);
}

// The plan a leading window starts: the user's choice, unless the Modes page
// asks for one mode of its own (which then stays). Only the full-screen
// window has other monitors to fill.
ModePlan PlanFor(HWND window, const StoredChoice& choice)
{
    ModePlan plan;
    if (required_mode_row() >= 0)
        return plan;
    set_allowed_modes(choice.allowed);
    set_mode_pace(choice.pace);
    plan.change_ms = mode_change_period(choice.cycle_minutes, MinuteMs());
    if (!(GetWindowLongA(window, GWL_STYLE) & WS_CHILD) && choice.monitors != kMonitorsBlack) {
        plan.monitors = choice.monitors;
        plan.windows = GetSystemMetrics(SM_CMONITORS);
    }
    return plan;
}

void OnCreate(HWND window)
{
    const StoredChoice choice = LoadStoredChoice();
    std::unique_ptr<WindowRun> w(new WindowRun());
    attach_window_surface(window, w.get(), choice.route);
    open_driver_run(&w->run, &w->surface, free_screen_index());
    if (JoinsALeader(window))
        join_window_mode(&w->mode, &w->run, GetTickCount());
    else
        lead_window_mode(&w->mode, &w->run, static_cast<int32_t>(std::time(nullptr)), GetTickCount(),
                         PlanFor(window, choice));
    window_runs[window] = std::move(w);
}

// The host asks once the full-screen window is made: a saver window on every
// other monitor when the user chose a mode for them.
LRESULT OnOtherMonitors() { return current_mode_plan().monitors != kMonitorsBlack ? 1 : 0; }

void OnDestroy(HWND window)
{
    WindowRun* w = run_of(window);
    if (!w)
        return;
    end_window_mode(&w->mode);
    close_driver_run(&w->run);
    release_window_surface(window, &w->surface);
    window_runs.erase(window);  // the frame goes with the run, after the surface let it go
}

void OnEraseBackground(HWND window, HDC dc)
{
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

// On the frame route a repaint shows the whole frame: the picture stands
// however often the window is covered and uncovered, the first one included.
// On the GDI route there is nothing to show but what the window holds.
void OnPaint(HWND window)
{
    WindowRun* w = run_of(window);
    if (!w || !w->frame)
        return;
    PAINTSTRUCT paint;
    if (HDC dc = BeginPaint(window, &paint)) {
        xdraw::present_frame(dc, *w->frame);
        EndPaint(window, &paint);
    }
}

// The window's next period; a window without a run (none is made only if its
// creation failed) asks its timer to stop. On the frame route the window is
// shown what the tick changed.
LRESULT OnTimer(HWND window)
{
    WindowRun* w = run_of(window);
    if (!w)
        return -1;
    const int period = tick_window_mode(&w->mode, GetTickCount());
    if (w->frame)
        xdraw::present_changes(w->surface.device_context, *w->frame);
    return period;
}

} // namespace

LRESULT CALLBACK SaverProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CREATE:
        OnCreate(window);
        break;
    case WM_DESTROY:
        OnDestroy(window);
        break;
    case WM_ERASEBKGND:
        OnEraseBackground(window, reinterpret_cast<HDC>(wparam));
        break;
    case WM_PAINT:
        OnPaint(window);
        break;
    case SCRM_TIMER:
        return OnTimer(window);
    case SCRM_OTHERMONITORS:
        return OnOtherMonitors();
    default:
        break;
    }
    return DefSaverProc(window, message, wparam, lparam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // The Modes page's check list.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    return ScrMain(instance, SaverProc, ModesPageProc, nullptr, 0);
}

// The application side of the saver window: SaverProc turns window events
// into mode hook calls and hands everything else to the host. WinMain gives
// SaverProc and the Modes page to the host.
//
// Every saver window of the process runs a mode of its own: a drawing surface
// and a driver run per window, made at WM_CREATE and gone at WM_DESTROY.

#include "host/quillon.h"

#include <commctrl.h>

#include <ctime>
#include <map>
#include <memory>

#include "saver/modes_page.h"
#include "saver/stored_choice.h"
#include "saver/velm.h"
#include "xdraw/Xapi.h"

namespace {

// One saver window's share of the drawing layer and the driver.
struct WindowRun {
    DrawingSurface surface;  // what the window's mode draws on
    DriverRun run;           // the window's mode
};

// The windows alive, each with its run. Only the window thread reaches them.
std::map<HWND, std::unique_ptr<WindowRun>> window_runs;

WindowRun* run_of(HWND window)
{
    auto found = window_runs.find(window);
    return found == window_runs.end() ? nullptr : found->second.get();
}

// The surface takes the window's device context and holds it for the
// window's whole life.
void attach_window_surface(HWND window, DrawingSurface* surface)
{
    RECT client;
    GetClientRect(window, &client);
    ActiveSurface active(surface);
    attach_drawing_surface(window, client, GetDC(window));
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

void OnCreate(HWND window)
{
    std::unique_ptr<WindowRun> w(new WindowRun());
    attach_window_surface(window, &w->surface);
    open_driver_run(&w->run, &w->surface, free_screen_index());
    // The user's choice, unless the Modes page asks for one mode of its own.
    if (required_mode_row() < 0) {
        const StoredChoice choice = LoadStoredChoice();
        set_allowed_modes(choice.allowed);
        set_mode_pace(choice.pace);
    }
    start_run_for_second(&w->run, static_cast<int32_t>(std::time(nullptr)));
    window_runs[window] = std::move(w);
}

void OnDestroy(HWND window)
{
    WindowRun* w = run_of(window);
    if (!w)
        return;
    stop_run(&w->run);
    close_driver_run(&w->run);
    release_window_surface(window, &w->surface);
    window_runs.erase(window);
}

void OnEraseBackground(HWND window, HDC dc)
{
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

// The window's next period; a window without a run (none is made only if its
// creation failed) asks its timer to stop.
LRESULT OnTimer(HWND window)
{
    WindowRun* w = run_of(window);
    return w ? tick_run(&w->run) : -1;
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
    case SCRM_TIMER:
        return OnTimer(window);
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

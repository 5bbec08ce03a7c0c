// The application side of the saver window: SaverProc turns window events
// into mode hook calls and hands everything else to the host. WinMain gives
// SaverProc and the Modes page to the host.

#include "host/quillon.h"

#include <commctrl.h>

#include "saver/modes_page.h"
#include "saver/stored_choice.h"
#include "saver/velm.h"
#include "xdraw/Xapi.h"

LRESULT CALLBACK SaverProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CREATE: {
        RECT client;
        GetClientRect(window, &client);
        // The device context is held for the window's whole life.
        attach_drawing_surface(window, client, GetDC(window));
        // The user's choice, unless the Modes page asks for one mode of its own.
        if (required_mode_row() < 0) {
            const StoredChoice choice = LoadStoredChoice();
            set_allowed_modes(choice.allowed);
            set_mode_pace(choice.pace);
        }
        start_random_mode();
        break;
    }
    case WM_DESTROY: {
        stop_mode();
        // The drawing layer puts the context's own pen and brush back and
        // deletes what it made; the context goes back to the window, as a
        // preview in the Modes page comes and goes many times in one process.
        HDC dc = drawing_surface.device_context;
        release_drawing_surface();
        if (dc)
            ReleaseDC(window, dc);
        drawing_surface = DrawingSurface{};
        break;
    }
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wparam), &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        break;
    }
    case SCRM_TIMER:
        return draw_tick();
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

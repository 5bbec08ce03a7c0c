// The application side of the saver window: SaverProc turns window events
// into mode hook calls and hands everything else to the host. WinMain gives
// SaverProc to the host.

#include "host/quillon.h"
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
        start_random_mode();
        break;
    }
    case WM_DESTROY:
        stop_mode();
        release_drawing_surface();
        break;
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
    return ScrMain(instance, SaverProc, nullptr, nullptr, 0);
}

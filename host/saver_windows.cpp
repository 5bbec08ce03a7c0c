#include "host/saver_windows.h"

#include <new>

#include "host/monitor_control.h"
#include "host/prefs.h"
#include "host/support.h"

namespace {

constexpr int kDebugWindowFraction = 6;   // the debug window is a sixth of the screen each way
constexpr char kCoverClass[] = "QuillonCoverClass";

// A black window over a monitor other than the primary one, where the mode
// does not run: it hides the desktop there and hands its input to the saver
// window that owns it, so a key, click or move on any monitor counts. Being
// owned, it is destroyed with the saver window.
LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    HWND saver = GetWindow(window, GW_OWNER);
    if (IsSaverInput(message)) {
        if (saver)
            PostMessageA(saver, message, wparam, lparam);
        return 0;
    }
    switch (message) {
    case WM_MOUSEACTIVATE:
        // The saver window keeps the focus; the click itself still counts.
        return MA_NOACTIVATE;
    case WM_SETCURSOR:
        SetCursor(nullptr);
        return TRUE;
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}

HWND CreateCover(HWND saver, const RECT& area)
{
    HWND cover = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kCoverClass, "SaverCover", WS_POPUP, area.left,
                                 area.top, area.right - area.left, area.bottom - area.top, saver, nullptr,
                                 host_instance, nullptr);
    if (cover)
        ShowWindow(cover, SW_SHOWNOACTIVATE);
    return cover;
}

// What every monitor but the primary one gets.
struct OtherMonitorsRun {
    HWND saver;
    bool saver_windows;  // the application's saver windows, else black covers
};

BOOL CALLBACK FillMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    const OtherMonitorsRun& run = *reinterpret_cast<OtherMonitorsRun*>(data);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(monitor, &info) || (info.dwFlags & MONITORINFOF_PRIMARY))
        return TRUE;
    if (run.saver_windows)
        CreateMonitorSaverWindow(run.saver, info.rcMonitor);
    else
        CreateCover(run.saver, info.rcMonitor);
    return TRUE;
}

// Fills every monitor but the primary one (which the saver window covers),
// as the application answers SCRM_OTHERMONITORS.
void FillOtherMonitors(HWND saver)
{
    OtherMonitorsRun run{saver, SendMessageA(saver, SCRM_OTHERMONITORS, 0, 0) == 1};
    if (!run.saver_windows) {
        WNDCLASSA cover = {};
        cover.lpfnWndProc = CoverProc;
        cover.hInstance = host_instance;
        cover.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        cover.lpszClassName = kCoverClass;
        RegisterClassA(&cover);  // a class left from an earlier run stays in use
    }
    EnumDisplayMonitors(nullptr, nullptr, FillMonitor, reinterpret_cast<LPARAM>(&run));
}

BOOL CALLBACK DestroyIfOwnedBy(HWND window, LPARAM saver)
{
    if (GetWindow(window, GW_OWNER) == reinterpret_cast<HWND>(saver))
        DestroyWindow(window);
    return TRUE;
}

} // namespace

HWND CreateSaverWindow()
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    SaverCreateRecord* record = new (std::nothrow) SaverCreateRecord{};
    HWND window;
    if (host_prefs.debug_mode)
        window = CreateWindowExA(0, kSaverClassName, "SaverWindow", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 width / kDebugWindowFraction, height / kDebugWindowFraction, nullptr, nullptr,
                                 host_instance, record);
    else
        window = CreateWindowExA(WS_EX_TOPMOST, kSaverClassName, "SaverWindow", WS_POPUP | WS_VISIBLE, 0, 0, width,
                                 height, nullptr, nullptr, host_instance, record);
    if (window && !host_prefs.debug_mode)
        FillOtherMonitors(window);
    // On a failed creation the record is not freed here: WM_CREATE may have
    // freed it already, and the run ends at once anyway.
    return window;
}

HWND CreateMonitorSaverWindow(HWND saver, const RECT& area)
{
    SaverCreateRecord* record = new (std::nothrow) SaverCreateRecord{};
    // Shown only once made, without activation: a window that took the
    // activation would deactivate the full-screen window, which closes it.
    HWND window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kSaverClassName, kMonitorSaverTitle, WS_POPUP,
                                  area.left, area.top, area.right - area.left, area.bottom - area.top, saver, nullptr,
                                  host_instance, record);
    if (window)
        ShowWindow(window, SW_SHOWNOACTIVATE);
    return window;
}

bool IsMonitorSaverWindow(HWND window)
{
    if (GetWindowLongA(window, GWL_STYLE) & WS_CHILD)
        return false;
    HWND owner = GetWindow(window, GW_OWNER);
    char class_name[kClassNameCapacity] = {};
    return owner && GetClassNameA(owner, class_name, sizeof class_name) &&
           lstrcmpA(class_name, kSaverClassName) == 0;
}

bool IsSaverInput(UINT message)
{
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_KEYUP:
        return true;
    default:
        return false;
    }
}

void DestroyOwnedWindows(HWND saver)
{
    EnumThreadWindows(GetWindowThreadProcessId(saver, nullptr), DestroyIfOwnedBy, reinterpret_cast<LPARAM>(saver));
}

HWND CreatePreviewWindow(HWND parent)
{
    RECT outer;
    if (!GetWindowRect(parent, &outer))
        return nullptr;
    SaverCreateRecord* record = new (std::nothrow) SaverCreateRecord{};
    HWND window = CreateWindowExA(0, kSaverClassName, "SaverPreview", WS_CHILD | WS_VISIBLE, 0, 0,
                                  outer.right - outer.left, outer.bottom - outer.top, parent, nullptr, host_instance,
                                  record);
    return window;
}

HWND CreatePreview(HWND window)
{
    EnsureHostInitialised();
    if (!window)
        return nullptr;
    char class_name[kClassNameCapacity] = {};
    GetClassNameA(window, class_name, sizeof class_name);
    HWND parent = window;
    if (lstrcmpA(class_name, kMonitorClassName) == 0) {
        if ((GetWindowLongA(window, GWL_STYLE) & MS_KINDMASK) != MS_PREVIEW) {
            const char text[] = "CreatePreview: Cannot, because monitor has wrong style! Give it the MS_PREVIEW style.";
            HostDebugLine(text);
            HostErrorBox(nullptr, text, "Programming error");
            return nullptr;
        }
        parent = GetWindow(window, GW_CHILD);
        if (!parent) {
            HostDebugLine("CreatePreview: Internal error. No monitor-window window could be found.");
            HostErrorBox(nullptr, "CreatePreview: No monitor-window window could be found.", "Internal error");
            return nullptr;
        }
    }
    return CreatePreviewWindow(parent);
}

bool RegisterSaverClass(HINSTANCE instance, WNDPROC procedure)
{
    WNDCLASSA saver_class = {};
    saver_class.style = CS_HREDRAW | CS_VREDRAW;
    saver_class.lpfnWndProc = procedure;
    saver_class.hInstance = instance;
    saver_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    saver_class.lpszClassName = kSaverClassName;
    return RegisterClassA(&saver_class) != 0;
}

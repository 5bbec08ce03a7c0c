#include "host/saver_windows.h"

#include <new>

#include "host/prefs.h"
#include "host/support.h"

namespace {

constexpr char kMonitorClass[] = "QuillonMonitorClass";
constexpr int kClassNameCapacity = 49;
constexpr LONG kMonitorStyleMask = 3;
constexpr LONG kMonitorPreviewStyle = 1;  // MS_PREVIEW
constexpr int kDebugWindowFraction = 6;   // the debug window is a sixth of the screen each way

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
    // On a failed creation the record is not freed here: WM_CREATE may have
    // freed it already, and the run ends at once anyway.
    return window;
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
    if (lstrcmpA(class_name, kMonitorClass) == 0) {
        if ((GetWindowLongA(window, GWL_STYLE) & kMonitorStyleMask) != kMonitorPreviewStyle) {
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

#include "host/defsaverproc.h"

#include <cstdlib>

#include "host/config.h"
#include "host/monitor_control.h"
#include "host/password.h"
#include "host/prefs.h"
#include "host/saver_windows.h"
#include "host/support.h"
#include "host/timer.h"

SaverState saver_state;

namespace {

constexpr char kStars[] = "******************************************************************************";

// A window without a parent is the full-screen saver; a top-level window
// owned by it is its window over another monitor, which counts as full screen
// but leaves closing to the full-screen window; a child is a preview.
struct WindowKind {
    bool full;     // the full-screen saver or one of its monitor windows
    bool monitor;  // a window over another monitor
    HWND saver;    // the full-screen window whose rules apply (the window itself but for a monitor window)
    const char* prefix;
};

WindowKind KindOf(HWND window)
{
    if (GetParent(window) == nullptr)
        return {true, false, window, "full DefSaverProc"};
    if (IsMonitorSaverWindow(window))
        return {true, true, GetWindow(window, GW_OWNER), "monitor DefSaverProc"};
    return {false, false, window, "preview DefSaverProc"};
}

void Line(const WindowKind& kind, const char* text) { HostDebugLinePrefixed(kind.prefix, text); }

void TakeReferencePoint() { GetCursorPos(&saver_state.reference_point); }

// Every close trigger only posts the request; WM_CLOSE decides.
void PostClose(HWND window)
{
    // Stays set until OnClose takes the request. Several triggers may queue several WM_CLOSE
    // messages; the first one handled clears the flag.
    saver_state.close_pending = 1;
    PostMessageA(window, WM_CLOSE, 0, 0);
}

bool ParentIsMonitorWindow(HWND window)
{
    char name[kClassNameCapacity] = {};
    HWND parent = GetParent(window);
    return parent && GetClassNameA(parent, name, sizeof name) && lstrcmpA(name, kMonitorWindowClassName) == 0;
}

void FreeCreationRecord(LPARAM lparam)
{
    CREATESTRUCTA* creation = reinterpret_cast<CREATESTRUCTA*>(lparam);
    delete static_cast<SaverCreateRecord*>(creation->lpCreateParams);
    creation->lpCreateParams = nullptr;
}

void StartTimerOnceRunning(HWND window)
{
    CreateTimerProperty(window);
    if (!host_prefs.no_timers)
        PostMessageA(window, SCRM_INTERNAL, SCRINTERNAL_STARTTIMER, 0);
}

void OnCreate(HWND window, LPARAM lparam, const WindowKind& kind)
{
    Line(kind, "WM_CREATE...");
    if (kind.monitor) {
        // The full-screen window has read the settings and started the clock
        // for the password delay; a window over another monitor only ticks.
        FreeCreationRecord(lparam);
        StartTimerOnceRunning(window);
        return;
    }
    {
        const GeneralDialog settings;  // reads the registry
        saver_state.password_delay = settings.password_delay;
        saver_state.mouse_threshold = settings.mouse_threshold;
        saver_state.active_config = settings.active_config;
    }
    TakeReferencePoint();
    saver_state.start_tick = GetTickCount();
    saver_state.dialog_active = 0;
    saver_state.close_pending = 0;
    FreeCreationRecord(lparam);
    StartTimerOnceRunning(window);
}

void OnDestroy(HWND window, const WindowKind& kind)
{
    Line(kind, "WM_DESTROY: tidying up");
    ScrStopTimer(window);
    RemoveTimerProperty(window);
    if (kind.monitor)
        return;
    // Destroying the full-screen window destroys its monitor windows first;
    // a WM_DESTROY that only came as a message would leave them ticking.
    if (kind.full)
        DestroyOwnedWindows(window);
    if (kind.full || !ParentIsMonitorWindow(window)) {
        Line(kind, "POSTQUITMESSAGE from WM_DESTROY!!");
        PostQuitMessage(kSaverEndCode);
    }
}

void OnActivation(HWND window, WPARAM wparam, const WindowKind& kind)
{
    // Serves three messages. WM_ACTIVATE keeps the minimised state in the high word, so only the
    // low word tells activation: 0x00010000 is a minimised window losing activation and goes on to
    // the close. For the other two, wparam is a plain true or false.
    if (host_prefs.debug_mode || LOWORD(wparam) != 0)
        return;
    if (saver_state.dialog_active) {
        Line(kind, "WM_ACTIVATE: but a dialog is active, so ignoring it.");
        return;
    }
    Line(kind, "WM_ACTIVATE: about to inactivate window, so sending Close");
    PostClose(window);
}

// The full-screen window's close request: destroys the window once the
// password, when one is needed, has been given.
LRESULT OnClose(HWND window, const WindowKind& kind)
{
    // Cleared before any of the early returns. If it stayed set after an ignored request or a
    // refused password, OnInternal would go on answering ticks with the pause and the saver would
    // stop drawing.
    saver_state.close_pending = 0;
    if (saver_state.dialog_active) {
        Line(kind, "WM_CLOSE: active dialog, so ignoring close request");
        return 0;
    }
    Line(kind, "WM_CLOSE: maybe we need a password");
    LRESULT verified = 1;
    if (NeedPassword()) {
        // Sent to the window instead of calling the handlers here, so the saver's own window
        // procedure sees these messages first and can react to them or answer SCRM_VERIFYPW
        // itself.
        SendMessageA(window, SCRM_DIALOGACTIVE, 1, 0);
        Line(kind, "WM_CLOSE: starting verify-password message");
        verified = SendMessageA(window, SCRM_VERIFYPW, 0, 0);
        Line(kind, "WM_CLOSE: ending verify-password message");
        SendMessageA(window, SCRM_DIALOGACTIVE, 0, 0);
        // The pointer has probably moved while the dialog was up. Without a new reference point,
        // the next small movement after a refused password could exceed the threshold and ask
        // again.
        TakeReferencePoint();
    }
    if (!verified) {
        Line(kind, "WM_CLOSE: not OK, so doing nothing");
        return 0;
    }
    Line(kind, "WM_CLOSE: password OK, so doing a DestroyWindow");
    DestroyWindow(window);
    return 0;
}

// Control, Shift, Scroll Lock and the right button: the configuration dialog
// over the running saver when the application and the user allow it, else a
// close like any other key.
void ActiveConfigPath(HWND window, const WindowKind& kind)
{
    if (saver_state.dialog_active) {
        HostDebugLine("WM_ACTIVE: but dialog is active, so ignoring");
        return;
    }
    if (!host_prefs.allow_active_config || !saver_state.active_config) {
        HostDebugLine("WM_ACTIVE: but it's not enabled, so sending close");
        PostClose(window);
        return;
    }
    Line(kind, "Starting active config dialog");
    SendMessageA(window, SCRM_DIALOGACTIVE, 1, 0);
    bool allowed = true;
    if (host_prefs.password_for_active_config && NeedPassword()) {
        // A correct password restarts the delay counted from start_tick: with a password_delay of
        // 30, closing within the next 30 seconds asks for no password.
        if (SendMessageA(window, SCRM_VERIFYPW, 0, 0))
            saver_state.start_tick = GetTickCount();
        else
            allowed = false;
    }
    if (allowed)
        SendMessageA(window, SCRM_ACTIVECONFIG, 0, 0);
    // Also reached when the password was refused. Otherwise dialog_active would stay 1 and later
    // input and close requests would be ignored.
    SendMessageA(window, SCRM_DIALOGACTIVE, 0, 0);
    Line(kind, "Finished active config dialog");
    TakeReferencePoint();
}

// WM_KEYDOWN reports the left and right Control and Shift keys under these common codes, so both
// sides count.
bool IsActiveConfigKey(WPARAM key) { return key == VK_CONTROL || key == VK_SHIFT || key == VK_SCROLL; }

void OnKeyDown(HWND window, WPARAM key, const WindowKind& kind)
{
    if (IsActiveConfigKey(key)) {
        HostDebugLine("WM_KEYDOWN: active-config key pressed. Checking...");
        ActiveConfigPath(window, kind);
        return;
    }
    if (saver_state.dialog_active) {
        HostDebugLine("WM_KEYDOWN: Misc. key pressed, but active dialog, so ignoring it.");
        return;
    }
    HostDebugLine("WM_KEYDOWN: Misc key pressed: sending Close");
    PostClose(window);
}

void OnButtonDown(HWND window, const WindowKind& kind)
{
    if (saver_state.dialog_active) {
        Line(kind, "WM_LBUTTONDOWN: but a dialog is active, so ignoring it.");
        return;
    }
    Line(kind, "WM_LBUTTONDOWN: sending Close");
    PostClose(window);
}

void OnMouseMove(HWND window, const WindowKind& kind)
{
    POINT now;
    GetCursorPos(&now);
    const long dx = std::labs(now.x - saver_state.reference_point.x);
    const long dy = std::labs(now.y - saver_state.reference_point.y);
    // Each axis is tested by itself, in screen coordinates. With a threshold of 10 and a reference
    // of (100, 100), (110, 95) is tolerated and (111, 100) closes. The reference does not follow
    // the pointer, so slow movement adds up.
    if (dx <= saver_state.mouse_threshold && dy <= saver_state.mouse_threshold)
        return;
    if (saver_state.dialog_active) {
        Line(kind, "WM_MOUSEMOVE: but dialog active, so ignoring");
        return;
    }
    Line(kind, "WM_MOUSEMOVE: gone beyond threshold, sending Close");
    PostClose(window);
}

// Whether WM_SYSCOMMAND is swallowed (answered 0 without default handling).
bool SwallowSysCommand(WPARAM command, const WindowKind& kind)
{
    if (command == SC_SCREENSAVE) {
        Line(kind, "WM_SYSCOMMAND: gobbling up a SC_SCREENSAVE to stop a new saver from running.");
        return true;
    }
    if (command == SC_CLOSE) {
        // In debug mode the command goes on to DefWindowProcA, which turns it into WM_CLOSE;
        // OnClose then runs without PostClose having set close_pending.
        if (!host_prefs.debug_mode) {
            Line(kind, "WM_SYSCOMMAND: gobbling up a SC_CLOSE");
            return true;
        }
        Line(kind, "WM_SYSCOMMAND: should be gobbling up a SC_CLOSE, but am not because we're in debug mode.");
    }
    return false;
}

LRESULT OnVerifyPassword(HWND window, const WindowKind& kind)
{
    Line(kind, "SCRM_VERIFYPW: going to DoVerifyPwDialog");
    // Only IDOK counts as verified; any other result, including a dialog that could not be shown,
    // keeps the saver running.
    if (DoVerifyPwDialog(window) == IDOK) {
        HostDebugLine("SCRM_VERIFYPW: DoVerifyPw returned IDOK: returning TRUE!");
        return 1;
    }
    HostDebugLine("SCRM_VERIFYPW: DoVerifyPw returned IDCANCEL: returning FALSE");
    return 0;
}

void OnSettingsChanged(HWND window, WPARAM flags, LPARAM lparam)
{
    // The kind decides what lparam points to, so it must be checked before the cast below. The
    // values are copied and the sender keeps its structure.
    if ((flags & SCRSETTINGS_KIND_MASK) != SCRSETTINGS_GENERAL)
        return;
    const GeneralSettings* settings = reinterpret_cast<const GeneralSettings*>(lparam);
    saver_state.password_delay = settings->password_delay;
    saver_state.mouse_threshold = settings->mouse_threshold;
    saver_state.active_config = settings->active_config;
    if (TimerRecord* record = GetTimerProperty(window))
        SetEvent(record->wake_event);
}

// Reached when the saver's procedure passes SCRM_TIMER on instead of answering it. The value goes
// back through SendMessageA in OnInternal and becomes the answer to the tick.
LRESULT OnUnansweredTick()
{
    HostDebugLine(kStars);
    HostDebugLine("** SCRM_TIMER: being turned off. If you want it to keep going, you must return its period.");
    HostDebugLine(kStars);
    return kStopTicking;
}

// Whether input or a posted message waits in this thread's queue. Sent
// messages are served before them, so ticks sent back to back could keep
// them waiting for ever.
bool MessageWaiting() { return HIWORD(GetQueueStatus(QS_INPUT | QS_POSTMESSAGE)) != 0; }

// The timer's requests. Returns true with *result set when the request is answered here.
bool OnInternal(HWND window, const WindowKind& kind, WPARAM request, LPARAM lparam, LRESULT* result)
{
    switch (request) {
    case SCRINTERNAL_TICK:
        if (host_prefs.no_timers || !GetTimerProperty(window))
            return false;
        *result = kind.full && (saver_state.close_pending || MessageWaiting())
                      ? kPendingCloseTickPause
                      : SendMessageA(window, SCRM_TIMER, 0, lparam);
        return true;
    case SCRINTERNAL_HADENOUGH:
        if (host_prefs.no_timers)
            return false;
        HostDebugLine("SCRINTERNAL_HADENOUGH: closing down thread...");
        if (TimerRecord* record = GetTimerProperty(window)) {
            SetTimerProperty(window, nullptr);
            EndTimerThread(record);
        } else {
            HostDebugLine("SCRINTERNAL_HADENOUGH: strangely, the timer has disappeared!");
            HostErrorBox(window, "SCRINTERNAL_HADENOUGH: strangely, the timer has disappeared!", "SCRTIMER error");
            SetTimerProperty(window, nullptr);
        }
        return false;
    case SCRINTERNAL_STARTTIMER:
        ScrStartTimer(window);
        return false;
    default:
        return false;
    }
}

} // namespace

LRESULT CALLBACK DefSaverProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    EnsureHostInitialised();
    const WindowKind kind = KindOf(window);
    // A window over another monitor hands its input to the full-screen
    // window, whose rules decide.
    if (kind.monitor && IsSaverInput(message)) {
        PostMessageA(kind.saver, message, wparam, lparam);
        return 0;
    }
    switch (message) {
    case WM_CREATE:
        OnCreate(window, lparam, kind);
        break;
    case WM_DESTROY:
        OnDestroy(window, kind);
        break;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        if (kind.full && !kind.monitor)
            OnActivation(window, wparam, kind);
        break;
    case WM_MOUSEACTIVATE:
        // The full-screen window keeps the activation; the click still counts.
        if (kind.monitor)
            return MA_NOACTIVATE;
        break;
    case WM_CLOSE:
        if (kind.monitor) {
            Line(kind, "WM_CLOSE: handing the close request to the saver window");
            PostClose(kind.saver);
            return 0;
        }
        if (kind.full)
            return OnClose(window, kind);
        DestroyWindow(window);
        return 0;
    case WM_SETCURSOR:
        SetCursor(kind.full && !host_prefs.debug_mode ? nullptr : LoadCursorA(nullptr, IDC_ARROW));
        break;
    case WM_KEYDOWN:
        if (kind.full)
            OnKeyDown(window, wparam, kind);
        break;
    case WM_RBUTTONDOWN:
        if (kind.full) {
            HostDebugLine("WM_RBUTTONDOWN: active-config. checking...");
            ActiveConfigPath(window, kind);
        }
        break;
    case WM_KEYUP:
        if (kind.full)
            Line(kind, "WM_KEYUP: ignoring it");
        break;
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (kind.full)
            OnButtonDown(window, kind);
        break;
    case WM_MOUSEMOVE:
        if (kind.full && !host_prefs.debug_mode)
            OnMouseMove(window, kind);
        break;
    case WM_SYSCOMMAND:
        if (kind.full && SwallowSysCommand(wparam, kind))
            return 0;
        break;
    case SCRM_VERIFYPW:
        return OnVerifyPassword(window, kind);
    case SCRM_ACTIVECONFIG:
        Line(kind, "SCRM_ACTIVECONFIG: going to pop up activeconfig");
        DoConfigDialog(window, 1);
        return 1;
    case SCRM_SETTINGSCHANGED:
        if (kind.full)
            OnSettingsChanged(window, wparam, lparam);
        return 1;
    case SCRM_TIMER:
        return OnUnansweredTick();
    case SCRM_DIALOGACTIVE:
        saver_state.dialog_active = static_cast<int>(wparam);
        break;
    case SCRM_OTHERMONITORS:
        return 0;  // a black cover on each other monitor
    case SCRM_INTERNAL: {
        LRESULT result;
        if (OnInternal(window, kind, wparam, lparam, &result))
            return result;
        break;
    }
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

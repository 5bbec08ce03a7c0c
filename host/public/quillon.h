// The Quillon host's public face, with monitor_styles.h beside it: all an
// application sees of the host. The application meets the host at these
// points only: WinMain hands ScrMain its saver window procedure and its
// configuration page; the saver window procedure passes every message it
// does not answer to DefSaverProc (its answer to SCRM_OTHERMONITORS says what
// the other monitors show); the page's template holds a monitor
// control (MONITOR_CLASS, MS_PREVIEW) and the page asks CreatePreview for a
// live preview inside it. The rest of this header is what the host offers
// any application besides (its messages, preferences, settings and timer).
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>

// Host window messages between host and application.
enum : UINT {
    SCRM_VERIFYPW = 0x8000,
    SCRM_ACTIVECONFIG = 0x8001,
    SCRM_SETTINGSCHANGED = 0x8002,
    SCRM_TIMER = 0x8003,  // a tick; the answer is the next period in ms, 0 at once, -1 stop
    SCRM_DIALOGACTIVE = 0x8004,
    SCRM_OTHERMONITORS = 0x8005,  // what the other monitors show; see below
    SCRM_INTERNAL = 0x8009,
};

// SCRM_OTHERMONITORS (wParam 0, lParam 0) is sent to the full-screen saver
// window once it is made, before the monitors other than the primary one are
// covered. Answer 1 to give each of them a saver window of its own: of the
// saver class (so the application's procedure runs it, with its own timer),
// titled "SaverMonitor", a topmost popup over its monitor, owned by the
// full-screen window (GetWindow with GW_OWNER gives it) and destroyed with
// it. Such a window hides the pointer and hands every key, click and move to
// the full-screen window, which alone decides on closing and the password (a
// WM_CLOSE to it is a close request to the full-screen window).
// DefSaverProc answers 0: a black cover on each other monitor.

// Flags of SCRM_SETTINGSCHANGED (its wParam).
enum : WPARAM {
    SCRSETTINGS_KIND_MASK = 0x0FFF,  // what lParam points to
    SCRSETTINGS_GENERAL = 1,         // a GeneralSettings record
    SCRSETTINGS_LIVE = 4096,         // a control changed, or Cancel restored values
    SCRSETTINGS_ACCEPTED = 8192,     // the changes were accepted with OK
    SCRSETTINGS_TO_PREVIEWS = 16384,
    SCRSETTINGS_TO_SAVER = 32768,
};

// How the host behaves. The host keeps one copy, at its defaults unless the
// application changes it with ScrGetPrefs and ScrSetPrefs before the run.
struct HostPrefs {
    uint32_t size;  // 556; set by ScrGetPrefs, ignored by ScrSetPrefs
    int32_t allow_active_config;
    int32_t has_sound;
    int32_t debug_messages;  // diagnostic lines and error boxes shown
    int32_t debug_mode;      // a small overlapped window that keeps the cursor
    int32_t hide_about;
    int32_t no_preview_notify;
    int32_t no_timers;
    char text_a[256];
    char text_b[256];
    int32_t always_require_password;
    int32_t never_require_password;
    int32_t password_for_active_config;
};
static_assert(sizeof(HostPrefs) == 556, "HostPrefs is a 556-byte record");

// The user's settings as they travel between windows of one process.
struct GeneralSettings {
    uint32_t size;  // 24
    uint8_t corners[4];  // top-left, top-right, bottom-right, bottom-left: 0 Default, 1 Now, 2 Never
    int32_t mute_sound;
    int32_t mouse_threshold;  // pixels
    int32_t password_delay;   // seconds
    int32_t active_config;
};
static_assert(sizeof(GeneralSettings) == 24, "GeneralSettings is a 24-byte record");

// Called with the module handle once the host is set up; may be null.
typedef void(CALLBACK* ScrStartupProc)(HINSTANCE instance);

// The process entry's run: registers the saver class with saver_proc, reads
// the command line, runs the action and returns the exit code.
int ScrMain(HINSTANCE instance, WNDPROC saver_proc, DLGPROC page_proc, ScrStartupProc startup, int reserved);

// The host's default procedure for saver windows.
LRESULT CALLBACK DefSaverProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// A copy of the host's preferences for the caller to change and hand back.
HostPrefs* ScrGetPrefs();
// Takes the preferences over (not while the run is in progress) and frees the record.
int32_t ScrSetPrefs(HostPrefs* prefs);
// The user's settings as the registry holds them now; size is left as the caller set it.
void ScrGetGeneralSettings(GeneralSettings* settings);

// Starts a saver window's animation timer; a second start on one window does nothing.
void ScrStartTimer(HWND window);
// Tells the window's timer thread to end; does not wait for it.
void ScrStopTimer(HWND window);

// A live preview saver window inside a window, or inside a monitor control's screen.
HWND CreatePreview(HWND window);

// Copies the host's version text; returns its length (with a null buffer, the whole length).
int32_t ScrGetVersion(char* buffer, int32_t capacity);

// The two kinds of saver window: the full-screen topmost popup and the
// preview child filling someone else's window. Both are of the saver class
// the entry registers with the application's window procedure.
#pragma once

#include "host/quillon.h"

// The window class of every saver window.
constexpr char kSaverClassName[] = "KoScreenSaverClass";

// The record a saver window is created with; DefSaverProc frees it at WM_CREATE.
struct SaverCreateRecord {
    uint32_t words[2];
};

// Registers the saver class with the application's window procedure. It has
// no background brush: the procedure paints its windows. False when the class
// is already registered, as by an earlier run in this process: that one stays
// in use.
bool RegisterSaverClass(HINSTANCE instance, WNDPROC procedure);

// The title of a saver window over a monitor other than the primary one.
constexpr char kMonitorSaverTitle[] = "SaverMonitor";

// The full-screen saver window (a small overlapped one in debug_mode), or
// null. Outside debug_mode every other monitor gets a window of its own too:
// a saver window of the application's when it answers SCRM_OTHERMONITORS
// with 1, else a black cover.
HWND CreateSaverWindow();
// A saver window over `area` (screen coordinates), owned by the full-screen
// window `saver`, shown without taking the activation from it; or null.
HWND CreateMonitorSaverWindow(HWND saver, const RECT& area);
// Whether a saver window is one of those: a top-level window owned by a
// saver window.
bool IsMonitorSaverWindow(HWND window);
// The input messages a window over another monitor hands to the full-screen
// window, so that a key, click or move anywhere counts.
bool IsSaverInput(UINT message);
// Destroys every window the full-screen window `saver` owns.
void DestroyOwnedWindows(HWND saver);
// A preview window filling parent's window rectangle, or null.
HWND CreatePreviewWindow(HWND parent);

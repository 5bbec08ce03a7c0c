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

// The full-screen saver window (a small overlapped one in debug_mode), or null.
HWND CreateSaverWindow();
// A preview window filling parent's window rectangle, or null.
HWND CreatePreviewWindow(HWND parent);

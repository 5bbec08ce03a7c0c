// The Quillon host's public face: what an application hands the host and
// what it may call back. The application meets the host here only.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// Host window messages between host and application.
enum : UINT {
    SCRM_VERIFYPW = 0x8000,
    SCRM_ACTIVECONFIG = 0x8001,
    SCRM_SETTINGSCHANGED = 0x8002,
    SCRM_TIMER = 0x8003,  // a tick; the answer is the next period in ms, 0 at once, -1 stop
    SCRM_DIALOGACTIVE = 0x8004,
    SCRM_INTERNAL = 0x8009,
};

// Called with the module handle once the host is set up; may be null.
typedef void(CALLBACK* ScrStartupProc)(HINSTANCE instance);

// The process entry's run: registers the saver class with saver_proc, reads
// the command line, runs the action and returns the exit code.
int ScrMain(HINSTANCE instance, WNDPROC saver_proc, DLGPROC page_proc, ScrStartupProc startup, int reserved);

// The host's default procedure for saver windows.
LRESULT CALLBACK DefSaverProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

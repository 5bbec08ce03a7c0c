// The process entry's run: the saver class, the command line and its
// actions, and the final wait for the timer threads.
#pragma once

#include "host/quillon.h"

// 1 while RunHost is executing: a second ScrMain is refused and the
// preferences cannot be changed.
extern int host_running;
// 1 when the application brings its own About box (dialog 2004).
extern int has_user_dialog;

// What the application handed ScrMain.
struct HostCallbacks {
    WNDPROC saver_proc;
    DLGPROC page_proc;  // an application page for the configuration sheet, or null
    ScrStartupProc startup;
};
extern HostCallbacks host_callbacks;

// The five actions the run can take.
struct HostActions {
    HWND (*create_preview)(HWND parent);
    HWND (*create_saver)();
    int (*configure)(HWND parent, int active);
    int (*about)(HWND owner);
    int (*change_password)(HWND owner);
};
extern HostActions host_actions;

// ScrMain on a given command line instead of the process's (null: the process's).
int ScrMainOn(const char* command_line, HINSTANCE instance, WNDPROC saver_proc, DLGPROC page_proc,
              ScrStartupProc startup, int reserved);
// Runs the command line's action, closes the host and waits for the timer threads.
int RunHost(HINSTANCE instance, const HostActions& actions, const char* command_line);
// Selects and runs the action of a command line; its exit code.
int ParseCommandLine(const char* command_line);
// The full-screen run and the preview run: 2 when the window cannot be made,
// else the quit code of the message loop.
int RunSaver();
int RunPreview(HWND parent);
// The first child of the companion previewer's window, found or started,
// when the option asks for the previewer by name; else null.
HWND FindPreviewer(const char* option);
// The About box: the application's own dialog 2004 when it has one, else 3602.
int DoAboutBox(HWND owner);

// How long the run waits for the timer threads at its end.
constexpr DWORD kTimerThreadsTimeout = 10000;  // milliseconds

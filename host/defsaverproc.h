// The host's side of a saver window: the closing rules, the password before
// closing, active configuration, and the timer's start and stop.
#pragma once

#include "host/quillon.h"

// The state of the process's full-screen saver (one per process), which its
// windows over the other monitors share.
struct SaverState {
    int dialog_active;     // a host dialog is up: input and close requests are ignored
    int password_delay;    // seconds from start_tick in which no password is asked
    int mouse_threshold;   // pixels the pointer may move before the saver closes
    int active_config;     // the user allows active configuration
    POINT reference_point;  // where pointer movement is measured from
    DWORD start_tick;      // tick count when the saver window was created
    int close_pending;     // a close request of ours is queued and not yet handled
};

extern SaverState saver_state;

// The exit code of a saver's or a preview's normal end.
constexpr int kSaverEndCode = 2;

// While a close request of ours waits in the queue, or input or a posted
// message waits there, a full-screen window answers a tick with this period
// and no drawing: the window is about to go or a password dialog takes over,
// and ticks sent back to back (by one timer, or by the timers of the windows
// over several monitors taking turns) would otherwise be served before the
// waiting message again and again.
constexpr LRESULT kPendingCloseTickPause = 10;  // milliseconds

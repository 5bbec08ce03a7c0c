// The animation timer: one thread per saver window that asks the window for
// a tick, lets it draw, and waits for the rest of the period it answered.
#pragma once

#include <vector>

#include "host/quillon.h"

// The timer's requests to the window, in the wParam of SCRM_INTERNAL.
enum : WPARAM {
    SCRINTERNAL_TICK = 0,       // sent: answer with the next period
    SCRINTERNAL_HADENOUGH = 1,  // posted: the window answered -1, the thread stopped asking
    SCRINTERNAL_STARTTIMER = 2,  // posted at creation: start the timer
};

// What the window answers to stop the timer for good.
constexpr LRESULT kStopTicking = -1;

// A running timer; allocated by ScrStartTimer, freed by the thread at its end.
struct TimerRecord {
    HWND window;             // the saver window the ticks go to
    CRITICAL_SECTION lock;   // guards running
    int running;             // 1 while ticks are wanted
    HANDLE wake_event;       // manual reset; cuts the current wait short
    DWORD thread_id;         // for posting WM_QUIT to the thread
    HANDLE thread;           // also in the host's timer-thread list
};

// The window property "PROP_QUILLONTIMERDATA": a small block holding the
// window's TimerRecord, or null when it has no timer.
void CreateTimerProperty(HWND window);
void SetTimerProperty(HWND window, TimerRecord* record);
TimerRecord* GetTimerProperty(HWND window);
void RemoveTimerProperty(HWND window);

// Tells the record's thread to end: clears running, cuts its wait short and
// posts it WM_QUIT. The thread frees the record; do not touch it afterwards.
void EndTimerThread(TimerRecord* record);

// The host's list of timer threads, waited for when the run ends.
void ResetTimerThreadList();
// Every thread handle in the list, in list order (newest first).
std::vector<HANDLE> TimerThreadHandles();
// Tells every listed thread to end, for the end of a run: its windows are
// gone by then, and a thread whose window went without being destroyed on
// its own thread waits for this.
void EndTimerThreads();
// Waits up to timeout_ms in all for every listed thread to end, serving
// messages sent to this thread meanwhile (a tick sent just before its window
// went must still be answered). Then frees the list and closes the handles.
// False when a thread was still running at the time-out.
bool WaitForTimerThreads(DWORD timeout_ms);

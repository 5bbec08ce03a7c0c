#include "host/timer.h"

#include <cstdio>
#include <new>

#include "host/portable/ticks.h"
#include "host/prefs.h"
#include "host/support.h"

namespace {

constexpr char kTimerProperty[] = "PROP_QUILLONTIMERDATA";
constexpr SIZE_T kTimerStackSize = 4096;
// The longest line ReportThreadMessage builds is 60 characters: 36 of fixed text and three hex
// values of up to 8 digits.
constexpr int kThreadMessageCapacity = 100;

// One thread of the host's list.
struct TimerThreadNode {
    HANDLE thread;       // waited for at the end of the run
    DWORD thread_id;     // for telling the thread to end then
    TimerThreadNode* next;
};

// Guarded by thread_list_lock. The list owns its handles, and FreeThreadList closes them.
TimerThreadNode* thread_list = nullptr;
CRITICAL_SECTION thread_list_lock;
bool thread_list_lock_ready = false;

// The list's lock exists from the first run or the first timer on, for the
// rest of the process.
void EnsureThreadListLock()
{
    if (!thread_list_lock_ready) {
        InitializeCriticalSection(&thread_list_lock);
        thread_list_lock_ready = true;
    }
}

void AddToThreadList(HANDLE thread, DWORD thread_id)
{
    EnsureThreadListLock();
    TimerThreadNode* node = new (std::nothrow) TimerThreadNode{thread, thread_id, nullptr};
    if (!node)
        return;  // the thread still ends; only the final wait will not know of it
    EnterCriticalSection(&thread_list_lock);
    node->next = thread_list;
    thread_list = node;
    LeaveCriticalSection(&thread_list_lock);
}

// Closing a handle does not end its thread, so one that is still running carries on. The list is
// left empty and can be filled again.
void FreeThreadList()
{
    EnsureThreadListLock();
    EnterCriticalSection(&thread_list_lock);
    while (thread_list) {
        TimerThreadNode* next = thread_list->next;
        CloseHandle(thread_list->thread);
        delete thread_list;
        thread_list = next;
    }
    LeaveCriticalSection(&thread_list_lock);
}

// Posts WM_QUIT to a timer thread. A thread that has not looked at its queue
// yet has none to post to; it makes one on its first look, so this tries
// again until it has, or until the thread has ended.
void PostQuitToThread(DWORD thread_id, HANDLE thread)
{
    while (!PostThreadMessageA(thread_id, WM_QUIT, 0, 0)) {
        if (WaitForSingleObject(thread, 0) != WAIT_TIMEOUT)
            break;
        Sleep(1);
    }
}

bool IsRunning(TimerRecord* record)
{
    EnterCriticalSection(&record->lock);
    const bool running = record->running != 0;
    LeaveCriticalSection(&record->lock);
    return running;
}

void ReportThreadMessage(const MSG& msg)
{
    char text[kThreadMessageCapacity];
    std::snprintf(text, sizeof text, "Thread message: msg=%x wParam=%x lParam=%x", msg.message,
                  static_cast<unsigned>(msg.wParam), static_cast<unsigned>(msg.lParam));
    HostDebugLine(text);
    HostErrorBox(nullptr, text, "Thread message");
}

DWORD WINAPI TimerThread(void* parameter)
{
    TimerRecord* record = static_cast<TimerRecord*>(parameter);
    bool quitting = false;
    bool had_enough = false;
    // The window went without its destruction reaching its own thread (the
    // program owning the window it lived in was ended): nobody will stop
    // this thread through the window, so it waits for the end of the run.
    bool window_gone = false;
    while (!quitting) {
        // While ticking, only look; once stopped, sleep until WM_QUIT comes.
        MSG msg;
        const bool waiting = had_enough || window_gone;
        const bool taken = waiting ? GetMessageA(&msg, nullptr, 0, 0) != -1
                                   : PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) != 0;
        if (taken) {
            if (msg.message == WM_QUIT)
                quitting = true;
            else
                ReportThreadMessage(msg);
        }
        if (quitting || waiting)
            continue;
        if (!IsRunning(record))
            continue;

        const DWORD t0 = GetTickCount();
        const LRESULT period = SendMessageA(record->window, SCRM_INTERNAL, SCRINTERNAL_TICK, 0);
        const DWORD t1 = GetTickCount();
        // A window that is gone answers 0 too; asking it again at once would
        // spin for ever.
        if (period == 0 && !IsWindow(record->window)) {
            HostDebugLine("Thread: the window has gone, so no more ticks");
            window_gone = true;
            continue;
        }

        const TickPlan plan = PlanNextTick(t0, static_cast<uint32_t>(period), t1);
        switch (plan.next) {
        case NextTick::AskAtOnce:
            break;
        case NextTick::Stop:
            HostDebugLine("Thread: infinite delay specified, so posting a 'had enough'");
            had_enough = true;
            PostMessageA(record->window, SCRM_INTERNAL, SCRINTERNAL_HADENOUGH, 0);
            break;
        case NextTick::Yield:
            Sleep(0);
            break;
        case NextTick::Wait:
            // WM_QUIT cuts the wait short as well: the end of the run tells
            // every thread to end without knowing its event.
            if (MsgWaitForMultipleObjects(1, &record->wake_event, FALSE, plan.wait_ms, QS_ALLPOSTMESSAGE) ==
                WAIT_OBJECT_0)
                ResetEvent(record->wake_event);
            break;
        }
    }
    HostDebugLine("Thread coming to an end. Deleting threaddata");
    CloseHandle(record->wake_event);
    DeleteCriticalSection(&record->lock);
    delete record;
    return 0;
}

// Undoes a start that could not be completed.
void AbandonTimerStart(HWND window, TimerRecord* record, const char* why)
{
    HostDebugLine(why);
    // Lets a later ScrStartTimer try again instead of finding this record.
    SetTimerProperty(window, nullptr);
    if (record->wake_event)
        CloseHandle(record->wake_event);
    DeleteCriticalSection(&record->lock);
    delete record;
}

} // namespace

void CreateTimerProperty(HWND window)
{
    // LPTR zeroes the block, so a new property reads as "no timer" until SetTimerProperty fills
    // it.
    HLOCAL block = LocalAlloc(LPTR, sizeof(TimerRecord*));
    if (block && !SetPropA(window, kTimerProperty, block))
        LocalFree(block);
}

void SetTimerProperty(HWND window, TimerRecord* record)
{
    TimerRecord** block = static_cast<TimerRecord**>(GetPropA(window, kTimerProperty));
    if (block)
        *block = record;
}

TimerRecord* GetTimerProperty(HWND window)
{
    TimerRecord** block = static_cast<TimerRecord**>(GetPropA(window, kTimerProperty));
    return block ? *block : nullptr;
}

// Frees only the block, not the record it points to. Stop the timer first, or the thread can no
// longer be found through the window.
void RemoveTimerProperty(HWND window)
{
    HLOCAL block = RemovePropA(window, kTimerProperty);
    if (block)
        LocalFree(block);
}

void EndTimerThread(TimerRecord* record)
{
    EnterCriticalSection(&record->lock);
    record->running = 0;
    LeaveCriticalSection(&record->lock);
    // A thread waiting out a long period would hold up the end of the run.
    SetEvent(record->wake_event);
    const DWORD thread_id = record->thread_id;
    HANDLE thread = record->thread;
    PostQuitToThread(thread_id, thread);
}

void ScrStartTimer(HWND window)
{
    EnsureHostInitialised();
    if (host_prefs.no_timers) {
        HostDebugLine("ScrStartTimer: Timers have been turned off in the prefs: they are not being initialized");
        return;
    }
    HostDebugLine("ScrStartTimer: creating a timer...");
    if (GetTimerProperty(window)) {
        HostDebugLine("ScrStartTimer: cannot restart, because one was already there!");
        return;
    }
    // Without the property nothing could find the record again to stop the thread.
    if (!GetPropA(window, kTimerProperty)) {
        HostDebugLine("ScrStartTimer: the window has no timer property, so no timer is started");
        return;
    }
    TimerRecord* record = new (std::nothrow) TimerRecord{};
    if (!record) {
        HostDebugLine("ScrStartTimer: no memory for the timer record");
        return;
    }
    SetTimerProperty(window, record);
    HostDebugLine("ScrStartTimer: am able to work with timers!");
    InitializeCriticalSection(&record->lock);
    record->wake_event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!record->wake_event) {
        AbandonTimerStart(window, record, "ScrStartTimer: could not create the wake-up event");
        return;
    }
    record->window = window;
    record->running = 1;
    record->thread = CreateThread(nullptr, kTimerStackSize, TimerThread, record, 0, &record->thread_id);
    if (!record->thread) {
        AbandonTimerStart(window, record, "ScrStartTimer: could not start the timer thread");
        return;
    }
    // The record belongs to the thread from here on.
    HANDLE thread = record->thread;
    const DWORD thread_id = record->thread_id;
    AddToThreadList(thread, thread_id);
    SetThreadPriority(thread, GetThreadPriority(GetCurrentThread()) - 1);
}

void ScrStopTimer(HWND window)
{
    if (!window) {
        HostDebugLine("ScrStopTimer: hwnd is null!");
        return;
    }
    EnsureHostInitialised();
    if (host_prefs.no_timers) {
        HostDebugLine("ScrStopTimer: Timers have been turned off: you can not destroy them.");
        return;
    }
    TimerRecord* record = GetTimerProperty(window);
    if (!record) {
        HostDebugLine("ScrStopTimer: the timer had already been destroyed. This isn't necessarily bad.");
        return;
    }
    HostDebugLine("ScrStopTimer: destroying timer...");
    // Detached before the thread is told to end, so a second stop finds null rather than a record
    // being deleted.
    SetTimerProperty(window, nullptr);
    EndTimerThread(record);
}

void ResetTimerThreadList() { FreeThreadList(); }

// The handles still belong to the list and are valid only until it is freed; callers must not
// close them.
std::vector<HANDLE> TimerThreadHandles()
{
    std::vector<HANDLE> handles;
    EnsureThreadListLock();
    EnterCriticalSection(&thread_list_lock);
    for (TimerThreadNode* node = thread_list; node; node = node->next)
        handles.push_back(node->thread);
    LeaveCriticalSection(&thread_list_lock);
    return handles;
}

void EndTimerThreads()
{
    EnsureThreadListLock();
    EnterCriticalSection(&thread_list_lock);
    for (TimerThreadNode* node = thread_list; node; node = node->next)
        PostQuitToThread(node->thread_id, node->thread);
    LeaveCriticalSection(&thread_list_lock);
}

bool WaitForTimerThreads(DWORD timeout_ms)
{
    const std::vector<HANDLE> handles = TimerThreadHandles();
    const DWORD start = GetTickCount();
    bool all_ended = true;
    for (HANDLE thread : handles) {
        for (;;) {
            // The time-out is one budget for the whole list: with 1000 ms, if the first thread
            // takes 300, the next gets 700. Unsigned subtraction stays right when the tick count
            // wraps.
            const DWORD spent = GetTickCount() - start;
            const DWORD remaining = spent < timeout_ms ? timeout_ms - spent : 0;
            // A timer thread may be blocked in SendMessageA to a window of this thread; a plain
            // wait would leave both stuck until the time-out.
            const DWORD woke = MsgWaitForMultipleObjects(1, &thread, FALSE, remaining, QS_SENDMESSAGE);
            if (woke == WAIT_OBJECT_0)
                break;
            if (woke == WAIT_OBJECT_0 + 1) {
                MSG msg;
                // Peeking delivers the pending sent messages; PM_NOREMOVE leaves the queue as it
                // was, so msg is not used.
                PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
                continue;
            }
            // A failed wait counts as a time-out too, and the remaining threads are still checked.
            all_ended = false;
            break;
        }
    }
    FreeThreadList();
    return all_ended;
}

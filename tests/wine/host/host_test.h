// What the host's Windows tests share: a test application whose saver
// procedure records what reaches it, message pumps, the preferences and the
// registry values a test changes (put back afterwards), the stand-ins in the
// system directory, and a watcher that answers message boxes.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/defsaverproc.h"
#include "host/entry.h"
#include "host/prefs.h"
#include "host/saver_windows.h"
#include "host/support.h"
#include "host/timer.h"

namespace host_test {

// The test application: answers ticks as the test says and records them.
struct TestApp {
    LRESULT tick_answer = 1000;    // the period answered to SCRM_TIMER
    bool pass_ticks = false;       // hand SCRM_TIMER on to DefSaverProc instead
    DWORD tick_work_ms = 0;        // time spent in each tick
    std::vector<DWORD> tick_times;  // tick count at each SCRM_TIMER
    std::function<void(HWND)> on_tick;  // called at each tick, after the bookkeeping
    // SCRM_VERIFYPW and SCRM_ACTIVECONFIG: answered here when set, else the host's.
    bool answer_verify = false;
    LRESULT verify_answer = 0;
    bool answer_active_config = false;
    int verify_requests = 0;
    int active_config_requests = 0;
    int dialog_active_during_active_config = -1;
    // WM_CREATE and WM_DESTROY as the host left them.
    bool create_params_cleared = false;
    bool property_after_create = false;
    bool property_after_destroy = true;
    // Windows over other monitors.
    LRESULT other_monitors_answer = -1;     // SCRM_OTHERMONITORS: answered here unless -1
    int other_monitors_requests = 0;
    std::map<HWND, int> ticks_of;           // SCRM_TIMER count per window
    std::map<HWND, LRESULT> tick_answer_of;  // a window's own period instead of tick_answer
    std::vector<HWND> destroyed;            // every WM_DESTROY, in order
};

extern TestApp app;
void ResetApp();

// Procedure of the saver class in these tests: the application side.
LRESULT CALLBACK TestSaverProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Registers the saver class with this procedure, as ScrMain registers it
// (the first registration in a process stands).
void RegisterSaverClass(WNDPROC procedure);
// Registers the saver class with TestSaverProc.
void RegisterTestSaverClass();

// Serves this thread's messages for a while; a WM_QUIT taken meanwhile is kept.
struct Pumped {
    bool quit = false;
    int quit_code = 0;
};
Pumped PumpFor(DWORD milliseconds);
// Serves messages until the condition holds; false at the deadline.
bool PumpUntil(const std::function<bool()>& condition, DWORD deadline_ms);
// Removes a WM_CLOSE posted to the window, if one is queued.
bool TakePostedClose(HWND window);
// Serves messages, dropping every WM_CLOSE for window (stray deactivations of a new window).
void SettleWithoutClosing(HWND window, DWORD milliseconds);

// Changes the host's preferences for one test and puts the old ones back.
class PrefsChange {
public:
    explicit PrefsChange(const std::function<void(HostPrefs&)>& change);
    ~PrefsChange();

private:
    HostPrefs saved_;
};

// A registry value the test sets or deletes, put back as it was afterwards.
class RegistryValue {
public:
    RegistryValue(HKEY root, const char* key, const char* name);
    ~RegistryValue();
    void SetDword(DWORD value);
    void SetBytes(DWORD type, const void* data, DWORD size);
    void SetString(const char* text);
    void Delete();
    // The value as it is now: false when absent.
    bool Read(DWORD* type, std::vector<BYTE>* data) const;

private:
    HKEY root_;
    std::string key_, name_;
    bool existed_;
    DWORD type_;
    std::vector<BYTE> data_;
};

constexpr char kSettingsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers";
constexpr char kDesktopKey[] = "Control Panel\\Desktop";

// A stand-in library copied into the system directory for one test, and
// removed (or the original put back) afterwards.
class SystemLibrary {
public:
    SystemLibrary(const char* built_name, const char* system_name);
    ~SystemLibrary();
    bool installed() const { return installed_; }

private:
    std::string target_, backup_;
    bool installed_ = false;
};

// The password provider stand-in's answer and records (its environment variables).
void ChoosePasswordAnswer(int answer);
void ClearStandInRecords();
int EnvironmentInt(const char* name, int fallback = -1);
std::string EnvironmentText(const char* name);

// Answers the next message box with the given caption: records its text and
// presses OK. The box is looked for on the screen, from a thread of its own.
class BoxWatcher {
public:
    explicit BoxWatcher(const char* caption, int button = IDOK);
    ~BoxWatcher();
    bool seen() const { return seen_; }
    std::string text() const;

private:
    void Watch();
    std::string caption_;
    int button_;
    std::atomic<bool> seen_{false};
    std::atomic<bool> stop_{false};
    std::string text_;
    mutable CRITICAL_SECTION text_lock_;
    std::thread thread_;
};

// A top-level window of the test's own class, for previews to go into.
HWND CreateHostWindow(int width, int height, const char* class_name = "HostTestParent");

} // namespace host_test

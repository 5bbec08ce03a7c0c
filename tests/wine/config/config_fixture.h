// What the configuration dialog's and the monitor control's tests share:
// the user's settings in the registry, the System Agent stand-ins in the
// system directory, a window that records what it is sent, a driver that
// works the real property sheet from a helper thread, and a way to work a
// corner menu.
#pragma once

#include <gtest/gtest.h>

#include "host/config_dialog.h"
#include "host/monitor_control.h"
#include "host/prefs.h"
#include "host/support.h"
#include "resources/config_resource.h"

#include <functional>
#include <string>
#include <vector>

namespace config_test {

constexpr char kSettingsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers";
constexpr char kSheetCaption[] = "Screen Saver Properties";
constexpr DWORD kPatience = 10000;  // ms: how long anything may take before it counts as not happening

// ---- Registry ----

void DeleteSettings();
void SetWord(const char* name, DWORD value);
void SetText(const char* name, const char* value);
void DeleteValue(const char* name);
// The value, or -1 when it is missing.
long long Word(const char* name);
// The value, or "<missing>".
std::string Text(const char* name);
bool SettingsKeyExists();

// ---- Environment the stand-ins read and write ----

void SetVariable(const char* name, const char* value);  // null removes it
int Number(const char* name);                           // 0 when unset
std::string Variable(const char* name);

// ---- The stand-ins in the system directory ----

// Puts Sage.DLL and/or Cornice.dll into the system directory with the
// detection answers given, clears their call records; Remove takes both
// away again.
void InstallAgents(bool sage, int sage_answer, bool cornice, int cornice_answer);
void RemoveAgents();

// ---- A window that records what it is sent ----

struct Recorded {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    GeneralSettings settings;  // a copy, for SCRM_SETTINGSCHANGED
    std::string text;          // a copy of the string, for WM_WININICHANGE
    HWND window = nullptr;     // who received it
};

class Recorder {
public:
    // A visible top-level window (or a child of parent).
    explicit Recorder(HWND parent = nullptr, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ~Recorder();
    HWND window() const { return window_; }
    std::vector<Recorded> Of(UINT message) const;
    void Clear() { seen_.clear(); }
    // Paints the background in this colour instead of the class's white.
    void SetBackground(COLORREF colour);

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    HWND window_;
    HBRUSH background_ = nullptr;
    std::vector<Recorded> seen_;
};

// ---- Messages ----

// Serves this thread's messages until done() holds or the patience runs out;
// done()'s last answer.
bool PumpUntil(const std::function<bool()>& done, DWORD patience = kPatience);
// A visible top-level window of this class and caption (any caption when
// null) in the given process (0: this one), or null.
HWND FindVisibleWindow(const char* class_name, const char* caption, DWORD process = 0);
// Waits on the calling (helper) thread for such a window.
HWND WaitForWindow(const char* class_name, const char* caption, DWORD patience = kPatience, DWORD process = 0);

// ---- The property sheet ----

// Presses a button of a property sheet (PSBTN_OK, PSBTN_CANCEL) as a click
// does: posted. The sheet's modal loop looks at its end only after it takes
// a message from its queue, so a press sent from another thread ends the
// sheet only when some other message happens to be posted to that thread
// later, and a sheet left idle stays up.
void PressSheetButton(HWND sheet, int button);
// Waits on the calling (helper) thread until the window is destroyed; false
// when it outlives the patience.
bool WaitUntilGone(HWND window, DWORD patience = kPatience);

struct Sheet {
    HWND sheet;
    HWND page;  // the General page
    HWND Item(int id) const { return GetDlgItem(page, id); }
    // A control's change as the user makes it, with its notification.
    void SelectEntry(int id, int index) const;
    void Type(int id, const char* text) const;  // replaces the edit's text key by key
    void SetEditText(int id, const char* text) const;
    void Click(int id) const;  // a check box
    // Press the button and wait until the sheet has ended.
    void PressOk() const;
    void PressCancel() const;
};

// Runs DoConfigDialog(parent, active) on this thread and, once the sheet is
// up, script on a helper thread; the script ends the sheet (the helper
// presses Cancel if it is still up afterwards). DoConfigDialog's result.
int RunConfigDialog(HWND parent, int active, const std::function<void(const Sheet&)>& script);

// ---- Menus ----

// Clicks the monitor control at point (client pixels), waits for the corner
// menu to open, notes which items carry a check mark, and picks item
// state with the keyboard. checked gets the checked positions of the open
// menu (empty when no menu opened). Returns once the control has handled
// the choice.
void PickFromCornerMenu(HWND control, POINT point, int state, std::vector<int>* checked, int* corner_seen);
// Answers a message box with this caption, owned by owner, with OK; true
// when one came within the patience.
bool DismissMessageBox(const char* caption, HWND* owner_seen, DWORD patience = kPatience);

// ---- Pixels and GDI objects ----

COLORREF PixelOf(HWND window, int x, int y);

// Counts the device contexts, bitmaps, brushes and pens this program makes
// and frees while it lives, by standing in for those GDI calls in the
// program's import table (the platform here keeps no such count). Only
// objects made while the count runs are counted.
class GdiObjectCount {
public:
    GdiObjectCount();
    ~GdiObjectCount();
    // Objects made since the count began and not freed yet.
    int live() const;
    // Objects made since the count began.
    int made() const;
};

// A saver-class window procedure for tests: hands everything to
// DefSaverProc, answers ticks with a period and records SCRM_SETTINGSCHANGED.
void RegisterTestSaverClass();
std::vector<Recorded>& SaverSettingsMessages();

// Host preferences for one test, put back at its end.
class PrefsScope {
public:
    PrefsScope() : saved_(host_prefs) {}
    ~PrefsScope() { host_prefs = saved_; }

private:
    HostPrefs saved_;
};

// Layout facts: whether a rectangle lies wholly inside another, and a
// rectangle as text for a failure message.
bool Inside(const RECT& inner, const RECT& outer);
std::string Describe(const RECT& r);

} // namespace config_test

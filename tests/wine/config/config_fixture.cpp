/*
 * Works real dialogs, menus and message boxes from a helper thread while the calling thread sits
 * in their modal loops, and keeps copies of what windows are sent so that tests can look at them
 * afterwards. The registry and environment helpers set the state before such a run and read it
 * back after. Received messages gather in each Recorder or, for the test saver class, in one list
 * shared by the whole program. GDI calls are counted by swapping import table entries for as long
 * as a GdiObjectCount lives. main settles the look first, then prepares the host and the saver
 * class, and runs the tests last.
 */
#include "config_fixture.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>

#include "host/saver_windows.h"
#include "look.h"

namespace config_test {

namespace {

constexpr char kRecorderClass[] = "ConfigTestRecorder";
constexpr LRESULT kTestTickPeriod = 50;  // ms between a test saver's ticks

// Creates the key when it is missing, so a setter works straight after DeleteSettings. The caller
// closes the handle.
HKEY OpenSettings()
{
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    return key;
}

std::string SystemPath(const char* file)
{
    char directory[MAX_PATH];
    GetSystemDirectoryA(directory, sizeof directory);
    return std::string(directory) + "\\" + file;
}

void InstallOne(const char* file, const char* prefix, int answer)
{
    const std::string from = std::string(KOSAVER_STANDIN_DIR) + "/" + file;
    ASSERT_TRUE(CopyFileA(from.c_str(), SystemPath(file).c_str(), FALSE))
        << "cannot copy " << from << ": " << GetLastError();
    char name[64], value[16];
    std::snprintf(value, sizeof value, "%d", answer);
    std::snprintf(name, sizeof name, "KOSAVER_%s_DETECT", prefix);
    SetVariable(name, value);
}

// Grows for the life of the program; a test that counts messages has to clear it through
// SaverSettingsMessages first.
std::vector<Recorded> saver_settings;

LRESULT CALLBACK TestSaverProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Answered here without DefSaverProc, so the period is the same 50 ms whatever the settings
    // say.
    if (message == SCRM_TIMER)
        return kTestTickPeriod;
    if (message == SCRM_SETTINGSCHANGED) {
        Recorded seen = {message, wparam, lparam, {}, {}};
        // The settings are copied now because the pointer is the sender's and need not outlive the
        // message.
        if (lparam)
            seen.settings = *reinterpret_cast<const GeneralSettings*>(lparam);
        seen.window = window;
        saver_settings.push_back(seen);
    }
    return DefSaverProc(window, message, wparam, lparam);
}

} // namespace

// The result is ignored, so deleting a key that is already absent does no harm to the test.
void DeleteSettings() { RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKey); }

void SetWord(const char* name, DWORD value)
{
    HKEY key = OpenSettings();
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

void SetText(const char* name, const char* value)
{
    HKEY key = OpenSettings();
    // The size of a REG_SZ value includes its terminating zero, hence the 1 added to the length.
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), std::strlen(value) + 1);
    RegCloseKey(key);
}

void DeleteValue(const char* name)
{
    HKEY key = OpenSettings();
    RegDeleteValueA(key, name);
    RegCloseKey(key);
}

// The result is wider than a DWORD so that a stored 0xFFFFFFFF comes back as 4294967295 and cannot
// be mistaken for the -1 of a missing value.
long long Word(const char* name)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return -1;
    DWORD value = 0, size = sizeof value;
    const LONG status = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? static_cast<long long>(value) : -1;
}

std::string Text(const char* name)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<missing>";
    char value[64] = {};
    // One byte is held back from the zeroed buffer, so the text ends in a zero even if it was
    // stored without one. A value of more than 63 bytes, terminator included, makes the query fail
    // and reads as "<missing>".
    DWORD size = sizeof value - 1;
    const LONG status = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::string(value) : "<missing>";
}

bool SettingsKeyExists()
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

void SetVariable(const char* name, const char* value) { SetEnvironmentVariableA(name, value); }

// An unset variable comes back as empty text, which atoi turns into 0; a count of 0 and no count
// at all look the same.
int Number(const char* name) { return std::atoi(Variable(name).c_str()); }

std::string Variable(const char* name)
{
    char value[256];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    // On success the length leaves out the terminator; when the buffer is too small it is the size
    // needed, terminator included. A value of 255 characters gives 255 and is returned, one of 256
    // gives 257 and is dropped. Unset, empty and too long all end as an empty string.
    return length > 0 && length < sizeof value ? std::string(value) : std::string();
}

void InstallAgents(bool sage, int sage_answer, bool cornice, int cornice_answer)
{
    // Starts from nothing installed, so an agent not asked for now cannot linger from an earlier
    // call, nor can its detection answer. The call records are cleared before the copies go in.
    RemoveAgents();
    for (const char* name : {"KOSAVER_SAGE_DETECT_CALLS", "KOSAVER_SAGE_CHANGED_CALLS", "KOSAVER_SAGE_CHANGED_CORNERS",
                             "KOSAVER_CORNICE_DETECT_CALLS"})
        SetVariable(name, nullptr);
    if (sage)
        InstallOne("Sage.DLL", "SAGE", sage_answer);
    if (cornice)
        InstallOne("Cornice.dll", "CORNICE", cornice_answer);
}

// Results are ignored, so this also works when neither file is there, as at the start of
// InstallAgents.
void RemoveAgents()
{
    DeleteFileA(SystemPath("Sage.DLL").c_str());
    DeleteFileA(SystemPath("Cornice.dll").c_str());
    SetVariable("KOSAVER_SAGE_DETECT", nullptr);
    SetVariable("KOSAVER_CORNICE_DETECT", nullptr);
}

// ---- Recorder ----

Recorder::Recorder(HWND parent, DWORD style) : window_(nullptr)
{
    // A window class can be registered only once per process, so the static runs the registration
    // for the first Recorder and later ones reuse it.
    static const bool registered = [] {
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = Proc;
        window_class.hInstance = GetModuleHandleA(nullptr);
        window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        window_class.lpszClassName = kRecorderClass;
        return RegisterClassA(&window_class) != 0;
    }();
    (void)registered;
    // Passing this lets Proc find the object from WM_NCCREATE on, before CreateWindowExA has
    // returned. Messages sent during creation can already be recorded, but window_ is still null
    // while they are handled.
    window_ = CreateWindowExA(0, kRecorderClass, "recorder", parent ? (style | WS_CHILD) : style, 0, 0, 400, 300,
                              parent, nullptr, GetModuleHandleA(nullptr), this);
}

Recorder::~Recorder()
{
    // A child recorder is destroyed along with its parent, so the window may be gone already. The
    // window goes before the brush because Proc paints with it.
    if (IsWindow(window_))
        DestroyWindow(window_);
    if (background_)
        DeleteObject(background_);
}

void Recorder::SetBackground(COLORREF colour)
{
    if (background_)
        DeleteObject(background_);
    background_ = CreateSolidBrush(colour);
    // Only marks the window for repainting with an erase; the new colour shows once the window's
    // messages have been served.
    InvalidateRect(window_, nullptr, TRUE);
}

// Returns copies in the order of arrival, so the result stays valid after Clear or further
// messages.
std::vector<Recorded> Recorder::Of(UINT message) const
{
    std::vector<Recorded> found;
    for (const Recorded& seen : seen_)
        if (seen.message == message)
            found.push_back(seen);
    return found;
}

LRESULT CALLBACK Recorder::Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE)
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams));
    // Null for the messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO; the checks of
    // self below let those fall through to the default procedure.
    Recorder* self = reinterpret_cast<Recorder*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self && message == WM_ERASEBKGND && self->background_) {
        RECT client;
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wparam), &client, self->background_);
        // Tells the system that the background is done; passing the message on would paint the
        // class's white over it.
        return 1;
    }
    if (self && (message == SCRM_SETTINGSCHANGED || message == WM_WININICHANGE || message == WM_COMMAND)) {
        Recorded seen = {message, wparam, lparam, {}, {}};
        // Both the settings and the text below are copied while the message is being handled,
        // since the pointers may be dead by the time a test reads the record. The window field
        // stays null here; only TestSaverProc fills it.
        if (message == SCRM_SETTINGSCHANGED && lparam)
            seen.settings = *reinterpret_cast<const GeneralSettings*>(lparam);
        if (message == WM_WININICHANGE && lparam)
            seen.text = reinterpret_cast<const char*>(lparam);
        self->seen_.push_back(seen);
        if (message == SCRM_SETTINGSCHANGED)
            return 1;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// ---- Messages ----

bool PumpUntil(const std::function<bool()>& done, DWORD patience)
{
    // The unsigned difference below stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
    // is 32 ms.
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > patience)
            return done();
        // Waits at most 10 ms at a time, so a condition that changes without any message, such as
        // a flag set by a helper thread, is still noticed soon.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return true;
}

namespace {

struct WindowSearch {
    const char* class_name;
    const char* caption;
    DWORD process;
    HWND found;
};

// Returning TRUE lets EnumWindows go on to the next window, FALSE stops it at the first match, so
// found holds the first one in its order.
BOOL CALLBACK MatchWindow(HWND window, LPARAM lparam)
{
    WindowSearch* search = reinterpret_cast<WindowSearch*>(lparam);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != search->process || !IsWindowVisible(window))
        return TRUE;
    // The caption without asking the window: its thread may be the one
    // waiting for us.
    char name[64] = {}, text[128] = {};
    wchar_t wide[128] = {};
    GetClassNameA(window, name, sizeof name);
    InternalGetWindowText(window, wide, 128);
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    if (std::strcmp(name, search->class_name) == 0 && (!search->caption || std::strcmp(text, search->caption) == 0)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

HWND FindVisibleWindow(const char* class_name, const char* caption, DWORD process)
{
    WindowSearch search = {class_name, caption, process ? process : GetCurrentProcessId(), nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Looks before it checks the time, so even a patience of 0 gives one look. It sleeps without
// serving messages, which is why a thread that must itself open the window cannot wait here.
HWND WaitForWindow(const char* class_name, const char* caption, DWORD patience, DWORD process)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (HWND window = FindVisibleWindow(class_name, caption, process))
            return window;
        if (GetTickCount() - start > patience)
            return nullptr;
        Sleep(20);
    }
}

// ---- The property sheet ----

void Sheet::SelectEntry(int id, int index) const
{
    HWND list = Item(id);
    // CB_SETCURSEL sends no notification of its own, so the CBN_SELCHANGE that a user's choice
    // would cause is sent to the page by hand.
    SendMessageA(list, CB_SETCURSEL, index, 0);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void Sheet::Type(int id, const char* text) const
{
    HWND edit = Item(id);
    // Selects the whole text, so the first character typed replaces it. An empty string types
    // nothing and leaves the old text selected but in place.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    for (const char* c = text; *c; ++c)
        SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(*c), 1);
}

void Sheet::SetEditText(int id, const char* text) const
{
    // Puts the text in whole, so it does not pass through the edit's handling of typed characters
    // as Type does.
    SendMessageA(Item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void Sheet::Click(int id) const { SendMessageA(Item(id), BM_CLICK, 0, 0); }

void PressSheetButton(HWND sheet, int button) { PostMessageA(sheet, PSM_PRESSBUTTON, button, 0); }

bool WaitUntilGone(HWND window, DWORD patience)
{
    const DWORD start = GetTickCount();
    while (IsWindow(window)) {
        if (GetTickCount() - start > patience)
            return false;
        Sleep(20);
    }
    return true;
}

void Sheet::PressOk() const
{
    PressSheetButton(sheet, PSBTN_OK);
    // EXPECT rather than ASSERT: a sheet that stays up is reported, and the script goes on to its
    // end, where RunConfigDialog presses Cancel.
    EXPECT_TRUE(WaitUntilGone(sheet)) << "OK did not end the sheet";
}

void Sheet::PressCancel() const
{
    PressSheetButton(sheet, PSBTN_CANCEL);
    EXPECT_TRUE(WaitUntilGone(sheet)) << "Cancel did not end the sheet";
}

int RunConfigDialog(HWND parent, int active, const std::function<void(const Sheet&)>& script)
{
    // Started before DoConfigDialog because that call does not return while the sheet is up.
    // Capturing the script by reference holds because the thread is joined before this function
    // returns.
    std::thread helper([&script] {
        HWND sheet = WaitForWindow("#32770", kSheetCaption);
        if (!sheet) {
            ADD_FAILURE() << "the property sheet did not open";
            return;
        }
        // Page index 0 is the sheet's first page. The message is answered by the dialog's thread,
        // so the handle is valid once the call returns.
        const Sheet handles = {sheet, reinterpret_cast<HWND>(SendMessageA(sheet, PSM_INDEXTOHWND, 0, 0))};
        script(handles);
        // Posted: by now the dialog's thread may have left the sheet and be
        // waiting for this one.
        if (IsWindow(sheet))
            PressSheetButton(sheet, PSBTN_CANCEL);
    });
    const int result = DoConfigDialog(parent, active);
    // If the dialog returns without ever showing a sheet, this waits until the helper's patience
    // of 10 seconds is spent and its failure is noted.
    helper.join();
    return result;
}

// ---- Menus ----

void PickFromCornerMenu(HWND control, POINT point, int state, std::vector<int>* checked, int* corner_seen)
{
    checked->clear();
    *corner_seen = -1;
    std::atomic<bool> done(false);
    // The control opens its menu while PumpUntil below dispatches the click, and the menu's own
    // loop then holds this thread, so the looking and the key presses have to come from another
    // one.
    std::thread helper([&] {
        if (WaitForWindow("#32768", nullptr)) {
            // Goes through the menus of all corners, so checked collects every checked position
            // found and corner_seen ends as the last corner that had one.
            for (int corner = 0; corner < kCornerCount; ++corner) {
                HMENU menu = GetCornerMenu(corner);
                for (int i = 0; i < GetMenuItemCount(menu); ++i)
                    if (GetMenuState(menu, i, MF_BYPOSITION) & MF_CHECKED) {
                        checked->push_back(i);
                        *corner_seen = corner;
                    }
            }
            // A newly opened menu has no item highlighted and the first Down lands on item 0, so
            // reaching item state takes state + 1 presses: three for item 2.
            for (int i = 0; i <= state; ++i)
                PostMessageA(control, WM_KEYDOWN, VK_DOWN, 0);
            PostMessageA(control, WM_KEYDOWN, VK_RETURN, 0);
        }
        // Set even when no menu came, so that the wait on the other thread ends then too.
        done = true;
    });
    PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    // Waits for the menu window to go as well, since done only says that the keys have been
    // posted, not that they were handled.
    PumpUntil([&] { return done.load() && !FindVisibleWindow("#32768", nullptr); });
    helper.join();
    // Serves what the choice itself left in the queue, for at most 500 ms, so that the control has
    // acted on it before the caller looks.
    PumpUntil([] { return GetQueueStatus(QS_ALLINPUT) == 0; }, 500);
}

bool DismissMessageBox(const char* caption, HWND* owner_seen, DWORD patience)
{
    HWND box = WaitForWindow("#32770", caption, patience);
    if (!box)
        return false;
    // Read before the answer is posted, because the box and its owner link are gone once it
    // closes. When no box comes, owner_seen is left as it was.
    if (owner_seen)
        *owner_seen = GetWindow(box, GW_OWNER);
    // Posted, so this returns without waiting for the box to close.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    return true;
}

// ---- Pixels and GDI objects ----

COLORREF PixelOf(HWND window, int x, int y)
{
    HDC dc = GetDC(window);
    // The position is in client pixels; a point that is clipped away gives CLR_INVALID rather than
    // a colour.
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
}

namespace {

std::set<HGDIOBJ> live_objects;
int objects_made = 0;

// Every counted creation passes through here. A null result is a failed call and counts neither as
// made nor as live.
HGDIOBJ Made(HGDIOBJ object)
{
    if (object) {
        live_objects.insert(object);
        ++objects_made;
    }
    return object;
}

// The platform's own calls, taken from gdi32 itself: calls written here go
// through the import table, which points at the counting calls meanwhile.
template <typename Function>
Function Original(const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("gdi32.dll"), name)));
}

HDC WINAPI CountedCreateCompatibleDC(HDC dc)
{
    // Looked up once, on the first call, and straight from gdi32: calling by name here would go
    // through the patched import and end up in this function again.
    static const auto original = Original<HDC(WINAPI*)(HDC)>("CreateCompatibleDC");
    return static_cast<HDC>(Made(original(dc)));
}
HBITMAP WINAPI CountedCreateCompatibleBitmap(HDC dc, int width, int height)
{
    static const auto original = Original<HBITMAP(WINAPI*)(HDC, int, int)>("CreateCompatibleBitmap");
    return static_cast<HBITMAP>(Made(original(dc, width, height)));
}
HBRUSH WINAPI CountedCreateSolidBrush(COLORREF colour)
{
    static const auto original = Original<HBRUSH(WINAPI*)(COLORREF)>("CreateSolidBrush");
    return static_cast<HBRUSH>(Made(original(colour)));
}
HPEN WINAPI CountedCreatePen(int style, int width, COLORREF colour)
{
    static const auto original = Original<HPEN(WINAPI*)(int, int, COLORREF)>("CreatePen");
    return static_cast<HPEN>(Made(original(style, width, colour)));
}
BOOL WINAPI CountedDeleteDC(HDC dc)
{
    static const auto original = Original<BOOL(WINAPI*)(HDC)>("DeleteDC");
    const BOOL deleted = original(dc);
    // A delete that fails leaves the object counted as live. Erasing a handle that is not in the
    // set does nothing, so objects made before the count began do not disturb it, and a handle
    // value used again later counts afresh.
    if (deleted)
        live_objects.erase(dc);
    return deleted;
}
BOOL WINAPI CountedDeleteObject(HGDIOBJ object)
{
    static const auto original = Original<BOOL(WINAPI*)(HGDIOBJ)>("DeleteObject");
    const BOOL deleted = original(object);
    if (deleted)
        live_objects.erase(object);
    return deleted;
}

struct Replacement {
    const char* name;
    void* counted;
    void* original;
};
// A new row needs a counting function with exactly the signature and calling convention of the
// call it replaces, since callers jump to it through the same import entry.
Replacement replacements[] = {
    {"CreateCompatibleDC", reinterpret_cast<void*>(CountedCreateCompatibleDC), nullptr},
    {"CreateCompatibleBitmap", reinterpret_cast<void*>(CountedCreateCompatibleBitmap), nullptr},
    {"CreateSolidBrush", reinterpret_cast<void*>(CountedCreateSolidBrush), nullptr},
    {"CreatePen", reinterpret_cast<void*>(CountedCreatePen), nullptr},
    {"DeleteDC", reinterpret_cast<void*>(CountedDeleteDC), nullptr},
    {"DeleteObject", reinterpret_cast<void*>(CountedDeleteObject), nullptr},
};

// Points this program's imports of gdi32 at the counting calls (or back).
void RouteGdiImports(bool counted)
{
    HMODULE gdi = GetModuleHandleA("gdi32.dll");
    // Filled in on every call, because the addresses are what the import entries are matched
    // against below.
    for (Replacement& r : replacements)
        r.original = reinterpret_cast<void*>(GetProcAddress(gdi, r.name));
    // The module handle of the program is the address it is loaded at, and the offsets in its
    // headers count from there. Only this module's imports are changed; calls made from inside
    // other DLLs are not counted.
    BYTE* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    const IMAGE_NT_HEADERS* nt =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), "gdi32.dll") != 0)
            continue;
        // FirstThunk leads to the addresses the loader has filled in, ended by a zero entry. They
        // are matched by address, not by name.
        for (auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk); thunk->u1.Function; ++thunk) {
            for (const Replacement& r : replacements) {
                void* from = counted ? r.original : r.counted;
                void* to = counted ? r.counted : r.original;
                if (reinterpret_cast<void*>(thunk->u1.Function) != from)
                    continue;
                DWORD protection;
                // The import table may lie in read-only memory, so the entry is made writable for
                // the one store and then given back its former protection.
                VirtualProtect(&thunk->u1.Function, sizeof thunk->u1.Function, PAGE_READWRITE, &protection);
                thunk->u1.Function = reinterpret_cast<uintptr_t>(to);
                // The last argument may not be null, so protection is reused to take the value
                // that is no longer wanted.
                VirtualProtect(&thunk->u1.Function, sizeof thunk->u1.Function, protection, &protection);
            }
        }
    }
}

} // namespace

// The set and the counter are shared by all instances, so two counts must not overlap: the second
// would reset the first, and whichever ended first would stop the counting for both. They are
// cleared before the imports are switched.
GdiObjectCount::GdiObjectCount()
{
    live_objects.clear();
    objects_made = 0;
    RouteGdiImports(true);
}

GdiObjectCount::~GdiObjectCount() { RouteGdiImports(false); }

int GdiObjectCount::live() const { return static_cast<int>(live_objects.size()); }

int GdiObjectCount::made() const { return objects_made; }

void RegisterTestSaverClass()
{
    RegisterSaverClass(GetModuleHandleA(nullptr), TestSaverProc);  // already there after the first time
}

std::vector<Recorded>& SaverSettingsMessages() { return saver_settings; }

bool Inside(const RECT& inner, const RECT& outer)
{
    // Edges may coincide, so a rectangle lies inside itself.
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::string Describe(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

} // namespace config_test

namespace {

// Skips every test of a run whose look Wine would not give.
class LookUnavailable : public testing::Environment {
public:
    explicit LookUnavailable(std::string why) : why_(std::move(why)) {}
    // Skipping in the set-up of a global environment skips every test of the run and shows the
    // reason, instead of failing them.
    void SetUp() override { GTEST_SKIP() << why_; }

private:
    std::string why_;
};

} // namespace

// The host is set up once, as the entry would; in a look of its own (see
// look.h) the program first runs itself again inside that look.
int main(int argc, char** argv)
{
    config_test::Look look;
    std::string why;
    if (!config_test::RequestedLook(&look, &why)) {
        std::fprintf(stderr, "look: %s\n", why.c_str());
        return 1;
    }
    const int outer = config_test::RunInLook(look);
    // -2 means that this process is to run the tests itself. Any other negative value becomes exit
    // code 1, and the rest is passed on as the exit code.
    if (outer != -2)
        return outer < 0 ? 1 : outer;

    testing::InitGoogleTest(&argc, argv);
    if (!look.name.empty()) {
        // Splits the two ways a look can fall short: with missing set the run fails with exit code
        // 1, otherwise its tests are skipped.
        bool missing = false;
        if (config_test::LookTookEffect(look, &why, &missing)) {
            std::printf("look %s: the sheet in %s at %d DPI\n", look.name.c_str(), look.face.c_str(), look.dpi);
        } else if (missing) {
            std::fprintf(stderr, "look %s: %s\n", look.name.c_str(), why.c_str());
            return 1;
        } else {
            // GoogleTest takes ownership of the environment and deletes it.
            testing::AddGlobalTestEnvironment(new LookUnavailable("look " + look.name + " cannot be had here: " + why));
        }
    }
    EnsureHostInitialised();
    config_test::RegisterTestSaverClass();
    const int result = RUN_ALL_TESTS();
    // A look runs the layout tests by a filter: one that selects none checks nothing.
    if (!look.name.empty() && testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        // The count is of tests the filter selected, and skipped ones are among them, so a look
        // that could not be had does not end here.
        std::fprintf(stderr, "look %s: no test selected\n", look.name.c_str());
        return 1;
    }
    return result;
}

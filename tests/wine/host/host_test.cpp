/*
 * Lets tests run saver windows inside the test process and see what happens to them. TestSaverProc
 * notes messages of interest in the global app record, which a test resets, presets with answers
 * and reads back, while the pumps deliver those messages on the calling thread. The pumps differ
 * in what becomes of WM_QUIT and WM_CLOSE, so the choice of pump matters. Preferences, registry
 * values and system files are changed by objects whose destructors undo the change, so such an
 * object has to live as long as the test relies on it.
 */
#include "host_test.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host_test {

TestApp app;

void ResetApp() { app = TestApp{}; }

LRESULT CALLBACK TestSaverProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case SCRM_TIMER: {
        ++app.ticks_of[window];
        if (app.pass_ticks) {
            app.tick_times.push_back(GetTickCount());
            return DefSaverProc(window, message, wparam, lparam);
        }
        app.tick_times.push_back(GetTickCount());
        if (app.tick_work_ms)
            Sleep(app.tick_work_ms);
        if (app.on_tick)
            app.on_tick(window);
        // Looked up after on_tick has run, so the callback can still change the answer to this
        // very tick. A window's own entry wins even when it is 0.
        const auto own = app.tick_answer_of.find(window);
        return own != app.tick_answer_of.end() ? own->second : app.tick_answer;
    }
    case SCRM_OTHERMONITORS:
        ++app.other_monitors_requests;
        if (app.other_monitors_answer != -1)
            return app.other_monitors_answer;
        break;
    case SCRM_VERIFYPW:
        ++app.verify_requests;
        if (app.answer_verify)
            return app.verify_answer;
        break;
    case SCRM_ACTIVECONFIG:
        ++app.active_config_requests;
        app.dialog_active_during_active_config = saver_state.dialog_active;
        if (app.answer_active_config)
            return 1;
        break;
    case WM_CREATE: {
        // The default handler goes first: both fields describe what it leaves behind, and the
        // CREATESTRUCTA is still valid until this message returns.
        const LRESULT result = DefSaverProc(window, message, wparam, lparam);
        app.create_params_cleared = reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams == nullptr;
        app.property_after_create = GetPropA(window, "PROP_QUILLONTIMERDATA") != nullptr;
        return result;
    }
    case WM_DESTROY: {
        app.destroyed.push_back(window);
        const LRESULT result = DefSaverProc(window, message, wparam, lparam);
        app.property_after_destroy = GetPropA(window, "PROP_QUILLONTIMERDATA") != nullptr;
        return result;
    }
    default:
        break;
    }
    return DefSaverProc(window, message, wparam, lparam);
}

void RegisterSaverClass(WNDPROC procedure)
{
    ::RegisterSaverClass(GetModuleHandleA(nullptr), procedure);  // already there after the first time
}

void RegisterTestSaverClass() { RegisterSaverClass(TestSaverProc); }

// Empties the queue before looking at the clock, so even PumpFor(0) serves what is already
// waiting. A WM_QUIT does not cut the time short, and a later one overwrites the code of an
// earlier one.
Pumped PumpFor(DWORD milliseconds)
{
    Pumped pumped;
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                pumped.quit = true;
                pumped.quit_code = static_cast<int>(msg.wParam);
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms.
        const DWORD spent = GetTickCount() - start;
        if (spent >= milliseconds)
            return pumped;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - spent < 10 ? milliseconds - spent : 10,
                                  QS_ALLINPUT);
    }
}

bool PumpUntil(const std::function<bool()>& condition, DWORD deadline_ms)
{
    const DWORD start = GetTickCount();
    // The condition is tested before the deadline, so one that already holds succeeds without
    // serving a message, even with a deadline of 0.
    while (!condition()) {
        if (GetTickCount() - start >= deadline_ms)
            return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // The quit is lost here, so a test that wants to see it has to call PumpFor first.
            if (msg.message == WM_QUIT)
                continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Wakes after 5 ms without input too, since a condition such as a thread having ended
        // brings no message.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

bool TakePostedClose(HWND window)
{
    MSG msg;
    bool taken = false;
    while (PeekMessageA(&msg, window, WM_CLOSE, WM_CLOSE, PM_REMOVE))
        taken = true;
    return taken;
}

void SettleWithoutClosing(HWND window, DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT || (msg.message == WM_CLOSE && msg.hwnd == window))
                continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    // The dropped closes did not reach the window, so the pending flag is cleared by hand; left
    // set, it would keep ticks from being drawn.
    saver_state.close_pending = 0;
}

PrefsChange::PrefsChange(const std::function<void(HostPrefs&)>& change)
{
    HostPrefs* prefs = ScrGetPrefs();
    // The whole structure is saved before the callback edits it in place, so the destructor
    // restores every field, not just those changed.
    saved_ = *prefs;
    change(*prefs);
    ScrSetPrefs(prefs);
}

PrefsChange::~PrefsChange()
{
    HostPrefs* prefs = ScrGetPrefs();
    *prefs = saved_;
    ScrSetPrefs(prefs);
}

RegistryValue::RegistryValue(HKEY root, const char* key, const char* name)
    : root_(root), key_(key), name_(name), existed_(false), type_(0)
{
    existed_ = Read(&type_, &data_);
}

RegistryValue::~RegistryValue()
{
    if (existed_)
        SetBytes(type_, data_.data(), static_cast<DWORD>(data_.size()));
    else
        Delete();
}

void RegistryValue::SetDword(DWORD value) { SetBytes(REG_DWORD, &value, sizeof value); }

void RegistryValue::SetString(const char* text)
{
    SetBytes(REG_SZ, text, static_cast<DWORD>(std::strlen(text) + 1));
}

void RegistryValue::SetBytes(DWORD type, const void* data, DWORD size)
{
    HKEY key;
    // A failed ASSERT leaves this function only; the calling test goes on with the failure
    // recorded. The key is created when absent.
    ASSERT_EQ(RegCreateKeyExA(root_, key_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, name_.c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

void RegistryValue::Delete()
{
    HKEY key;
    if (RegOpenKeyExA(root_, key_.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, name_.c_str());
        RegCloseKey(key);
    }
}

bool RegistryValue::Read(DWORD* type, std::vector<BYTE>* data) const
{
    HKEY key;
    if (RegOpenKeyExA(root_, key_.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    bool found = RegQueryValueExA(key, name_.c_str(), nullptr, type, nullptr, &size) == ERROR_SUCCESS;
    if (found) {
        data->resize(size);
        found = RegQueryValueExA(key, name_.c_str(), nullptr, type, data->data(), &size) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return found;
}

namespace {

std::string SystemPath(const char* name)
{
    char directory[MAX_PATH];
    GetSystemDirectoryA(directory, sizeof directory);
    return std::string(directory) + "\\" + name;
}

} // namespace

SystemLibrary::SystemLibrary(const char* built_name, const char* system_name)
{
    target_ = SystemPath(system_name);
    const std::string source = std::string(KOSAVER_STANDIN_DIR) + "/" + built_name;
    // backup_ stays empty when the system had no such file, which is how the destructor knows
    // whether to put one back.
    if (GetFileAttributesA(target_.c_str()) != INVALID_FILE_ATTRIBUTES) {
        backup_ = target_ + ".kosaver-backup";
        MoveFileExA(target_.c_str(), backup_.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    installed_ = CopyFileA(source.c_str(), target_.c_str(), FALSE) != 0;
}

SystemLibrary::~SystemLibrary()
{
    DeleteFileA(target_.c_str());
    if (!backup_.empty())
        MoveFileExA(backup_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING);
}

void ChoosePasswordAnswer(int answer)
{
    SetEnvironmentVariableA("KOSAVER_PASSWORD_ANSWER", answer ? "1" : "0");
}

void ClearStandInRecords()
{
    // A null value removes the variable, so EnvironmentInt then gives its fallback, which tells
    // "not recorded" from a recorded 0.
    for (const char* name : {"KOSAVER_PASSWORD_ANSWER", "KOSAVER_PASSWORD_CALLS", "KOSAVER_PASSWORD_OWNER",
                             "KOSAVER_PASSWORD_CURSOR", "KOSAVER_PASSWORD_PROBE", "KOSAVER_PASSWORD_PROBE_CLOSE",
                             "KOSAVER_PASSWORD_HOLD_MS", "KOSAVER_MPR_LOADS", "KOSAVER_MPR_CALL"})
        SetEnvironmentVariableA(name, nullptr);
}

std::string EnvironmentText(const char* name)
{
    char value[256];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    // On success the length excludes the terminator; when the buffer is too small it is the size
    // needed. So 255 characters fit, while 256 give 257 and an empty string, just as an unset
    // variable does.
    return length > 0 && length < sizeof value ? std::string(value) : std::string();
}

int EnvironmentInt(const char* name, int fallback)
{
    const std::string text = EnvironmentText(name);
    return text.empty() ? fallback : std::atoi(text.c_str());
}

BoxWatcher::BoxWatcher(const char* caption, int button) : caption_(caption), button_(button)
{
    InitializeCriticalSection(&text_lock_);
    thread_ = std::thread([this] { Watch(); });
}

BoxWatcher::~BoxWatcher()
{
    // The thread must have ended before its lock is deleted. If no box came up, it notices stop_
    // after its current 20 ms pause.
    stop_ = true;
    thread_.join();
    DeleteCriticalSection(&text_lock_);
}

std::string BoxWatcher::text() const
{
    EnterCriticalSection(&text_lock_);
    std::string copy = text_;
    LeaveCriticalSection(&text_lock_);
    return copy;
}

void BoxWatcher::Watch()
{
    const DWORD process = GetCurrentProcessId();
    while (!stop_ && !seen_) {
        HWND box = nullptr;
        // Passing the last box found continues the search after it, so a box of another process
        // with the same caption is skipped. box ends up null when none fits.
        while ((box = FindWindowExA(nullptr, box, "#32770", caption_.c_str())) != nullptr) {
            DWORD owner_process = 0;
            GetWindowThreadProcessId(box, &owner_process);
            if (owner_process == process && IsWindowVisible(box))
                break;
        }
        if (box) {
            char text[512] = "";
            GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
            EnterCriticalSection(&text_lock_);
            text_ = text;
            LeaveCriticalSection(&text_lock_);
            // Set after the text and before the click: once the call that showed the box returns,
            // both seen() and text() are ready.
            seen_ = true;
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(button_, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(box, button_)));
            return;
        }
        Sleep(20);
    }
}

HWND CreateHostWindow(int width, int height, const char* class_name)
{
    WNDCLASSA parent_class = {};
    parent_class.lpfnWndProc = DefWindowProcA;
    parent_class.hInstance = GetModuleHandleA(nullptr);
    parent_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    parent_class.lpszClassName = class_name;
    RegisterClassA(&parent_class);
    return CreateWindowExA(0, class_name, "host test parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, width,
                           height, nullptr, nullptr, parent_class.hInstance, nullptr);
}

} // namespace host_test

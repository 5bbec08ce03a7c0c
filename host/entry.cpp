#include "host/entry.h"

#include <cstring>

#include "host/config.h"
#include "host/defsaverproc.h"
#include "host/password.h"
#include "host/portable/command_line.h"
#include "host/saver_windows.h"
#include "host/support.h"
#include "host/timer.h"

// Set by RunHost for the length of a run. ScrMainOn refuses to start while it is set, since a
// second run would overwrite the globals below.
int host_running = 0;
int has_user_dialog = 0;
HostCallbacks host_callbacks = {};
HostActions host_actions = {};

namespace {

constexpr int kFailureCode = 2;
constexpr DWORD kPreviewerIdleTimeout = 2000;  // milliseconds
// How often a preview run looks whether its window is still there.
constexpr DWORD kPreviewCheckInterval = 200;  // milliseconds

// The module whose own about dialog DoAboutBox shows; the host's dialog comes from host_instance
// instead.
HINSTANCE run_instance = nullptr;

int RunMessageLoop()
{
    MSG msg;
    BOOL got;
    // GetMessageA returns -1 on failure, so testing for nonzero would loop on an unfilled message.
    // Zero means WM_QUIT, whose wParam is the exit code.
    while ((got = GetMessageA(&msg, nullptr, 0, 0)) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return got == 0 ? static_cast<int>(msg.wParam) : kFailureCode;
}

// Whether a preview and the window it lives in are both still there. When
// the program owning the parent is ended, the system clears away its windows
// and the preview with them, but the preview's own thread is not told: no
// WM_DESTROY comes. The parent belongs to another program, so asking for it
// asks the system, never this thread's own view of its windows.
bool PreviewStillThere(HWND preview, HWND parent) { return IsWindow(parent) && IsWindow(preview); }

// The preview run's message loop: the standard one, which also ends, with
// the saver's normal exit code, when the preview went without being
// destroyed here.
int RunPreviewLoop(HWND preview, HWND parent)
{
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return static_cast<int>(msg.wParam);
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (!PreviewStillThere(preview, parent))
            return kSaverEndCode;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kPreviewCheckInterval, QS_ALLINPUT);
    }
}

// A previewer message: always shown, with no owner and the previewer's name as caption.
void ShowPreviewerMessage(UINT id, const char* caption)
{
    const HostText<kHostMessageCapacity> message = LoadHostString<kHostMessageCapacity>(id);
    if (message.loaded)
        MessageBoxA(nullptr, message.text, caption, MB_OK);
}

// The previewer is a program of ours beside the saver. Started by its full
// path: the platform adds no ".exe" to an application name, and the path
// keeps the search from finding a program of that name anywhere else.
bool PreviewerPath(const char* lower_name, char* path, DWORD capacity)
{
    const DWORD length = GetModuleFileNameA(nullptr, path, capacity);
    // A path that does not fit is cut off and reported with a length equal to the capacity, so
    // that case counts as failure too.
    if (length == 0 || length >= capacity)
        return false;
    char* last_separator = std::strrchr(path, '\\');
    char* directory_end = last_separator ? last_separator + 1 : path;
    // sizeof ".exe" is 5 because it includes the terminator. A directory part of 10 characters and
    // a name of 6 need 21 bytes, so a capacity of 21 is just enough for the two copies below.
    const size_t needed = (directory_end - path) + std::strlen(lower_name) + sizeof ".exe";
    if (needed > capacity)
        return false;
    std::strcpy(directory_end, lower_name);
    std::strcat(directory_end, ".exe");
    return true;
}

// Starts the previewer and waits for it to be ready; false after the message
// saying what went wrong.
bool StartPreviewer(const char* lower_name, const char* caption)
{
    char path[MAX_PATH];
    char command_line[kHostStringCapacity];
    // Fits because FindPreviewer passes a name held in a buffer of the same capacity.
    std::strcpy(command_line, lower_name);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!PreviewerPath(lower_name, path, sizeof path) ||
        !CreateProcessA(path, command_line, nullptr, nullptr, FALSE,
                        CREATE_DEFAULT_ERROR_MODE | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &process)) {
        ShowPreviewerMessage(IDS_PREVIEWER_START_FAILED, caption);
        return false;
    }
    // The wait gives the previewer time to create the window FindPreviewer looks for next. Closing
    // the handles does not end the process, and it happens before the result is tested so that the
    // failure paths release them too.
    const DWORD idle = WaitForInputIdle(process.hProcess, kPreviewerIdleTimeout);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (idle == WAIT_TIMEOUT) {
        ShowPreviewerMessage(IDS_PREVIEWER_NOT_IDLE, caption);
        return false;
    }
    if (idle != 0) {
        ShowPreviewerMessage(IDS_PREVIEWER_IDLE_FAILED, caption);
        return false;
    }
    return true;
}

// Window handles carry 32 significant bits even in 64-bit programs, so a 32-bit number is enough
// to name one.
HWND HandleFromNumber(uint32_t number) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(number)); }

// A window a preview may be drawn in: one below a top-level window of this
// desktop. The desktop window itself would get a preview covering the whole
// screen that no input reaches, and a window of another desktop (or a
// message-only one) could show nothing here.
bool CanHoldPreview(HWND parent)
{
    HWND desktop = GetDesktopWindow();
    if (!IsWindow(parent) || parent == desktop)
        return false;
    // For a top-level window GA_ROOT gives the window itself, so such a parent is accepted as
    // well.
    HWND top = GetAncestor(parent, GA_ROOT);
    return top && GetAncestor(top, GA_PARENT) == desktop;
}

} // namespace

int ScrMain(HINSTANCE instance, WNDPROC saver_proc, DLGPROC page_proc, ScrStartupProc startup, int reserved)
{
    return ScrMainOn(nullptr, instance, saver_proc, page_proc, startup, reserved);
}

int ScrMainOn(const char* command_line, HINSTANCE instance, WNDPROC saver_proc, DLGPROC page_proc,
              ScrStartupProc startup, int)
{
    EnsureHostInitialised();
    if (host_running)
        return kFailureCode;
    has_user_dialog = FindResourceA(instance, MAKEINTRESOURCEA(IDD_USER_ABOUT), RT_DIALOG) != nullptr;
    host_callbacks = {saver_proc, page_proc, startup};
    if (startup)
        startup(instance);

    RegisterSaverClass(instance, saver_proc);  // a class left from an earlier run stays in use

    const HostActions actions = {CreatePreviewWindow, CreateSaverWindow, DoConfigDialog, DoAboutBox,
                                 DoChangePwDialog};
    return RunHost(instance, actions, command_line);
}

int RunHost(HINSTANCE instance, const HostActions& actions, const char* command_line)
{
    host_running = 1;
    host_actions = actions;
    run_instance = instance;
    ResetTimerThreadList();

    const int result = ParseCommandLine(command_line ? command_line : GetCommandLineA());

    host_running = 0;
    if (HostInitialised())
        CloseHost();
    EndTimerThreads();
    if (!TimerThreadHandles().empty() && !WaitForTimerThreads(kTimerThreadsTimeout)) {
        HostDebugLine("Not all threads have terminated!");
        HostErrorBox(nullptr, "Not all threads have terminated", "ThreadTimer error");
    }
    return result;
}

int ParseCommandLine(const char* command_line)
{
    const CommandLine parsed = ParseCommandLineText(command_line);
    switch (parsed.action) {
    case CommandAction::Invalid:
        return kFailureCode;
    case CommandAction::ConfigNoParent:
        return host_actions.configure(nullptr, 0);
    case CommandAction::Config:
        return host_actions.configure(GetForegroundWindow(), 0);
    case CommandAction::ChangePassword: {
        HWND given = HandleFromNumber(parsed.number);
        // A missing number or one that names no existing window falls back to the foreground
        // window, whereas a preview without a usable parent fails.
        const bool named = parsed.has_argument && parsed.has_number && IsWindow(given);
        return host_actions.change_password(named ? given : GetForegroundWindow());
    }
    case CommandAction::Preview: {
        // A previewer named by the option takes precedence. If none is obtained, even after an
        // error message, the window number is tried.
        HWND parent = FindPreviewer(parsed.option);
        if (!parent) {
            if (!parsed.has_argument || !parsed.has_number)
                return kFailureCode;
            parent = HandleFromNumber(parsed.number);
            if (!CanHoldPreview(parent))
                return kFailureCode;
        }
        return RunPreview(parent);
    }
    case CommandAction::FullScreen:
        return RunSaver();
    }
    return kFailureCode;
}

int RunSaver()
{
    if (!host_actions.create_saver())
        return kFailureCode;
    BOOL previous;
    // Announced only once the window exists and withdrawn after the loop, so Windows does not go
    // on believing that a saver is running. The previous value is not used.
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, &previous, 0);
    const int result = RunMessageLoop();
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, &previous, 0);
    return result;
}

int RunPreview(HWND parent)
{
    HWND preview = host_actions.create_preview(parent);
    if (!preview)
        return kFailureCode;
    return RunPreviewLoop(preview, parent);
}

HWND FindPreviewer(const char* option)
{
    const HostString name = LoadHostString(IDS_PREVIEWER_NAME);
    if (!name.loaded)
        return nullptr;
    char lower_name[kHostStringCapacity];
    std::strcpy(lower_name, name.text);
    LowerCaseAscii(lower_name);
    // Returns without a message, since an option that names no previewer is an ordinary case and
    // ParseCommandLine goes on to the window number.
    if (!NamesPreviewer(option, lower_name))
        return nullptr;

    // The lower-case name serves as window class and program name alike. The class lookup ignores
    // case, and an instance that is already running is reused.
    HWND previewer = FindWindowA(lower_name, nullptr);
    if (!previewer) {
        if (!StartPreviewer(lower_name, name.text))
            return nullptr;
        previewer = FindWindowA(lower_name, nullptr);
        if (previewer)
            SetForegroundWindow(previewer);
    }
    if (!previewer) {
        ShowPreviewerMessage(IDS_PREVIEWER_NOT_FOUND, name.text);
        return nullptr;
    }
    // The preview is drawn in the previewer's topmost child window, not in the previewer's own
    // window.
    HWND screen = GetWindow(previewer, GW_CHILD);
    if (!screen) {
        ShowPreviewerMessage(IDS_PREVIEWER_NO_CHILD, name.text);
        return nullptr;
    }
    return screen;
}

int DoAboutBox(HWND owner)
{
    if (has_user_dialog)
        return static_cast<int>(
            DialogBoxParamA(run_instance, MAKEINTRESOURCEA(IDD_USER_ABOUT), owner, AboutDlgProc, 0));
    return static_cast<int>(DialogBoxParamA(host_instance, MAKEINTRESOURCEA(IDD_ABOUT), owner, AboutDlgProc, 0));
}

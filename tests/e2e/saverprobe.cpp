// saverprobe: the Windows side of the end-to-end tests. It starts the real
// saver in processes of their own and checks what a person would see.
//
//   saverprobe run PROGRAM [ARGS...]
//       Runs PROGRAM ARGS at once and exits with its exit code. For a command
//       line that makes a saver window (/s, /p, as the host's own parser
//       reads it) it prints "pick: NAME", the mode that window picked (the
//       saver has no switch for its mode: the pick is the saver's own rule,
//       a function of the second its window was created in and the stored
//       choice of modes).
//   saverprobe line "COMMAND LINE"
//       Runs a command line exactly as written (as Windows runs a command
//       line from the registry), prints "exit code: N" (the whole code, which
//       a Unix exit status would cut to 8 bits) and exits with it. What it
//       starts may outlive it.
//   saverprobe preview SAVER FORM
//       Opens a window, starts SAVER with "/p" and the window's handle written
//       as FORM says (decimal, colon, hex), checks that the preview fills the
//       window and keeps running, closes the window and expects the saver to
//       end with exit code 2.
//   saverprobe vantage SAVER
//       Starts SAVER with "/p vantage", which starts the companion previewer;
//       checks the preview inside the previewer's screen runs, closes the
//       previewer and expects the saver to end with exit code 2.
//   saverprobe modes
//       Prints the catalogue's mode names, one a line.
//   saverprobe orphan SAVER HOW INTO
//       Starts a helper process (this program as "saverprobe host") with a
//       plain window and a child, starts SAVER with "/p" into the child (INTO
//       child) or the window itself (INTO frame), checks the preview runs,
//       then makes the helper go without destroying its windows (HOW
//       terminate: ended as taskkill /f ends it; HOW exit: it exits by
//       itself) and expects the saver to end with exit code 2.
//   saverprobe vantage-killed SAVER
//       As "vantage", but the previewer is ended as taskkill /f ends it.
//   saverprobe host
//       The helper of "orphan": a window of class "SaverProbeOrphanHost" with
//       a child; on WM_CLOSE it exits at once, leaving its windows to the
//       system.
//   saverprobe windows
//       Lists the top-level windows and their children (for looking around).
//
// Every check prints one line, "ok: ..." or "FAILED: ...", and the exit code
// is 0 only when all passed.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "host/portable/command_line.h"
#include "driver/mode_choice.h"
#include "saver/stored_choice.h"

namespace {

constexpr DWORD kPatience = 20000;  // ms: how long anything may take before it counts as not happening
constexpr DWORD kRunningFor = 1500;  // ms a preview must keep running
constexpr int kPreviewHostWidth = 320;
constexpr int kPreviewHostHeight = 240;

int failures = 0;

void Check(bool ok, const char* format, ...)
{
    char text[400];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", text);
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

struct SaverWindowSearch {
    DWORD process;
    HWND found;
};

// One window, top-level or a descendant (EnumChildWindows visits them all).
BOOL CALLBACK MatchSaverChild(HWND window, LPARAM lparam)
{
    SaverWindowSearch* search = reinterpret_cast<SaverWindowSearch*>(lparam);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    if (process == search->process && std::strcmp(name, "KoScreenSaverClass") == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK MatchSaverWindow(HWND window, LPARAM lparam)
{
    if (MatchSaverChild(window, lparam))
        EnumChildWindows(window, MatchSaverChild, lparam);
    return reinterpret_cast<SaverWindowSearch*>(lparam)->found == nullptr;
}

// The saver window of a process, full screen or inside another program's
// window, or null.
HWND SaverWindowOf(DWORD process)
{
    SaverWindowSearch search = {process, nullptr};
    EnumWindows(MatchSaverWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Whether a saver command line ends in a saver window, which picks a mode
// at its creation: the full-screen run and the preview.
bool PicksAMode(const std::string& command_line)
{
    const CommandAction action = ParseCommandLineText(command_line.c_str()).action;
    return action == CommandAction::FullScreen || action == CommandAction::Preview;
}

// Watches for the saver's window and prints the mode it picked: the pick is
// a function of the stored choice and of the second in which the window was
// created, which lies between the last look that did not find the window and
// the first that did. When a second began in between, both candidates are
// named.
void ReportPick(HANDLE process, DWORD process_id)
{
    const ModeSet allowed = LoadStoredChoice().allowed;
    std::time_t before = std::time(nullptr);
    for (;;) {
        if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0)
            return;
        const bool found = SaverWindowOf(process_id) != nullptr;
        const std::time_t now = std::time(nullptr);
        if (found) {
            const int first = pick_row_for_second(static_cast<int32_t>(before), allowed);
            const int last = pick_row_for_second(static_cast<int32_t>(now), allowed);
            if (first == last)
                std::printf("pick: %s\n", mode_catalogue[first].name);
            else
                std::printf("pick: %s or %s (the window came as a second began)\n", mode_catalogue[first].name,
                            mode_catalogue[last].name);
            std::fflush(stdout);
            return;
        }
        before = now;
        Sleep(5);
    }
}

// Starts a program; its process handle, or null.
HANDLE Start(const std::string& command_line, DWORD* process_id = nullptr)
{
    std::vector<char> line(command_line.begin(), command_line.end());
    line.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return nullptr;
    CloseHandle(process.hThread);
    if (process_id)
        *process_id = process.dwProcessId;
    return process.hProcess;
}

std::string Quoted(const char* path) { return std::string("\"") + path + "\""; }

// Serves this thread's messages until the condition holds or time runs out.
template <typename Condition>
bool PumpUntil(Condition condition, DWORD timeout)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeout)
            return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(20);
    }
    return true;
}

// The process's exit code once it ended (serving messages meanwhile), or -1
// when it did not end; then it is ended, so that no saver is left behind.
long ExitCodeOf(HANDLE process)
{
    if (!PumpUntil([&] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, kPatience)) {
        TerminateProcess(process, 1);
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return static_cast<long>(code);
}

// How many sampled pixels of the window's area on the screen are not black.
int LitPixels(HWND window)
{
    RECT r;
    if (!GetWindowRect(window, &r))
        return 0;
    HDC screen = GetDC(nullptr);
    int lit = 0;
    for (int y = r.top; y < r.bottom; y += 2)
        for (int x = r.left; x < r.right; x += 2) {
            const COLORREF c = GetPixel(screen, x, y);
            if (c != CLR_INVALID && (c & 0xFFFFFF) != 0)
                ++lit;
        }
    ReleaseDC(nullptr, screen);
    return lit;
}

HWND FindPreviewIn(HWND parent) { return FindWindowExA(parent, nullptr, "KoScreenSaverClass", "SaverPreview"); }

// Waits for a preview in parent and checks it fills it and keeps running;
// the preview or null. Whether its drawing shows is only noted: this Wine
// does not show what a process draws into a child of another process's
// window (its device context there has no drawable), so the pixels are
// checked by the in-process Windows tests instead.
HWND CheckPreviewRuns(HWND parent, HANDLE saver, const char* where)
{
    HWND preview = nullptr;
    const bool appeared = PumpUntil([&] { return (preview = FindPreviewIn(parent)) != nullptr; }, kPatience);
    Check(appeared, "a SaverPreview window appears inside %s", where);
    if (!appeared)
        return nullptr;
    // At the parent's client origin, as large as the parent's outer rectangle.
    RECT outer, inner;
    GetWindowRect(parent, &outer);
    GetWindowRect(preview, &inner);
    POINT origin = {0, 0};
    ClientToScreen(parent, &origin);
    Check(inner.left == origin.x && inner.top == origin.y && inner.right - inner.left == outer.right - outer.left &&
              inner.bottom - inner.top == outer.bottom - outer.top,
          "the preview fills %s: %ldx%ld at (%ld,%ld), parent %ldx%ld with its client area at (%ld,%ld)", where,
          inner.right - inner.left, inner.bottom - inner.top, inner.left, inner.top, outer.right - outer.left,
          outer.bottom - outer.top, origin.x, origin.y);
    PumpUntil([] { return false; }, kRunningFor);
    Check(WaitForSingleObject(saver, 0) == WAIT_TIMEOUT && IsWindow(preview),
          "the saver keeps running its preview in %s", where);
    std::printf("note: %d sampled pixels of the preview are lit on the screen\n", LitPixels(preview));
    return preview;
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(window, message, wparam, lparam);
}

int PreviewIntoWindow(const char* saver, const char* form)
{
    WNDCLASSA host_class = {};
    host_class.lpfnWndProc = HostProc;
    host_class.hInstance = GetModuleHandleA(nullptr);
    host_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    host_class.lpszClassName = "SaverProbeHost";
    RegisterClassA(&host_class);
    HWND frame = CreateWindowExA(0, "SaverProbeHost", "saverprobe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                 kPreviewHostWidth + 40, kPreviewHostHeight + 60, nullptr, nullptr,
                                 host_class.hInstance, nullptr);
    // The window the preview goes into: a child, as in the display settings dialog.
    HWND target = CreateWindowExA(0, "SaverProbeHost", nullptr, WS_CHILD | WS_VISIBLE, 10, 10, kPreviewHostWidth,
                                  kPreviewHostHeight, frame, nullptr, host_class.hInstance, nullptr);
    const unsigned long handle = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(target));
    char argument[64];
    if (std::strcmp(form, "colon") == 0)
        std::snprintf(argument, sizeof argument, "/p:%lu", handle);
    else if (std::strcmp(form, "hex") == 0)
        std::snprintf(argument, sizeof argument, "/p0x%lX", handle);
    else
        std::snprintf(argument, sizeof argument, "/p %lu", handle);

    HANDLE process = Start(Quoted(saver) + " " + argument);
    Check(process != nullptr, "the saver starts with %s", argument);
    if (!process)
        return 1;
    CheckPreviewRuns(target, process, "the given window");
    DestroyWindow(frame);
    const long code = ExitCodeOf(process);
    Check(code == 2, "closing the window ends the saver with exit code 2 (got %ld)", code);
    CloseHandle(process);
    return failures ? 1 : 0;
}

// Starts SAVER with "/p vantage" and checks that it starts the previewer and
// that the preview runs inside the previewer's screen. Returns the saver's
// process (null when it did not start) and the previewer's window (null when
// none came).
HANDLE StartVantagePreview(const char* saver, HWND* previewer)
{
    *previewer = nullptr;
    Check(FindWindowA("vantage", nullptr) == nullptr, "no previewer runs before the test");
    HANDLE process = Start(Quoted(saver) + " /p vantage");
    Check(process != nullptr, "the saver starts with /p vantage");
    if (!process)
        return nullptr;
    HWND found = nullptr;
    const bool started = PumpUntil([&] { return (found = FindWindowA("vantage", nullptr)) != nullptr; }, kPatience);
    Check(started, "the saver starts the previewer, a window of class \"vantage\"");
    if (!started)
        return process;
    HWND screen = nullptr;
    Check(PumpUntil([&] { return (screen = GetWindow(found, GW_CHILD)) != nullptr; }, kPatience),
          "the previewer has its screen child");
    if (screen)
        CheckPreviewRuns(screen, process, "the previewer's screen");
    *previewer = found;
    return process;
}

int PreviewIntoVantage(const char* saver)
{
    HWND previewer = nullptr;
    HANDLE process = StartVantagePreview(saver, &previewer);
    if (!process)
        return 1;
    if (previewer)
        PostMessageA(previewer, WM_CLOSE, 0, 0);
    const long code = ExitCodeOf(process);
    Check(code == 2, "closing the previewer ends the saver with exit code 2 (got %ld)", code);
    CloseHandle(process);
    Check(PumpUntil([] { return FindWindowA("vantage", nullptr) == nullptr; }, kPatience), "the previewer is gone");
    return failures ? 1 : 0;
}

constexpr char kOrphanHostClass[] = "SaverProbeOrphanHost";

LRESULT CALLBACK OrphanHostProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_CLOSE)
        ExitProcess(0);  // the windows are left for the system to clear away
    return DefWindowProcA(window, message, wparam, lparam);
}

int OrphanHost()
{
    WNDCLASSA host_class = {};
    host_class.lpfnWndProc = OrphanHostProc;
    host_class.hInstance = GetModuleHandleA(nullptr);
    host_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    host_class.lpszClassName = kOrphanHostClass;
    RegisterClassA(&host_class);
    HWND frame = CreateWindowExA(0, kOrphanHostClass, "saverprobe host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60,
                                 kPreviewHostWidth + 40, kPreviewHostHeight + 60, nullptr, nullptr,
                                 host_class.hInstance, nullptr);
    CreateWindowExA(0, "STATIC", nullptr, WS_CHILD | WS_VISIBLE, 10, 10, kPreviewHostWidth, kPreviewHostHeight, frame,
                    nullptr, host_class.hInstance, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}

// How a program whose window holds a preview goes without destroying it.
enum class Going { Terminated, Exits };

// Ends the saver's host as the test asks, then waits for the saver's exit.
void ExpectSaverEndsWithHost(HANDLE saver, HANDLE host, HWND frame, Going how, const char* where)
{
    const DWORD gone_at = GetTickCount();
    if (how == Going::Terminated)
        Check(TerminateProcess(host, 1) != 0, "%s is ended", where);
    else
        PostMessageA(frame, WM_CLOSE, 0, 0);
    Check(PumpUntil([&] { return WaitForSingleObject(host, 0) == WAIT_OBJECT_0; }, kPatience), "%s is gone", where);
    const long code = ExitCodeOf(saver);
    Check(code == 2, "the preview ends with exit code 2 when %s goes without destroying its window (got %ld)", where,
          code);
    std::printf("note: the saver ended %lu ms after %s went\n", static_cast<unsigned long>(GetTickCount() - gone_at),
                where);
}

int PreviewIntoOrphan(const char* saver, const char* how_name, const char* into)
{
    const bool terminate = std::strcmp(how_name, "terminate") == 0;
    const bool into_frame = std::strcmp(into, "frame") == 0;
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    HANDLE host = Start(Quoted(self) + " host");
    Check(host != nullptr, "the helper process starts");
    if (!host)
        return 1;
    HWND frame = nullptr;
    Check(PumpUntil([&] { return (frame = FindWindowA(kOrphanHostClass, nullptr)) != nullptr &&
                                 GetWindow(frame, GW_CHILD) != nullptr; },
                    kPatience),
          "the helper's window and its child appear");
    HWND target = frame ? (into_frame ? frame : GetWindow(frame, GW_CHILD)) : nullptr;
    if (!target) {
        TerminateProcess(host, 1);
        CloseHandle(host);
        return 1;
    }
    char argument[64];
    std::snprintf(argument, sizeof argument, "/p %lu", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(target)));
    HANDLE process = Start(Quoted(saver) + " " + argument);
    Check(process != nullptr, "the saver starts with %s", argument);
    if (process) {
        CheckPreviewRuns(target, process, into_frame ? "the helper's window" : "the helper's child window");
        ExpectSaverEndsWithHost(process, host, frame, terminate ? Going::Terminated : Going::Exits, "the helper");
        CloseHandle(process);
    }
    TerminateProcess(host, 1);
    CloseHandle(host);
    return failures ? 1 : 0;
}

int PreviewIntoKilledVantage(const char* saver)
{
    HWND previewer = nullptr;
    HANDLE process = StartVantagePreview(saver, &previewer);
    if (!process)
        return 1;
    HANDLE vantage = nullptr;
    if (previewer) {
        DWORD vantage_id = 0;
        GetWindowThreadProcessId(previewer, &vantage_id);
        vantage = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, vantage_id);
    }
    Check(vantage != nullptr, "the previewer's process can be opened");
    if (vantage) {
        ExpectSaverEndsWithHost(process, vantage, previewer, Going::Terminated, "the previewer");
        CloseHandle(vantage);
    } else {
        TerminateProcess(process, 1);
    }
    CloseHandle(process);
    return failures ? 1 : 0;
}

int Run(int argc, char** argv)
{
    std::string command_line = Quoted(argv[0]);
    for (int i = 1; i < argc; ++i)
        command_line += std::string(" ") + argv[i];
    // The saver goes with this program when this program is ended.
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job)
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    DWORD process_id = 0;
    HANDLE process = Start(command_line, &process_id);
    if (process && job)
        AssignProcessToJobObject(job, process);
    if (!process) {
        std::printf("cannot start %s\n", command_line.c_str());
        return 125;
    }
    if (PicksAMode(command_line))
        ReportPick(process, process_id);
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return static_cast<int>(code);
}

int RunLine(const char* command_line)
{
    HANDLE process = Start(command_line);
    if (!process) {
        std::printf("cannot start %s\n", command_line);
        return 125;
    }
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    std::printf("exit code: %lu\n", static_cast<unsigned long>(code));
    return static_cast<int>(code);
}

void ListChildren(HWND parent, int depth)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[80] = "", title[80] = "";
        GetClassNameA(child, name, sizeof name);
        GetWindowTextA(child, title, sizeof title);
        RECT r;
        GetWindowRect(child, &r);
        std::printf("%*s%p %s \"%s\" %ldx%ld at (%ld,%ld)\n", depth * 2, "", static_cast<void*>(child), name, title,
                    r.right - r.left, r.bottom - r.top, r.left, r.top);
        ListChildren(child, depth + 1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "run") == 0)
        return Run(argc - 2, argv + 2);
    if (argc == 3 && std::strcmp(argv[1], "line") == 0)
        return RunLine(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "preview") == 0)
        return PreviewIntoWindow(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "vantage") == 0)
        return PreviewIntoVantage(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "modes") == 0) {
        for (const ModeEntry& entry : mode_catalogue)
            std::printf("%s\n", entry.name);
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "orphan") == 0)
        return PreviewIntoOrphan(argv[2], argv[3], argv[4]);
    if (argc == 3 && std::strcmp(argv[1], "vantage-killed") == 0)
        return PreviewIntoKilledVantage(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "host") == 0)
        return OrphanHost();
    if (argc == 2 && std::strcmp(argv[1], "windows") == 0) {
        ListChildren(GetDesktopWindow(), 0);
        return 0;
    }
    std::fprintf(stderr, "usage: saverprobe run PROGRAM [ARGS...] | line COMMAND_LINE | "
                         "preview SAVER decimal|colon|hex | "
                         "vantage SAVER | modes | orphan SAVER terminate|exit child|frame | "
                         "vantage-killed SAVER | host | windows\n");
    return 2;
}

// Vantage, the companion previewer: a small window with a screen in it, in
// which a saver draws its preview. A saver started with "/p vantage" finds
// this window by its class, "vantage", and previews into its first child.
// Started with a saver's path, Vantage starts that saver's preview itself.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr char kFrameClass[] = "vantage";  // what savers look for
constexpr char kScreenClass[] = "VantageScreen";
constexpr char kTitle[] = "Vantage";
constexpr int kScreenWidth = 320;   // the preview's size
constexpr int kScreenHeight = 240;
constexpr int kBezel = 16;  // grey frame around the screen
constexpr int kIcon = 199;   // the saver's icon, which Vantage carries too

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CREATE:
        // The screen: the first child, which the saver's preview fills.
        CreateWindowExA(0, kScreenClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, kBezel,
                        kBezel, kScreenWidth, kScreenHeight, window, nullptr,
                        reinterpret_cast<CREATESTRUCTA*>(lparam)->hInstance, nullptr);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}

// Starts "saver /p <screen>" when Vantage was given a saver to show.
void StartSaver(const char* saver, HWND screen)
{
    char command_line[MAX_PATH + 40];
    std::snprintf(command_line, sizeof command_line, "\"%s\" /p %lu", saver,
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(screen)));
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (CreateProcessA(nullptr, command_line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        MessageBoxA(nullptr, "The saver could not be started.", kTitle, MB_OK | MB_ICONWARNING);
    }
}

// The command line after the program name, without surrounding quotes.
void SaverArgument(const char* line, char* saver, size_t capacity)
{
    const char* p = line;
    if (*p == '"') {
        p = std::strchr(p + 1, '"');
        p = p ? p + 1 : line + std::strlen(line);
    } else {
        while (*p && *p != ' ')
            ++p;
    }
    while (*p == ' ')
        ++p;
    const char* end = p + std::strlen(p);
    if (*p == '"') {
        ++p;
        const char* close = std::strchr(p, '"');
        if (close)
            end = close;
    }
    const size_t length = static_cast<size_t>(end - p) < capacity - 1 ? static_cast<size_t>(end - p) : capacity - 1;
    std::memcpy(saver, p, length);
    saver[length] = '\0';
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    WNDCLASSA frame = {};
    frame.lpfnWndProc = FrameProc;
    frame.hInstance = instance;
    frame.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    frame.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kIcon));
    frame.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    frame.lpszClassName = kFrameClass;
    WNDCLASSA screen = {};
    screen.lpfnWndProc = DefWindowProcA;
    screen.hInstance = instance;
    screen.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    screen.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    screen.lpszClassName = kScreenClass;
    if (!RegisterClassA(&frame) || !RegisterClassA(&screen))
        return 1;

    RECT outer = {0, 0, kScreenWidth + 2 * kBezel, kScreenHeight + 2 * kBezel};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    AdjustWindowRectEx(&outer, style, FALSE, 0);
    HWND window = CreateWindowExA(0, kFrameClass, kTitle, style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance,
                                  nullptr);
    if (!window)
        return 1;
    ShowWindow(window, show);
    UpdateWindow(window);

    char saver[MAX_PATH];
    SaverArgument(GetCommandLineA(), saver, sizeof saver);
    if (saver[0])
        StartSaver(saver, GetWindow(window, GW_CHILD));

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}

// The shipped application on the real host: SaverProc and the mode driver,
// full screen and in a preview. It draws the mode its start second picks,
// closes with exit code 2 and releases the mode when the window goes.

#include "host_test.h"

#include <cstdio>
#include <ctime>

#include "saver/stored_choice.h"
#include "driver/velm.h"

using host_test::kDesktopKey;
using host_test::RegisterSaverClass;
using host_test::RegistryValue;

LRESULT CALLBACK SaverProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

namespace {

constexpr DWORD kPatience = 20000;  // ms

// How many pixels of the window's client area are not black: every pixel,
// as some modes draw only a line or a few dots.
int LitPixels(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    if (client.right <= 0 || client.bottom <= 0)
        return 0;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = GetDC(window);
    HDC copy = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    int lit = 0;
    if (copy && bitmap && bits) {
        HGDIOBJ previous = SelectObject(copy, bitmap);
        BitBlt(copy, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
        GdiFlush();
        const uint32_t* pixel = static_cast<const uint32_t*>(bits);
        for (long i = 0; i < static_cast<long>(client.right) * client.bottom; ++i)
            lit += (pixel[i] & 0xFFFFFF) != 0;
        SelectObject(copy, previous);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (copy)
        DeleteDC(copy);
    ReleaseDC(window, dc);
    return lit;
}

// Whether `row` is the pick, with the stored choice, of a second from `first`
// to `last`.
bool PickedInSeconds(int row, std::time_t first, std::time_t last)
{
    const ModeSet allowed = LoadStoredChoice().allowed;
    for (std::time_t second = first; second <= last; ++second)
        if (pick_row_for_second(static_cast<int32_t>(second), allowed) == row)
            return true;
    return false;
}

// From a thread of its own: waits for the saver window, then for it to draw,
// then asks it to close.
struct Watcher {
    std::atomic<int> lit{0};
    std::thread thread;
    Watcher(HWND parent, const char* title)
    {
        thread = std::thread([this, parent, title] {
            HWND saver = nullptr;
            const DWORD start = GetTickCount();
            while (GetTickCount() - start < kPatience) {
                if (!saver)
                    saver = FindWindowExA(parent, nullptr, kSaverClassName, title);
                else if ((lit = LitPixels(saver)) > 0)
                    break;
                Sleep(50);
            }
            if (saver)
                PostMessageA(saver, WM_CLOSE, 0, 0);
        });
    }
    ~Watcher() { thread.join(); }
};

HWND CreateParent()
{
    WNDCLASSA parent_class = {};
    parent_class.lpfnWndProc = DefWindowProcA;
    parent_class.hInstance = GetModuleHandleA(nullptr);
    parent_class.lpszClassName = "ShippedSaverParent";
    RegisterClassA(&parent_class);
    return CreateWindowExA(0, "ShippedSaverParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 360, 300,
                           nullptr, nullptr, parent_class.hInstance, nullptr);
}

TEST(ShippedSaver, DrawsFullScreenAndClosesWithTwo)
{
    RegistryValue use_password(HKEY_CURRENT_USER, kDesktopKey, "ScreenSaveUsePassword");
    use_password.Delete();
    const std::time_t before = std::time(nullptr);
    int result;
    int lit;
    {
        Watcher watcher(nullptr, "SaverWindow");
        result = ScrMainOn("kosaver.scr /s", GetModuleHandleA(nullptr), SaverProc, nullptr, nullptr, 0);
        lit = watcher.lit;
    }
    const int row = chosen_mode_index();
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(PickedInSeconds(row, before, std::time(nullptr))) << "mode " << mode_catalogue[row].name;
    EXPECT_GT(lit, 0) << "mode " << mode_catalogue[row].name;
    EXPECT_EQ(current_mode_entry(), nullptr) << "the mode was released with the window";
}

TEST(ShippedSaver, APreviewDrawsInsideItsWindow)
{
    HWND parent = CreateParent();
    ASSERT_NE(parent, nullptr);
    char line[64];
    std::snprintf(line, sizeof line, "kosaver.scr /p %lu",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent)));
    int result;
    int lit;
    {
        Watcher watcher(parent, "SaverPreview");
        result = ScrMainOn(line, GetModuleHandleA(nullptr), SaverProc, nullptr, nullptr, 0);
        lit = watcher.lit;
    }
    const int row = chosen_mode_index();
    EXPECT_EQ(result, 2);
    EXPECT_GT(lit, 0) << "mode " << mode_catalogue[row].name;
    EXPECT_EQ(current_mode_entry(), nullptr);
    DestroyWindow(parent);
}

// A memory device context holding a white bitmap, for the erase to paint on.
struct WhiteCanvas {
    HDC dc;
    HBITMAP bitmap, previous;
    WhiteCanvas(HDC like, int width, int height)
    {
        dc = CreateCompatibleDC(like);
        bitmap = CreateCompatibleBitmap(like, width, height);
        previous = static_cast<HBITMAP>(SelectObject(dc, bitmap));
        RECT all = {0, 0, width, height};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~WhiteCanvas()
    {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// The saver class with the shipped procedure, as ScrMain registers it.
void RegisterShippedClass() { RegisterSaverClass(SaverProc); }

TEST(ShippedSaver, EraseFillsTheGivenDeviceContextBlack)
{
    RegisterShippedClass();
    HWND parent = CreateParent();
    ASSERT_NE(parent, nullptr);
    HWND preview = CreatePreviewWindow(parent);
    ASSERT_NE(preview, nullptr);
    RECT client;
    GetClientRect(preview, &client);
    HDC window_dc = GetDC(preview);
    {
        WhiteCanvas canvas(window_dc, client.right, client.bottom);
        SendMessageA(preview, WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc), 0);
        const POINT samples[] = {{0, 0}, {client.right - 1, 0}, {client.right / 2, client.bottom / 2},
                                 {0, client.bottom - 1}, {client.right - 1, client.bottom - 1}};
        for (const POINT& p : samples)
            EXPECT_EQ(GetPixel(canvas.dc, p.x, p.y) & 0xFFFFFF, 0u) << "at " << p.x << "," << p.y;
    }
    ReleaseDC(preview, window_dc);
    DestroyWindow(preview);
    DestroyWindow(parent);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message != WM_QUIT)
            DispatchMessageA(&msg);
}

TEST(ShippedSaver, MessagesItDoesNotAnswerReachTheHost)
{
    RegisterShippedClass();
    HWND parent = CreateParent();
    ASSERT_NE(parent, nullptr);
    HWND preview = CreatePreviewWindow(parent);
    ASSERT_NE(preview, nullptr);
    // Each of these only the host answers, each in a way of its own.
    EXPECT_EQ(SendMessageA(preview, SCRM_SETTINGSCHANGED, 0, 0), 1) << "the host answers settings changes with 1";
    SendMessageA(preview, SCRM_DIALOGACTIVE, 1, 0);
    EXPECT_EQ(saver_state.dialog_active, 1) << "the host took the dialog flag";
    SendMessageA(preview, SCRM_DIALOGACTIVE, 0, 0);
    EXPECT_EQ(saver_state.dialog_active, 0);
    EXPECT_EQ(SendMessageA(preview, WM_SETCURSOR, reinterpret_cast<WPARAM>(preview), MAKELPARAM(HTCLIENT, 0)), 0);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW)) << "the host sets the arrow over a preview";
    // A close reaches the host, which destroys a preview at once.
    SendMessageA(preview, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(preview));
    MSG msg;
    bool quit = false;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            quit = true;
        else
            DispatchMessageA(&msg);
    }
    EXPECT_TRUE(quit) << "the host posts the quit message when the window goes";
    DestroyWindow(parent);
}

// Serves this thread's messages for a while, keeping the run going: a
// stray close request or quit is dropped.
void ServeFor(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message != WM_QUIT && msg.message != WM_CLOSE)
                DispatchMessageA(&msg);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

TEST(ShippedSaver, AnswersWhatTheOtherMonitorsShowFromTheStoredValue)
{
    RegisterShippedClass();
    RegistryValue monitors(HKEY_CURRENT_USER, "Software\\Kosaver", "Monitors");
    struct Case {
        const char* what;
        DWORD type;
        DWORD value;  // for REG_SZ, the digit
        LRESULT answer;
    } cases[] = {
        {"missing", REG_NONE, 0, 0},           {"0, black", REG_DWORD, 0, 0},
        {"1, a mode of their own", REG_DWORD, 1, 1}, {"2, the same mode", REG_DWORD, 2, 1},
        {"3, no choice", REG_DWORD, 3, 0},      {"\"1\" as text", REG_SZ, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.type == REG_NONE)
            monitors.Delete();
        else if (c.type == REG_DWORD)
            monitors.SetDword(c.value);
        else
            monitors.SetString(std::to_string(c.value).c_str());
        HWND window = CreateSaverWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(SendMessageA(window, SCRM_OTHERMONITORS, 0, 0), c.answer);
        DestroyWindow(window);
        ServeFor(10);
    }
}

TEST(ShippedSaver, AWindowOverAnotherMonitorRunsAModeOfItsOwnOrTheLeaders)
{
    RegisterShippedClass();
    RegistryValue use_password(HKEY_CURRENT_USER, kDesktopKey, "ScreenSaveUsePassword");
    use_password.Delete();
    RegistryValue modes(HKEY_CURRENT_USER, "Software\\Kosaver", "Modes");
    RegistryValue monitors(HKEY_CURRENT_USER, "Software\\Kosaver", "Monitors");
    modes.SetString("qix,lissie");
    const RECT other_area = {20, 20, 340, 260};
    struct Case {
        const char* what;
        DWORD monitors;
        bool same_row;
    } cases[] = {{"a mode of their own", 1, false}, {"the same mode", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        monitors.SetDword(c.monitors);
        HWND saver = CreateSaverWindow();
        ASSERT_NE(saver, nullptr);
        const int leader_row = chosen_mode_index();
        HWND other = CreateMonitorSaverWindow(saver, other_area);
        ASSERT_NE(other, nullptr);
        const int other_row = chosen_mode_index();
        EXPECT_EQ(other_row == leader_row, c.same_row)
            << mode_catalogue[leader_row].name << " and " << mode_catalogue[other_row].name;
        // Both draw. On the same mode the modes' state arrays have room for
        // the monitors the platform counts, one here, so only the full-screen
        // window can draw (the two-monitor end-to-end runs show both).
        const DWORD start = GetTickCount();
        while ((LitPixels(saver) == 0 || (!c.same_row && LitPixels(other) == 0)) && GetTickCount() - start < kPatience)
            ServeFor(50);
        EXPECT_GT(LitPixels(saver), 0) << "the full-screen window draws";
        if (!c.same_row) {
            EXPECT_GT(LitPixels(other), 0) << "the window over the other monitor draws";
        }
        DestroyWindow(saver);
        EXPECT_FALSE(IsWindow(other));
        EXPECT_EQ(current_mode_entry(), nullptr) << "the modes were released with their windows";
        ServeFor(10);
    }
}

} // namespace

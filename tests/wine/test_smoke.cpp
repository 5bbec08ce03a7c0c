// The Windows test lane itself: the program runs under the platform, with a
// display to create windows on.
#include <gtest/gtest.h>
#include <windows.h>

TEST(WineLane, CreatesAWindowOnTheDisplay)
{
    HWND window = CreateWindowExA(0, "STATIC", "probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr) << "CreateWindowEx failed: " << GetLastError();
    EXPECT_TRUE(DestroyWindow(window));
}

// DefSaverProc on real windows: which messages make a full-screen saver ask
// to close, which a preview ignores, the close path, the cursor, the system
// commands, the settings notification and the quit at destruction.

#include "host_test.h"

#include <cstring>

using namespace host_test;

namespace {

// Windows keeps the pointer on the screen, so the screen must have room for the moves that are to
// close the saver. From here they reach x from 399 to 1001 and y from 199 to 601.
constexpr POINT kStartPoint = {600, 400};

// A full-screen saver window of the test application, settled, with the
// pointer at kStartPoint when it was created.
class FullScreenSaver : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetApp();
        RegisterTestSaverClass();
        // The pointer is placed before the window is created, because creation takes its position
        // as the reference for later movement.
        SetCursorPos(kStartPoint.x, kStartPoint.y);
        window_ = CreateSaverWindow();
        ASSERT_NE(window_, nullptr);
        // Closes caused by early activation changes are dropped here. Dispatched, they could
        // destroy the window before the test begins; left queued, they would pass for the answer
        // to the test's own input.
        SettleWithoutClosing(window_, 100);
        ASSERT_TRUE(IsWindow(window_));
    }
    void TearDown() override
    {
        if (IsWindow(window_))
            DestroyWindow(window_);
        // Destroying the window posts a WM_QUIT to this thread. It is consumed here so that the
        // next test's PumpFor does not report it as its own.
        PumpFor(20);
    }
    HWND window_ = nullptr;
};

// A preview window of the test application inside a parent window.
class PreviewSaver : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetApp();
        RegisterTestSaverClass();
        parent_ = CreateHostWindow(200, 150);
        ASSERT_NE(parent_, nullptr);
        window_ = CreatePreviewWindow(parent_);
        ASSERT_NE(window_, nullptr);
        PumpFor(50);
    }
    void TearDown() override
    {
        // The parent takes the preview with it, and it is still there when a test has destroyed
        // the preview alone.
        if (IsWindow(parent_))
            DestroyWindow(parent_);
        PumpFor(20);
    }
    HWND parent_ = nullptr;
    HWND window_ = nullptr;
};

struct InputCase {
    const char* what;
    UINT message;
    WPARAM wparam;
    bool closes;  // a full-screen saver asks to close (with no dialog up)
};

// Both the full-screen and the preview tests run through this table. The activation messages come
// in pairs that differ in wparam, so a handler that looked at the message number alone would fail
// one of each pair. The rows for Shift, Control, Scroll Lock and the right button hold only while
// active configuration is off; ActiveConfiguration covers the other case.
const InputCase kInputs[] = {
    {"a letter key", WM_KEYDOWN, 'A', true},
    {"the space bar", WM_KEYDOWN, VK_SPACE, true},
    {"Escape", WM_KEYDOWN, VK_ESCAPE, true},
    {"Shift, with active configuration off", WM_KEYDOWN, VK_SHIFT, true},
    {"Control, with active configuration off", WM_KEYDOWN, VK_CONTROL, true},
    {"Scroll Lock, with active configuration off", WM_KEYDOWN, VK_SCROLL, true},
    {"a key going up", WM_KEYUP, 'A', false},
    {"the left button", WM_LBUTTONDOWN, MK_LBUTTON, true},
    {"the middle button", WM_MBUTTONDOWN, MK_MBUTTON, true},
    {"the right button, with active configuration off", WM_RBUTTONDOWN, MK_RBUTTON, true},
    {"deactivation", WM_ACTIVATE, WA_INACTIVE, true},
    {"activation", WM_ACTIVATE, WA_ACTIVE, false},
    {"activation by a click", WM_ACTIVATE, WA_CLICKACTIVE, false},
    {"another application activated", WM_ACTIVATEAPP, FALSE, true},
    {"this application activated", WM_ACTIVATEAPP, TRUE, false},
    {"the caption drawn inactive", WM_NCACTIVATE, FALSE, true},
    {"the caption drawn active", WM_NCACTIVATE, TRUE, false},
};

TEST_F(FullScreenSaver, InputAsksToCloseUnlessADialogIsUp)
{
    for (const InputCase& c : kInputs) {
        SCOPED_TRACE(c.what);
        // A close left over from the previous row would be counted for this one.
        TakePostedClose(window_);
        SendMessageA(window_, c.message, c.wparam, 0);
        // The input was sent, so its handler has finished and any close it posted is already in
        // the queue.
        EXPECT_EQ(TakePostedClose(window_), c.closes);
        EXPECT_TRUE(IsWindow(window_)) << "input only asks; WM_CLOSE decides";

        // The same input is repeated with the dialog flag up, so the flag is the only difference
        // between the two results. It is lowered again for the next row.
        SendMessageA(window_, SCRM_DIALOGACTIVE, 1, 0);
        SendMessageA(window_, c.message, c.wparam, 0);
        EXPECT_FALSE(TakePostedClose(window_)) << "ignored while a dialog is up";
        SendMessageA(window_, SCRM_DIALOGACTIVE, 0, 0);
    }
}

TEST_F(PreviewSaver, IgnoresEveryInput)
{
    for (const InputCase& c : kInputs) {
        SCOPED_TRACE(c.what);
        SendMessageA(window_, c.message, c.wparam, 0);
        EXPECT_FALSE(TakePostedClose(window_));
    }
    // The pointer is really moved, so the preview is shown to ignore actual movement and not just
    // the message.
    SetCursorPos(5, 5);
    SendMessageA(window_, WM_MOUSEMOVE, 0, 0);
    EXPECT_FALSE(TakePostedClose(window_));
    EXPECT_TRUE(IsWindow(window_));
}

TEST(FullScreenSaverInDebugMode, DeactivationAndMovementDoNotClose)
{
    ResetApp();
    RegisterTestSaverClass();
    // In force before the window is created, and ended after the window is destroyed at the bottom
    // of the test.
    PrefsChange debug([](HostPrefs& p) { p.debug_mode = 1; });
    SetCursorPos(kStartPoint.x, kStartPoint.y);
    HWND window = CreateSaverWindow();
    ASSERT_NE(window, nullptr);
    SettleWithoutClosing(window, 100);
    // A wparam of 0 means deactivation for all three: WA_INACTIVE for the first, FALSE for the
    // other two.
    for (UINT message : {WM_ACTIVATE, WM_ACTIVATEAPP, WM_NCACTIVATE}) {
        SendMessageA(window, message, 0, 0);
        EXPECT_FALSE(TakePostedClose(window)) << "message " << message;
    }
    SetCursorPos(kStartPoint.x + 300, kStartPoint.y + 300);
    SendMessageA(window, WM_MOUSEMOVE, 0, 0);
    EXPECT_FALSE(TakePostedClose(window));
    SendMessageA(window, WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(TakePostedClose(window)) << "keys still close";
    DestroyWindow(window);
    PumpFor(20);
}

struct MoveCase {
    DWORD threshold;
    int dx, dy;
    bool closes;
};

TEST(FullScreenSaverMouse, MovementBeyondTheThresholdAsksToClose)
{
    // Each axis is compared by itself, and the distance must exceed the threshold. With 200, a
    // move of 200 on both axes does not close, though the diagonal is about 283, while 201 on one
    // axis does. With 0, a single pixel is enough. The 999999 rows use a threshold that no
    // movement across a screen reaches.
    const MoveCase cases[] = {
        {0, 0, 0, false},  // the pointer where it was at creation
        {0, 1, 0, true},   {0, 0, 1, true},     {0, -1, -1, true},
        {200, 200, 0, false}, {200, 0, -200, false}, {200, 200, 200, false}, {200, -200, 200, false},
        {200, 201, 0, true},  {200, 0, 201, true},   {200, -201, 0, true},  {200, 0, -201, true},
        {400, 400, 0, false}, {400, 401, 0, true},
        {999999, 700, 500, false}, {999999, -500, -350, false},
    };
    ResetApp();
    RegisterTestSaverClass();
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "threshold " << c.threshold << ", move " << c.dx << "," << c.dy);
        RegistryValue threshold(HKEY_CURRENT_USER, kSettingsKey, "Mouse Threshold");
        // Written before the window exists, because the threshold is read at creation. The object
        // ends with each round, so every case starts from the user's own value.
        threshold.SetDword(c.threshold);
        SetCursorPos(kStartPoint.x, kStartPoint.y);
        HWND window = CreateSaverWindow();
        ASSERT_NE(window, nullptr);
        SettleWithoutClosing(window, 50);
        EXPECT_EQ(saver_state.mouse_threshold, static_cast<int>(c.threshold));

        SetCursorPos(kStartPoint.x + c.dx, kStartPoint.y + c.dy);
        // The message carries 0 as its position, which is far from the start point. The rows that
        // stay open therefore hold only if the handler looks at the pointer itself and not at
        // lparam.
        SendMessageA(window, WM_MOUSEMOVE, 0, 0);
        EXPECT_EQ(TakePostedClose(window), c.closes);

        if (c.closes) {
            // The pointer is still beyond the threshold, so nothing but the dialog flag can hold
            // back this second request.
            SendMessageA(window, SCRM_DIALOGACTIVE, 1, 0);
            SendMessageA(window, WM_MOUSEMOVE, 0, 0);
            EXPECT_FALSE(TakePostedClose(window)) << "ignored while a dialog is up";
        }
        DestroyWindow(window);
        PumpFor(10);
    }
}

TEST_F(FullScreenSaver, CloseWithoutAPasswordDestroysAndEndsTheLoopWithTwo)
{
    RegistryValue use_password(HKEY_CURRENT_USER, kDesktopKey, "ScreenSaveUsePassword");
    // Without this value no password is asked for, so WM_CLOSE can run through to destruction
    // inside the SendMessage below.
    use_password.Delete();
    EXPECT_EQ(SendMessageA(window_, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_FALSE(app.property_after_destroy) << "the timer property is removed";
    // The quit is only a message in the queue at this point, so the loop has to be pumped to see
    // its exit code.
    const Pumped pumped = PumpFor(50);
    EXPECT_TRUE(pumped.quit);
    EXPECT_EQ(pumped.quit_code, 2);
}

TEST_F(FullScreenSaver, CloseWhileADialogIsUpIsIgnored)
{
    SendMessageA(window_, SCRM_DIALOGACTIVE, 1, 0);
    EXPECT_EQ(SendMessageA(window_, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(window_));
    SendMessageA(window_, SCRM_DIALOGACTIVE, 0, 0);
}

TEST_F(PreviewSaver, CloseDestroysAtOnceWithoutAPassword)
{
    RegistryValue use_password(HKEY_CURRENT_USER, kDesktopKey, "ScreenSaveUsePassword");
    // Password use is on and the delay is 0, so a full-screen saver would have to ask at once. A
    // request would be answered by the test with 0, a refusal, so both the destroyed window and
    // the zero count show that a preview does not ask.
    use_password.SetDword(1);
    RegistryValue delay(HKEY_CURRENT_USER, kSettingsKey, "Password Delay");
    delay.SetDword(0);
    app.answer_verify = true;
    SendMessageA(window_, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_EQ(app.verify_requests, 0);
    const Pumped pumped = PumpFor(50);
    EXPECT_TRUE(pumped.quit);
    EXPECT_EQ(pumped.quit_code, 2);
}

TEST_F(PreviewSaver, FillsTheParentsOuterRectangleAndGoesWithIt)
{
    RECT outer, preview;
    GetWindowRect(parent_, &outer);
    GetWindowRect(window_, &preview);
    POINT origin = {0, 0};
    ClientToScreen(parent_, &origin);
    // The preview starts at the parent's client corner but has the parent's outer size. For a
    // parent of 200 by 150 it is also 200 by 150, so it reaches past the client area by the width
    // of the frame and the height of the caption.
    EXPECT_EQ(preview.left, origin.x);
    EXPECT_EQ(preview.top, origin.y);
    EXPECT_EQ(preview.right - preview.left, outer.right - outer.left);
    EXPECT_EQ(preview.bottom - preview.top, outer.bottom - outer.top);
    char title[32] = "";
    GetWindowTextA(window_, title, sizeof title);
    EXPECT_STREQ(title, "SaverPreview");
    EXPECT_EQ(GetWindowLongA(window_, GWL_STYLE) & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);

    // The preview is destroyed as a child of its parent, without a WM_CLOSE, and the loop still
    // ends with 2.
    DestroyWindow(parent_);
    EXPECT_FALSE(IsWindow(window_));
    const Pumped pumped = PumpFor(50);
    EXPECT_TRUE(pumped.quit);
    EXPECT_EQ(pumped.quit_code, 2);
}

TEST(PreviewInAMonitorWindow, DestructionDoesNotEndTheLoop)
{
    ResetApp();
    RegisterTestSaverClass();
    HWND top = CreateHostWindow(300, 200);
    WNDCLASSA monitor_window = {};
    monitor_window.lpfnWndProc = DefWindowProcA;
    monitor_window.hInstance = GetModuleHandleA(nullptr);
    monitor_window.lpszClassName = "QuillonMonitorWindowClass";
    RegisterClassA(&monitor_window);  // the host's own, once the monitor control registers it
    // The class of the parent makes the difference here. In a HostTestParent window the
    // destruction of a preview ends the loop; in a window of this class it must not, since the
    // thread goes on serving the window around it.
    HWND screen = CreateWindowExA(0, "QuillonMonitorWindowClass", "Monitor window", WS_CHILD | WS_VISIBLE, 16, 17,
                                  153, 113, top, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(screen, nullptr);
    HWND preview = CreatePreviewWindow(screen);
    ASSERT_NE(preview, nullptr);
    PumpFor(30);
    DestroyWindow(preview);
    EXPECT_FALSE(PumpFor(50).quit);
    DestroyWindow(top);
}

TEST_F(FullScreenSaver, CreationReadsTheSettingsAndFreesTheCreationRecord)
{
    EXPECT_TRUE(app.create_params_cleared);
    EXPECT_TRUE(app.property_after_create);
    EXPECT_EQ(saver_state.dialog_active, 0);
    // SetUp placed the pointer here before creating the window, so this shows that creation
    // recorded it.
    EXPECT_EQ(saver_state.reference_point.x, kStartPoint.x);
    EXPECT_EQ(saver_state.reference_point.y, kStartPoint.y);
    EXPECT_LE(GetTickCount() - saver_state.start_tick, 5000u);
}

TEST(SaverCreation, TakesTheUsersSettingsFromTheRegistry)
{
    ResetApp();
    RegisterTestSaverClass();
    RegistryValue delay(HKEY_CURRENT_USER, kSettingsKey, "Password Delay");
    RegistryValue threshold(HKEY_CURRENT_USER, kSettingsKey, "Mouse Threshold");
    RegistryValue active(HKEY_CURRENT_USER, kSettingsKey, "Active Config");
    RegistryValue unit(HKEY_CURRENT_USER, kSettingsKey, "Password Delay Index");
    delay.SetDword(300);
    // The index decides how the delay is limited. With 1 the stored 300 seconds stay as they are;
    // with 0 they would be cut to 99, as the next test shows.
    unit.SetDword(1);  // five minutes
    threshold.SetDword(400);
    active.SetDword(1);
    {
        // The preference lasts for this block only, so the second window below is created without
        // it while the registry still says 1.
        PrefsChange allow([](HostPrefs& p) { p.allow_active_config = 1; });
        HWND window = CreateSaverWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(saver_state.password_delay, 300);
        EXPECT_EQ(saver_state.mouse_threshold, 400);
        EXPECT_EQ(saver_state.active_config, 1);
        DestroyWindow(window);
    }
    HWND window = CreateSaverWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(saver_state.active_config, 0) << "not read unless the application allows active configuration";
    DestroyWindow(window);
    PumpFor(20);
}

TEST(SaverCreation, StoredValuesThePageCannotProduceAreBroughtIntoRange)
{
    ResetApp();
    RegisterTestSaverClass();
    struct Stored {
        DWORD type;
        std::vector<BYTE> data;  // empty: the value is absent
    };
    // A REG_DWORD is stored with its lowest byte first: 300 becomes 2C 01 00 00.
    const auto dword = [](DWORD v) {
        return Stored{REG_DWORD, {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}};
    };
    const auto text = [](const char* t) { return Stored{REG_SZ, std::vector<BYTE>(t, t + strlen(t) + 1)}; };
    struct Case {
        const char* what;
        Stored delay, unit, threshold;
        // The delay is expected in seconds and limited to 99 of the chosen unit: 99 with index 0,
        // and 99 times 60, or 5940, with index 1. The threshold goes to the nearest of the steps
        // the page offers: 250 is 50 away from 200 and 150 away from 400, so it becomes 200, and
        // 40 becomes 0. The text "200" is not read as the number 200; it ends at the top step.
        int expected_delay, expected_threshold;
    } cases[] = {
        {"-1 as the delay", dword(0xFFFFFFFFu), dword(0), dword(0), 99, 0},
        {"the largest delay typed before", dword(0x7FFFFFFFu), dword(0), dword(0), 99, 0},
        {"\"abc\" as the delay", text("abc"), dword(0), dword(0), 99, 0},
        {"-1 as a delay in minutes", dword(0xFFFFFFFFu), dword(1), dword(0), 5940, 0},
        {"300 seconds shown in seconds", dword(300), dword(0), dword(0), 99, 0},
        {"99 minutes", dword(5940), dword(1), dword(0), 5940, 0},
        {"-1 as the threshold", dword(60), dword(0), dword(0xFFFFFFFFu), 60, 999999},
        {"\"200\" as the threshold", dword(60), dword(0), text("200"), 60, 999999},
        {"a threshold nearest Normal", dword(60), dword(0), dword(250), 60, 200},
        {"a threshold nearest High", dword(60), dword(0), dword(40), 60, 0},
        {"a threshold beyond Keyboard only", dword(60), dword(0), dword(2000000), 60, 999999},
        {"values the page produces stay", dword(45), dword(0), dword(400), 45, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegistryValue delay(HKEY_CURRENT_USER, kSettingsKey, "Password Delay");
        RegistryValue unit(HKEY_CURRENT_USER, kSettingsKey, "Password Delay Index");
        RegistryValue threshold(HKEY_CURRENT_USER, kSettingsKey, "Mouse Threshold");
        // All three values are written in every round, so no case depends on the user's settings
        // or on the row before it.
        delay.SetBytes(c.delay.type, c.delay.data.data(), static_cast<DWORD>(c.delay.data.size()));
        unit.SetBytes(c.unit.type, c.unit.data.data(), static_cast<DWORD>(c.unit.data.size()));
        threshold.SetBytes(c.threshold.type, c.threshold.data.data(), static_cast<DWORD>(c.threshold.data.size()));
        SetCursorPos(kStartPoint.x, kStartPoint.y);
        HWND window = CreateSaverWindow();
        ASSERT_NE(window, nullptr);
        SettleWithoutClosing(window, 20);
        EXPECT_EQ(saver_state.password_delay, c.expected_delay);
        EXPECT_EQ(saver_state.mouse_threshold, c.expected_threshold);
        // A threshold kept as -1 would be exceeded even by a distance of 0, and the saver would
        // close without any movement.
        SendMessageA(window, WM_MOUSEMOVE, 0, 0);
        EXPECT_FALSE(TakePostedClose(window)) << "the pointer where it was does not close the saver";
        DWORD type;
        std::vector<BYTE> data;
        // The range is applied to saver_state and not written back, so the stored bytes must still
        // be the ones set above, out of range or not.
        ASSERT_TRUE(delay.Read(&type, &data));
        EXPECT_EQ(data, c.delay.data) << "the saver leaves the registry as it was";
        DestroyWindow(window);
        PumpFor(10);
    }
}

TEST(SaverWindows, TheFullScreenWindowCoversTheScreenOrASixthInDebugMode)
{
    ResetApp();
    RegisterTestSaverClass();
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    HWND window = CreateSaverWindow();
    ASSERT_NE(window, nullptr);
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, width);
    EXPECT_EQ(r.bottom, height);
    EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // WS_CAPTION is in the mask but not in the expected value, so this also proves that the window
    // has no caption.
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & (WS_POPUP | WS_VISIBLE | WS_CAPTION), WS_POPUP | WS_VISIBLE);
    char title[32] = "";
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, "SaverWindow");
    EXPECT_EQ(GetParent(window), nullptr);
    DestroyWindow(window);

    // Declared only now, so that the first window was created without debug mode.
    PrefsChange debug([](HostPrefs& p) { p.debug_mode = 1; });
    window = CreateSaverWindow();
    ASSERT_NE(window, nullptr);
    GetWindowRect(window, &r);
    // Whole-number division: a screen of 1024 by 768 gives a window of 170 by 128.
    EXPECT_EQ(r.right - r.left, width / 6);
    EXPECT_EQ(r.bottom - r.top, height / 6);
    EXPECT_FALSE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & WS_CAPTION, WS_CAPTION);
    DestroyWindow(window);
    PumpFor(20);
}

TEST_F(FullScreenSaver, ThePointerIsHiddenOverTheSaverAndAnArrowOverAPreview)
{
    // Each half starts from the opposite cursor, an arrow here and none further down, so the
    // result must come from the handler and not from what was there before.
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    SendMessageA(window_, WM_SETCURSOR, reinterpret_cast<WPARAM>(window_), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), nullptr);

    HWND parent = CreateHostWindow(120, 90);
    HWND preview = CreatePreviewWindow(parent);
    ASSERT_NE(preview, nullptr);
    SetCursor(nullptr);
    SendMessageA(preview, WM_SETCURSOR, reinterpret_cast<WPARAM>(preview), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
    DestroyWindow(parent);
    PumpFor(20);
}

TEST_F(FullScreenSaver, TheSystemCommandsThatWouldEndItAreSwallowed)
{
    EXPECT_EQ(SendMessageA(window_, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_TRUE(IsWindow(window_));
    // The default handling of SC_CLOSE sends WM_CLOSE, which could destroy the window within this
    // call. The window's survival and the 0 show that the command stops at the saver.
    EXPECT_EQ(SendMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_TRUE(IsWindow(window_)) << "SC_CLOSE is swallowed";
    EXPECT_FALSE(TakePostedClose(window_));
}

TEST(FullScreenSaverInDebugMode, SystemCloseIsNotSwallowed)
{
    ResetApp();
    RegisterTestSaverClass();
    RegistryValue use_password(HKEY_CURRENT_USER, kDesktopKey, "ScreenSaveUsePassword");
    // With password use off, nothing else can hold up the close, so the window is gone by the time
    // SendMessage returns.
    use_password.Delete();
    PrefsChange debug([](HostPrefs& p) { p.debug_mode = 1; });
    HWND window = CreateSaverWindow();
    ASSERT_NE(window, nullptr);
    SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(window)) << "the default handling closes it";
    PumpFor(20);
}

TEST_F(FullScreenSaver, SettingsChangesReachTheSaverOnlyAsGeneralSettings)
{
    GeneralSettings settings = {sizeof(GeneralSettings), {1, 2, 0, 0}, 1, 200, 120, 1};
    const int threshold_before = saver_state.mouse_threshold;
    // The kind is part of wparam, next to the flag for the saver. Another kind is still answered
    // with 1, but the pointer must not be read as GeneralSettings, because its layout would be a
    // different one.
    EXPECT_EQ(SendMessageA(window_, SCRM_SETTINGSCHANGED, SCRSETTINGS_TO_SAVER | 2,
                           reinterpret_cast<LPARAM>(&settings)),
              1);
    EXPECT_EQ(saver_state.mouse_threshold, threshold_before) << "a record of another kind is not read";

    // The new values take effect in the running saver, without a new window: 200 becomes the
    // threshold, 120 the delay, and active configuration is switched on.
    EXPECT_EQ(SendMessageA(window_, SCRM_SETTINGSCHANGED, SCRSETTINGS_LIVE | SCRSETTINGS_TO_SAVER | SCRSETTINGS_GENERAL,
                           reinterpret_cast<LPARAM>(&settings)),
              1);
    EXPECT_EQ(saver_state.password_delay, 120);
    EXPECT_EQ(saver_state.mouse_threshold, 200);
    EXPECT_EQ(saver_state.active_config, 1);
}

TEST_F(PreviewSaver, SettingsChangesAreAnsweredAndIgnored)
{
    // A planted value that differs from the 999999 in the record, so an overwrite would show.
    saver_state.mouse_threshold = 5;
    GeneralSettings settings = {sizeof(GeneralSettings), {0, 0, 0, 0}, 0, 999999, 1, 0};
    EXPECT_EQ(SendMessageA(window_, SCRM_SETTINGSCHANGED, SCRSETTINGS_GENERAL, reinterpret_cast<LPARAM>(&settings)),
              1);
    EXPECT_EQ(saver_state.mouse_threshold, 5);
}

TEST_F(FullScreenSaver, DialogActiveFollowsItsMessage)
{
    SendMessageA(window_, SCRM_DIALOGACTIVE, 1, 0);
    EXPECT_EQ(saver_state.dialog_active, 1);
    SendMessageA(window_, SCRM_DIALOGACTIVE, 0, 0);
    EXPECT_EQ(saver_state.dialog_active, 0);
}

// Active configuration with the application and the user allowing it.
class ActiveConfiguration : public FullScreenSaver {
protected:
    void SetUp() override
    {
        // The preference and the registry values have to be in place before the base SetUp creates
        // the window that reads them. They are held by pointers so that they can be made here and
        // released in a chosen order.
        allow_ = std::make_unique<PrefsChange>([](HostPrefs& p) { p.allow_active_config = 1; });
        active_ = std::make_unique<RegistryValue>(HKEY_CURRENT_USER, kSettingsKey, "Active Config");
        active_->SetDword(1);
        use_password_ = std::make_unique<RegistryValue>(HKEY_CURRENT_USER, kDesktopKey, "ScreenSaveUsePassword");
        use_password_->Delete();
        FullScreenSaver::SetUp();
        // Set after the base SetUp, whose ResetApp would clear them. With both on, the test
        // answers the requests itself and none of the host's own dialogs appears.
        app.answer_active_config = true;
        app.answer_verify = true;
    }
    void TearDown() override
    {
        // The window goes first, while its settings still hold; then the values are put back in
        // reverse order.
        FullScreenSaver::TearDown();
        use_password_.reset();
        active_.reset();
        allow_.reset();
    }
    std::unique_ptr<PrefsChange> allow_;
    std::unique_ptr<RegistryValue> active_, use_password_;
};

TEST_F(ActiveConfiguration, TheConfigurationKeysOpenTheDialogAndLeaveTheSaverRunning)
{
    struct Case {
        const char* what;
        UINT message;
        WPARAM wparam;
    } cases[] = {{"Shift", WM_KEYDOWN, VK_SHIFT},
                 {"Control", WM_KEYDOWN, VK_CONTROL},
                 {"Scroll Lock", WM_KEYDOWN, VK_SCROLL},
                 {"the right button", WM_RBUTTONDOWN, MK_RBUTTON}};
    int opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Moved away from the point recorded at creation, so that the new reference is visible: x
        // goes from 600 to 650 with the first row.
        SetCursorPos(kStartPoint.x + 50, kStartPoint.y);
        SendMessageA(window_, c.message, c.wparam, 0);
        // Counts exactly one request for each row, so an input that opened the dialog twice would
        // fail as well.
        EXPECT_EQ(app.active_config_requests, ++opened);
        // The flag must be up while the application handles the request and down again afterwards,
        // or the saver would go on ignoring input.
        EXPECT_EQ(app.dialog_active_during_active_config, 1);
        EXPECT_EQ(saver_state.dialog_active, 0);
        EXPECT_EQ(saver_state.reference_point.x, kStartPoint.x + 50) << "the pointer is taken again after the dialog";
        EXPECT_FALSE(TakePostedClose(window_));
        EXPECT_EQ(app.verify_requests, 0) << "no password needed";
    }
    SendMessageA(window_, WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(TakePostedClose(window_)) << "other keys still close";
}

TEST_F(ActiveConfiguration, ThePasswordComesFirstWhenClosingWouldNeedOne)
{
    // Set after the window was created and still expected to count, so password use is looked up
    // when it is needed. The delay was read at creation, so it is changed in saver_state instead.
    use_password_->SetDword(1);
    saver_state.password_delay = 0;
    app.verify_answer = 0;
    SendMessageA(window_, WM_KEYDOWN, VK_SHIFT, 0);
    EXPECT_EQ(app.verify_requests, 1);
    EXPECT_EQ(app.active_config_requests, 0) << "a failed password check opens no dialog";
    EXPECT_EQ(saver_state.dialog_active, 0);

    app.verify_answer = 1;
    // Moves the start 100 seconds into the past. If the accepted password did not restart the
    // delay, the difference below would be at least 100000 instead of at most 5000.
    saver_state.start_tick = GetTickCount() - 100000;
    SendMessageA(window_, WM_KEYDOWN, VK_SHIFT, 0);
    EXPECT_EQ(app.verify_requests, 2);
    EXPECT_EQ(app.active_config_requests, 1);
    EXPECT_LE(GetTickCount() - saver_state.start_tick, 5000u) << "a given password restarts the delay";
}

TEST_F(ActiveConfiguration, AUserWhoDidNotAllowItGetsAClose)
{
    // Switches off the user's half of the permission while the application's half stays on. Shift
    // then counts as an ordinary key.
    saver_state.active_config = 0;
    SendMessageA(window_, WM_KEYDOWN, VK_SHIFT, 0);
    EXPECT_EQ(app.active_config_requests, 0);
    EXPECT_TRUE(TakePostedClose(window_));
}

TEST_F(ActiveConfiguration, IgnoredWhileADialogIsUp)
{
    SendMessageA(window_, SCRM_DIALOGACTIVE, 1, 0);
    SendMessageA(window_, WM_KEYDOWN, VK_SHIFT, 0);
    EXPECT_EQ(app.active_config_requests, 0);
    EXPECT_FALSE(TakePostedClose(window_));
    SendMessageA(window_, SCRM_DIALOGACTIVE, 0, 0);
}

TEST_F(FullScreenSaver, ATickWhileACloseIsPendingIsAnsweredWithoutDrawing)
{
    TimerRecord* record = GetTimerProperty(window_);
    ASSERT_NE(record, nullptr);
    // Ticks may already have arrived while the window settled, so the count is compared with this
    // one and not with 0.
    const size_t ticks = app.tick_times.size();
    // The close this posts stays in the queue, because SendMessage to a window of the same thread
    // dispatches no posted messages. The tick that follows finds it pending.
    SendMessageA(window_, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(SendMessageA(window_, SCRM_INTERNAL, SCRINTERNAL_TICK, 0), kPendingCloseTickPause);
    EXPECT_EQ(app.tick_times.size(), ticks) << "the application was not asked to draw";
    EXPECT_TRUE(TakePostedClose(window_));
    // Taking the message from the queue did not lower the pending flag; handling a WM_CLOSE does.
    // The dialog flag makes the saver ignore that close, so the window survives and can be ticked
    // again.
    SendMessageA(window_, SCRM_DIALOGACTIVE, 1, 0);
    SendMessageA(window_, WM_CLOSE, 0, 0);  // the request is handled, even when ignored
    SendMessageA(window_, SCRM_DIALOGACTIVE, 0, 0);
    // With nothing pending the tick reaches the application as SCRM_TIMER, and its answer, 1000 by
    // default, comes back as the result.
    EXPECT_EQ(SendMessageA(window_, SCRM_INTERNAL, SCRINTERNAL_TICK, 0), app.tick_answer);
    EXPECT_EQ(app.tick_times.size(), ticks + 1);
}

TEST_F(FullScreenSaver, ATickWithoutATimerIsNotPassedOn)
{
    TimerRecord* record = GetTimerProperty(window_);
    ASSERT_NE(record, nullptr);
    // The assertion above shows that there was a timer to stop. Afterwards a tick gets 0 instead
    // of the application's 1000, and the unchanged count shows that the application was not asked.
    ScrStopTimer(window_);
    const size_t ticks = app.tick_times.size();
    EXPECT_EQ(SendMessageA(window_, SCRM_INTERNAL, SCRINTERNAL_TICK, 0), 0);
    EXPECT_EQ(app.tick_times.size(), ticks);
}

} // namespace

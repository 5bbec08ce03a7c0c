// Saver windows over the monitors other than the primary one: the
// application asks for them with its answer to SCRM_OTHERMONITORS. Each is
// owned by the full-screen window, ticks on a timer of its own, hides the
// pointer and hands its input and close requests to the full-screen window,
// which alone closes and asks for the password; all go with it.

#include "host_test.h"

using namespace host_test;

namespace {

constexpr POINT kStartPoint = {600, 400};
constexpr RECT kOtherArea = {40, 60, 360, 300};  // where a test puts the window "over another monitor"
constexpr DWORD kPatience = 20000;                // ms

// Serves the input messages queued for the window (a monitor window posts
// what it gets to the full-screen window), leaving any WM_CLOSE queued.
void DeliverInput(HWND window)
{
    MSG msg;
    while (PeekMessageA(&msg, window, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE) ||
           PeekMessageA(&msg, window, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
        DispatchMessageA(&msg);
}

// Serves the WM_CLOSE queued for the window, if there is one.
bool DeliverClose(HWND window)
{
    MSG msg;
    // Dispatches a single request, unlike TakePostedClose, which throws them away. The password
    // check and any destruction of the window happen inside this call.
    if (!PeekMessageA(&msg, window, WM_CLOSE, WM_CLOSE, PM_REMOVE))
        return false;
    DispatchMessageA(&msg);
    return true;
}

// The thread handle of a window's timer, once its timer runs.
HANDLE TimerThreadOf(HWND window)
{
    HANDLE thread = nullptr;
    // Null until the property exists and holds a thread handle, and null still after the deadline,
    // so callers assert on it. Take the handle before destroying the window, since the property
    // goes with it.
    PumpUntil(
        [&] {
            TimerRecord* record = GetTimerProperty(window);
            thread = record ? record->thread : nullptr;
            return thread != nullptr;
        },
        kPatience);
    return thread;
}

// A thread handle is signalled when the thread ends, and a zero timeout merely looks. Callers poll
// it through PumpUntil, because a timer thread waiting for an answer from a window of this thread
// could not end unless messages are served.
bool Ended(HANDLE thread) { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }

// A full-screen saver of the test application and one window of it over
// another monitor, created after the pointer moved away from where the
// full-screen window took it.
class OtherMonitor : public ::testing::Test {
protected:
    // The order matters: the record is reset before windows write to it, and the pointer is placed
    // before the full-screen window takes its position. Moving it on by 100 each way means a
    // monitor window that took the position again would leave 700, 500 in place of 600, 400.
    void SetUp() override
    {
        ResetApp();
        RegisterTestSaverClass();
        SetCursorPos(kStartPoint.x, kStartPoint.y);
        saver_ = CreateSaverWindow();
        ASSERT_NE(saver_, nullptr);
        SettleWithoutClosing(saver_, 100);
        saver_state.mouse_threshold = 10;
        start_tick_ = saver_state.start_tick;
        SetCursorPos(kStartPoint.x + 100, kStartPoint.y + 100);
        SettleWithoutClosing(saver_, 20);
        // The move may itself have asked the saver to close. The request, its flag and the
        // reference point are put back so the monitor window starts from a known state.
        TakePostedClose(saver_);
        saver_state.close_pending = 0;
        saver_state.reference_point = kStartPoint;
        other_ = CreateMonitorSaverWindow(saver_, kOtherArea);
        ASSERT_NE(other_, nullptr);
    }
    void TearDown() override
    {
        // Some tests have already ended the saver. Destroying it takes the monitor window along,
        // and the pump then removes the WM_QUIT so that the next test does not meet it.
        if (IsWindow(saver_))
            DestroyWindow(saver_);
        PumpFor(20);
    }
    HWND saver_ = nullptr;
    HWND other_ = nullptr;
    DWORD start_tick_ = 0;
};

TEST(OtherMonitors, TheFullScreenWindowAsksTheApplicationOnceOutsideDebugMode)
{
    ResetApp();
    RegisterTestSaverClass();
    HWND window = CreateSaverWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(app.other_monitors_requests, 1);
    EXPECT_EQ(SendMessageA(window, SCRM_OTHERMONITORS, 0, 0), 0) << "DefSaverProc's answer: black covers";
    DestroyWindow(window);

    // The count stands at 2 by now, one from creation and one from the message sent above, so it
    // has to start again from 0.
    ResetApp();
    PrefsChange debug([](HostPrefs& p) { p.debug_mode = 1; });
    window = CreateSaverWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(app.other_monitors_requests, 0) << "a debug window covers no monitor";
    DestroyWindow(window);
    PumpFor(20);
}

TEST_F(OtherMonitor, CoversItsAreaOwnedByTheSaverWindowAndLeavesItActive)
{
    RECT r;
    GetWindowRect(other_, &r);
    EXPECT_EQ(r.left, kOtherArea.left);
    EXPECT_EQ(r.top, kOtherArea.top);
    EXPECT_EQ(r.right, kOtherArea.right);
    EXPECT_EQ(r.bottom, kOtherArea.bottom);
    char title[32] = "";
    GetWindowTextA(other_, title, sizeof title);
    EXPECT_STREQ(title, "SaverMonitor");
    EXPECT_EQ(GetWindow(other_, GW_OWNER), saver_);
    EXPECT_TRUE(GetWindowLongA(other_, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // WS_CHILD and WS_CAPTION are in the mask so that finding either fails the comparison.
    EXPECT_EQ(GetWindowLongA(other_, GWL_STYLE) & (WS_POPUP | WS_VISIBLE | WS_CHILD | WS_CAPTION),
              WS_POPUP | WS_VISIBLE);
    EXPECT_TRUE(IsMonitorSaverWindow(other_));
    EXPECT_FALSE(IsMonitorSaverWindow(saver_));

    EXPECT_EQ(GetActiveWindow(), saver_);
    EXPECT_FALSE(TakePostedClose(saver_)) << "showing it deactivated nothing";
    const LPARAM click = MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN);
    EXPECT_EQ(SendMessageA(other_, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(saver_), click), MA_NOACTIVATE);
    // An arrow is set first, so a null cursor afterwards shows that the message hid it.
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    SendMessageA(other_, WM_SETCURSOR, reinterpret_cast<WPARAM>(other_), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), nullptr) << "the pointer is hidden over it";
    EXPECT_EQ(SendMessageA(other_, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_EQ(SendMessageA(other_, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_TRUE(IsWindow(other_));
}

TEST_F(OtherMonitor, ItsCreationLeavesTheSaversStateAsTheFullScreenWindowSetIt)
{
    // Each WM_CREATE overwrites these two fields, so they speak of the monitor window, the last
    // one created.
    EXPECT_TRUE(app.create_params_cleared) << "its creation record is freed";
    EXPECT_TRUE(app.property_after_create) << "it has a timer property of its own";
    EXPECT_EQ(saver_state.reference_point.x, kStartPoint.x) << "the pointer is not taken again";
    EXPECT_EQ(saver_state.reference_point.y, kStartPoint.y);
    EXPECT_EQ(saver_state.start_tick, start_tick_) << "the password delay still counts from the saver's start";
}

TEST_F(OtherMonitor, ItsInputAsksTheSaverWindowToCloseUnlessADialogIsUp)
{
    struct Case {
        const char* what;
        UINT message;
        WPARAM wparam;
        // With the pointer at 700, 500 and a threshold of 10, a reference of 689, 500 is a move of
        // 11 and closes. One of 690, 510 is 10 on each axis and does not, so the axes are neither
        // added (20) nor combined into a distance (about 14).
        POINT reference;  // where the pointer's movement is measured from
        bool closes;
    } cases[] = {
        {"a letter key", WM_KEYDOWN, 'A', kStartPoint, true},
        {"Shift, with active configuration off", WM_KEYDOWN, VK_SHIFT, kStartPoint, true},
        {"a key going up", WM_KEYUP, 'A', kStartPoint, false},
        {"the left button", WM_LBUTTONDOWN, MK_LBUTTON, kStartPoint, true},
        {"the middle button", WM_MBUTTONDOWN, MK_MBUTTON, kStartPoint, true},
        {"the right button, with active configuration off", WM_RBUTTONDOWN, MK_RBUTTON, kStartPoint, true},
        {"a move beyond the threshold", WM_MOUSEMOVE, 0, {kStartPoint.x + 100 - 11, kStartPoint.y + 100}, true},
        {"a move up to the threshold", WM_MOUSEMOVE, 0, {kStartPoint.x + 100 - 10, kStartPoint.y + 100 + 10}, false},
        {"its deactivation", WM_ACTIVATE, WA_INACTIVE, kStartPoint, false},
        {"another application activated", WM_ACTIVATEAPP, FALSE, kStartPoint, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool dialog : {false, true}) {
            SendMessageA(saver_, SCRM_DIALOGACTIVE, dialog, 0);
            saver_state.reference_point = c.reference;
            // The moves carry position 0, 0; the expected results rest on where the pointer really
            // is.
            SendMessageA(other_, c.message, c.wparam, 0);
            DeliverInput(saver_);
            EXPECT_EQ(TakePostedClose(saver_), c.closes && !dialog) << (dialog ? "with a dialog up" : "");
            EXPECT_FALSE(TakePostedClose(other_)) << "the monitor window does not close itself";
            EXPECT_TRUE(IsWindow(other_));
            // TakePostedClose bypassed the window, so a flag left set would carry into the next
            // pass.
            saver_state.close_pending = 0;
        }
    }
    SendMessageA(saver_, SCRM_DIALOGACTIVE, 0, 0);
}

TEST_F(OtherMonitor, ItsCloseRequestAsksOnePasswordOfTheSaverWindowAndTakesBothAlong)
{
    RegistryValue use_password(HKEY_CURRENT_USER, kDesktopKey, "ScreenSaveUsePassword");
    use_password.SetDword(1);
    // With no delay and the registry value at 1, the first request already asks for the password;
    // TestSaverProc answers it, 0 for refused.
    saver_state.password_delay = 0;
    app.answer_verify = true;
    app.verify_answer = 0;

    // Returns with the request merely posted, hence no password yet; the question comes when
    // DeliverClose hands it to the full-screen window.
    EXPECT_EQ(SendMessageA(other_, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(app.verify_requests, 0) << "the monitor window asks for no password itself";
    EXPECT_TRUE(IsWindow(other_));
    ASSERT_TRUE(DeliverClose(saver_)) << "the request went to the full-screen window";
    EXPECT_EQ(app.verify_requests, 1);
    EXPECT_TRUE(IsWindow(saver_)) << "a refused password keeps the saver";
    EXPECT_TRUE(IsWindow(other_));

    app.verify_answer = 1;
    SendMessageA(other_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(DeliverClose(saver_));
    EXPECT_EQ(app.verify_requests, 2);
    EXPECT_FALSE(IsWindow(saver_));
    EXPECT_FALSE(IsWindow(other_));
    EXPECT_EQ(app.destroyed, (std::vector<HWND>{other_, saver_})) << "the monitor window goes first";
    // PumpFor keeps the WM_QUIT; PumpUntil would have dropped it.
    const Pumped pumped = PumpFor(50);
    EXPECT_TRUE(pumped.quit);
    EXPECT_EQ(pumped.quit_code, 2);
}

TEST_F(OtherMonitor, EachWindowTicksOnATimerOfItsOwn)
{
    app.tick_answer = 20;
    // The size is checked first, so begin and rbegin are two different windows whichever handle is
    // lower.
    ASSERT_TRUE(PumpUntil([] { return app.ticks_of.size() == 2 && app.ticks_of.begin()->second >= 2 &&
                                      app.ticks_of.rbegin()->second >= 2; },
                          kPatience));
    TimerRecord* saver_timer = GetTimerProperty(saver_);
    TimerRecord* other_timer = GetTimerProperty(other_);
    ASSERT_NE(saver_timer, nullptr);
    ASSERT_NE(other_timer, nullptr);
    EXPECT_NE(saver_timer->thread_id, other_timer->thread_id);

    // The monitor window stops its timer; the full-screen window's goes on.
    HANDLE other_thread = other_timer->thread;
    app.tick_answer_of[other_] = kStopTicking;
    ASSERT_TRUE(PumpUntil([&] { return GetTimerProperty(other_) == nullptr && Ended(other_thread); }, kPatience));
    // Counted after the timer thread has ended. Three more ticks of the full-screen window then
    // show that time passed in which the other could have ticked.
    const int other_ticks = app.ticks_of[other_];
    const int saver_ticks = app.ticks_of[saver_];
    ASSERT_TRUE(PumpUntil([&] { return app.ticks_of[saver_] >= saver_ticks + 3; }, kPatience));
    EXPECT_EQ(app.ticks_of[other_], other_ticks);
    EXPECT_NE(GetTimerProperty(saver_), nullptr);
}

TEST_F(OtherMonitor, ATickWhileACloseIsPendingIsAnsweredWithoutDrawing)
{
    ASSERT_NE(TimerThreadOf(other_), nullptr);
    SettleWithoutClosing(saver_, 20);
    const int ticks = app.ticks_of[other_];
    SendMessageA(other_, WM_KEYDOWN, 'A', 0);
    DeliverInput(saver_);
    // The close is still queued, so the tick gets the pause as its answer and SCRM_TIMER is not
    // sent.
    EXPECT_EQ(SendMessageA(other_, SCRM_INTERNAL, SCRINTERNAL_TICK, 0), kPendingCloseTickPause);
    EXPECT_EQ(app.ticks_of[other_], ticks) << "the application was not asked to draw";
    EXPECT_TRUE(TakePostedClose(saver_));
    saver_state.close_pending = 0;
}

TEST_F(OtherMonitor, ATickWhileAMessageWaitsIsAnsweredWithoutDrawing)
{
    // Two timers sending ticks back to back would otherwise keep a waiting
    // key, click or close request from ever being served.
    constexpr UINT kWaiting = WM_APP + 7;
    ASSERT_NE(TimerThreadOf(other_), nullptr);
    ASSERT_NE(TimerThreadOf(saver_), nullptr);
    app.tick_answer = 1000;
    SettleWithoutClosing(saver_, 20);
    for (HWND window : {saver_, other_}) {
        SCOPED_TRACE(window == saver_ ? "the full-screen window" : "the monitor window");
        const int ticks = app.ticks_of[window];
        // Posted to the full-screen window in both rounds: for the monitor window's tick too, a
        // message waiting for the other window counts.
        PostMessageA(saver_, kWaiting, 0, 0);
        EXPECT_EQ(SendMessageA(window, SCRM_INTERNAL, SCRINTERNAL_TICK, 0), kPendingCloseTickPause);
        EXPECT_EQ(app.ticks_of[window], ticks) << "the application was not asked to draw";
        MSG msg;
        EXPECT_TRUE(PeekMessageA(&msg, saver_, kWaiting, kWaiting, PM_REMOVE));
        // With the message removed the same tick reaches the application, whose 1000 comes back
        // and whose count rises by one.
        EXPECT_EQ(SendMessageA(window, SCRM_INTERNAL, SCRINTERNAL_TICK, 0), 1000) << "nothing waits any more";
        EXPECT_EQ(app.ticks_of[window], ticks + 1);
    }
}

TEST_F(OtherMonitor, ItsOwnDestructionEndsItsTimerButNotTheRun)
{
    HANDLE thread = TimerThreadOf(other_);
    ASSERT_NE(thread, nullptr);
    DestroyWindow(other_);
    // This starts out true, so false shows that the monitor window's WM_DESTROY was really
    // handled.
    EXPECT_FALSE(app.property_after_destroy) << "its timer property is removed";
    EXPECT_TRUE(PumpUntil([&] { return Ended(thread); }, kPatience));
    SettleWithoutClosing(saver_, 20);
    EXPECT_FALSE(PumpFor(50).quit);
    EXPECT_TRUE(IsWindow(saver_));
}

TEST_F(OtherMonitor, GoesWithTheSaverWindowHoweverItIsEnded)
{
    struct Case {
        const char* what;
        // A WM_DESTROY message alone leaves the window itself in place, which is why it is
        // destroyed at the end of the round.
        bool destroy_message_only;  // only a WM_DESTROY message reaches the full-screen window
    } cases[] = {{"the saver window destroyed", false}, {"a WM_DESTROY sent to the saver window", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case destroyed the saver, so the second needs a new pair of windows.
        if (!IsWindow(saver_))
            SetUp();
        HANDLE thread = TimerThreadOf(other_);
        ASSERT_NE(thread, nullptr);
        if (c.destroy_message_only)
            SendMessageA(saver_, WM_DESTROY, 0, 0);
        else
            DestroyWindow(saver_);
        // Checked before any message is pumped, so the monitor window has to be gone by the time
        // the call above returns.
        EXPECT_FALSE(IsWindow(other_));
        // Comes before PumpUntil, which would drop the WM_QUIT.
        EXPECT_TRUE(PumpFor(30).quit) << "the run ends";
        EXPECT_TRUE(PumpUntil([&] { return Ended(thread); }, kPatience)) << "its timer thread ends";
        if (IsWindow(saver_))
            DestroyWindow(saver_);
        PumpFor(20);
    }
}

} // namespace

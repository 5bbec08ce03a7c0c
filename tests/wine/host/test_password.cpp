// The password: when closing needs it (the delay since the start, then the
// platform's switch), the provider's dialog through the stand-in provider in
// the system directory, and what the close path does with its answer.

#include "host_test.h"

#include "host/password.h"

using namespace host_test;

namespace {

class Password : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetApp();
        RegisterTestSaverClass();
        ClearStandInRecords();
    }
    void TearDown() override { ClearStandInRecords(); }
    RegistryValue use_password_{HKEY_CURRENT_USER, kDesktopKey, "ScreenSaveUsePassword"};
};

// The saver as it closes: started this long ago, with this delay.
void SaverStartedAgo(DWORD milliseconds, int delay_seconds)
{
    // The tick count is unsigned and wraps, and so does this subtraction. With 61000 given, the
    // current tick minus start_tick is about 61000 even when the machine started less than a
    // minute ago.
    saver_state.start_tick = GetTickCount() - milliseconds;
    saver_state.password_delay = delay_seconds;
}

// Within the delay no password is needed, whatever the switch says. After it the switch decides,
// and an absent switch counts as off. For a 60 s delay, 59000 ms is still inside and 61000 ms is
// past it; the one-second margins keep a slow test run from changing the outcome.
TEST_F(Password, TheDelayComesFirstThenThePlatformsSwitch)
{
    struct Case {
        const char* what;
        DWORD started_ago_ms;
        int delay;
        int use_password;  // -1: the value is absent
        int needed;
    } cases[] = {
        {"within a 60 s delay, switch on", 30000, 60, 1, 0},
        {"59 s of a 60 s delay, switch on", 59000, 60, 1, 0},
        {"61 s of a 60 s delay, switch on", 61000, 60, 1, 1},
        {"61 s of a 60 s delay, switch off", 61000, 60, 0, 0},
        {"61 s of a 60 s delay, no switch", 61000, 60, -1, 0},
        {"a delay of 0, switch on", 0, 0, 1, 1},
        {"a delay of 0, switch off", 0, 0, 0, 0},
        {"a delay of 0, no switch", 0, 0, -1, 0},
        {"a switch of any non-zero value", 0, 0, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.use_password < 0)
            use_password_.Delete();
        else
            use_password_.SetDword(static_cast<DWORD>(c.use_password));
        SaverStartedAgo(c.started_ago_ms, c.delay);
        // Compared as yes or no, because a switch of 7 must count the same as a switch of 1.
        EXPECT_EQ(NeedPassword() != 0, c.needed != 0);
    }
}

TEST_F(Password, TheSwitchIsReadAsFourBytesOfAnyType)
{
    SaverStartedAgo(0, 0);
    const BYTE one_byte[] = {1};
    // The single byte 1 lands in the lowest byte and the other three count as zero, so the switch
    // reads as 1.
    use_password_.SetBytes(REG_BINARY, one_byte, sizeof one_byte);
    EXPECT_NE(NeedPassword(), 0) << "a shorter value fills the low bytes";
    const BYTE zero_byte[] = {0};
    use_password_.SetBytes(REG_BINARY, zero_byte, sizeof zero_byte);
    EXPECT_EQ(NeedPassword(), 0);
    // The first four bytes alone would read as 1. The expected 0 shows that a longer value is
    // rejected, not cut short.
    const BYTE eight_bytes[] = {1, 0, 0, 0, 0, 0, 0, 0};
    use_password_.SetBytes(REG_BINARY, eight_bytes, sizeof eight_bytes);
    EXPECT_EQ(NeedPassword(), 0) << "a value that does not fit four bytes cannot be read: no password";
}

TEST_F(Password, AFixedPolicyOfTheApplicationDecides)
{
    use_password_.SetDword(1);
    SaverStartedAgo(0, 0);
    {
        // Lives only to the end of this block, so the never policy is gone before the always
        // policy is set below.
        PrefsChange never([](HostPrefs& p) { p.never_require_password = 1; });
        EXPECT_EQ(NeedPassword(), 0);
    }
    use_password_.Delete();
    // By the ordinary rule this would give no password twice over: the delay has only begun and
    // the switch is absent.
    SaverStartedAgo(0, 60);
    PrefsChange always([](HostPrefs& p) { p.always_require_password = 1; });
    EXPECT_NE(NeedPassword(), 0) << "always, within the delay and with no switch";
}

// A missing provider counts as a refusal, not as permission to close. EnvironmentInt gives -1 for
// a record that was not written, so no provider was called.
TEST_F(Password, WithoutAProviderNothingIsShownAndTheSaverMayNotClose)
{
    HWND parent = CreateHostWindow(100, 80);
    EXPECT_EQ(DoVerifyPwDialog(parent), IDCANCEL);
    EXPECT_EQ(EnvironmentInt("KOSAVER_PASSWORD_CALLS"), -1);
    DestroyWindow(parent);
}

TEST_F(Password, TheProvidersAnswerDecides)
{
    SystemLibrary provider("password.cpl", "password.cpl");
    ASSERT_TRUE(provider.installed());
    HWND owner = CreateHostWindow(100, 80);
    // ShowCursor returns the new display count, so this reads the current count by raising it and
    // subtracting one; the next line undoes the raise. From a count of 0 it returns 1, stores 0
    // and goes back to 0.
    const int cursor_before = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        ChoosePasswordAnswer(answer);
        EXPECT_EQ(DoVerifyPwDialog(owner), answer ? IDOK : IDCANCEL);
    }
    EXPECT_EQ(EnvironmentInt("KOSAVER_PASSWORD_CALLS"), 2);
    EXPECT_EQ(std::strtoul(EnvironmentText("KOSAVER_PASSWORD_OWNER").c_str(), nullptr, 16),
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(owner)));
    EXPECT_EQ(EnvironmentInt("KOSAVER_PASSWORD_CURSOR"), cursor_before + 1) << "the pointer shows during the dialog";
    const int cursor_after = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    EXPECT_EQ(cursor_after, cursor_before) << "and is hidden again after it";
    EXPECT_EQ(GetModuleHandleA("password.cpl"), nullptr) << "the provider is freed after each use";
    DestroyWindow(owner);
}

// Puts a working provider, set to accept, in the current directory. If it were loaded, the dialog
// would return IDOK and a call would be recorded.
TEST_F(Password, AProviderInTheCurrentDirectoryIsNeverLoaded)
{
    char directory[MAX_PATH];
    GetCurrentDirectoryA(sizeof directory, directory);
    const std::string planted = std::string(directory) + "\\password.cpl";
    // Asserted because without the copy in place the test would pass without proving anything.
    ASSERT_TRUE(CopyFileA((std::string(KOSAVER_STANDIN_DIR) + "/password.cpl").c_str(), planted.c_str(), FALSE));
    ChoosePasswordAnswer(1);
    HWND owner = CreateHostWindow(100, 80);
    EXPECT_EQ(DoVerifyPwDialog(owner), IDCANCEL) << "only the system directory is searched";
    EXPECT_EQ(EnvironmentInt("KOSAVER_PASSWORD_CALLS"), -1);
    DestroyWindow(owner);
    DeleteFileA(planted.c_str());
}

// The close path of a full-screen saver with the switch on and no delay.
class PasswordOnClose : public Password {
protected:
    // The switch and the delay are stored before the saver window is created, so the saver does
    // not start with the default delay of 60, which would let it close without asking.
    void SetUp() override
    {
        Password::SetUp();
        use_password_.SetDword(1);
        delay_.SetDword(0);
        window_ = CreateSaverWindow();
        ASSERT_NE(window_, nullptr);
        SettleWithoutClosing(window_, 50);
    }
    void TearDown() override
    {
        // Tests with an accepted password have already closed the window.
        if (IsWindow(window_))
            DestroyWindow(window_);
        PumpFor(20);
        Password::TearDown();
    }
    RegistryValue delay_{HKEY_CURRENT_USER, kSettingsKey, "Password Delay"};
    HWND window_ = nullptr;
};

TEST_F(PasswordOnClose, ARefusedPasswordKeepsTheSaverAndInputIsIgnoredMeanwhile)
{
    SystemLibrary provider("password.cpl", "password.cpl");
    ASSERT_TRUE(provider.installed());
    ChoosePasswordAnswer(0);
    // Has the provider try a key and a click while its dialog is up; KOSAVER_PASSWORD_PROBE_CLOSE
    // then tells whether they asked the saver to close.
    SetEnvironmentVariableA("KOSAVER_PASSWORD_PROBE", "input");
    // Sent, not posted, so the whole password exchange is over when the call returns and its
    // traces can be checked at once.
    SendMessageA(window_, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_EQ(EnvironmentInt("KOSAVER_PASSWORD_CALLS"), 1);
    EXPECT_EQ(EnvironmentInt("KOSAVER_PASSWORD_PROBE_CLOSE"), 0) << "a key and a click during the dialog";
    EXPECT_EQ(saver_state.dialog_active, 0) << "the dialog flag is cleared after it";
    EXPECT_FALSE(TakePostedClose(window_));
}

TEST_F(PasswordOnClose, AnAcceptedPasswordClosesTheSaver)
{
    SystemLibrary provider("password.cpl", "password.cpl");
    ASSERT_TRUE(provider.installed());
    ChoosePasswordAnswer(1);
    SetCursorPos(300, 300);
    SendMessageA(window_, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_EQ(EnvironmentInt("KOSAVER_PASSWORD_CALLS"), 1);
}

TEST_F(PasswordOnClose, WithoutAProviderTheSaverStaysUp)
{
    SendMessageA(window_, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window_));
}

// No provider is installed here, and without one the saver would stay up. That it closes shows
// that the application's own answer was used.
TEST_F(PasswordOnClose, TheApplicationMayAnswerTheVerificationItself)
{
    app.answer_verify = true;
    app.verify_answer = 1;
    SetCursorPos(250, 260);
    SendMessageA(window_, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.verify_requests, 1);
    EXPECT_FALSE(IsWindow(window_));
}

TEST_F(PasswordOnClose, ThePointerIsTakenAgainAfterTheDialog)
{
    app.answer_verify = true;
    app.verify_answer = 0;
    SetCursorPos(250, 260);
    SendMessageA(window_, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window_));
    // After a refusal the reference point is the current pointer position, so movement made during
    // the dialog is not counted against the saver.
    EXPECT_EQ(saver_state.reference_point.x, 250);
    EXPECT_EQ(saver_state.reference_point.y, 260);
    SendMessageA(window_, WM_MOUSEMOVE, 0, 0);
    EXPECT_FALSE(TakePostedClose(window_)) << "the movement that closed the dialog does not close the saver";
}

TEST_F(Password, ChangingItWhenTheSaverNeverAsksOnlySaysSo)
{
    PrefsChange never([](HostPrefs& p) { p.never_require_password = 1; });
    HWND owner = CreateHostWindow(100, 80);
    // Set up before the call, because a message box holds its caller until it is answered.
    BoxWatcher box("Password");
    EXPECT_EQ(DoChangePwDialog(owner), IDOK);
    EXPECT_TRUE(box.seen());
    EXPECT_EQ(box.text(), "This screensaver never requires a password");
    DestroyWindow(owner);
}

TEST_F(Password, ChangingItRunsThePlatformsDialog)
{
    // Wine's own MPR.DLL has the entry; its dialog does nothing.
    HWND owner = CreateHostWindow(100, 80);
    // The platform's dialog was reached: a library without the entry would give 2 instead.
    EXPECT_EQ(DoChangePwDialog(owner), 1);
    DestroyWindow(owner);
}

} // namespace

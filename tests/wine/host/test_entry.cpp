// The entry: which action each command line runs and with which window, the
// real full-screen and preview runs with their exit code, a second ScrMain
// during a run, and the companion previewer's lookup.

#include "host_test.h"

#include <cstdio>

using namespace host_test;

namespace {

// Limit handed to PumpUntil when a test waits for a message box to be seen.
constexpr DWORD kPatience = 10000;

// Actions that record how they were called.
struct Recorded {
    // Empty after a reset, which is how a test sees that no action ran.
    std::string action;
    HWND window = nullptr;
    // Stays -1 for the actions that have no such argument, so a 0 here was really passed by
    // RunHost.
    int active = -1;
} recorded;

// Records the parent and returns null as if no window had been made, so there is nothing to run
// and the table expects 2 for the preview rows.
HWND RecordPreview(HWND parent)
{
    recorded = {"preview", parent, -1};
    return nullptr;
}
HWND RecordSaver()
{
    recorded = {"saver", nullptr, -1};
    return nullptr;
}
// The recorders that return a number each use their own (11, 12, 13), so a matching result shows
// that RunHost passes on the answer of the action it chose.
int RecordConfigure(HWND parent, int active)
{
    recorded = {"configure", parent, active};
    return 11;
}
int RecordAbout(HWND owner)
{
    recorded = {"about", owner, -1};
    return 12;
}
int RecordChangePassword(HWND owner)
{
    recorded = {"password", owner, -1};
    return 13;
}
const HostActions kRecordingActions = {RecordPreview, RecordSaver, RecordConfigure, RecordAbout,
                                       RecordChangePassword};

// Writes a window handle as text for a command line. The format must take one unsigned long, such
// as %lu or 0x%lX. The cast loses nothing even in a 64-bit process, because window handles have
// only 32 significant bits.
std::string Number(HWND window, const char* format)
{
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)));
    return text;
}

// Runs RunHost on a table of command lines with recording actions in place of the real ones, so no
// row opens a dialog or starts a saver. Each row checks which action was chosen, the window it
// received and the number that RunHost returned.
TEST(CommandLine, EachFormRunsItsActionWithItsWindow)
{
    HWND target = CreateHostWindow(100, 80);
    ASSERT_NE(target, nullptr);
    HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 40, 30, target, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    // HWND_MESSAGE as the parent makes a valid window that belongs to no desktop, so a check that
    // the handle names a window is not enough to refuse it.
    HWND message_only = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 40, 30, HWND_MESSAGE, nullptr,
                                        GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(child, nullptr);
    ASSERT_NE(message_only, nullptr);
    // Read once, before the loop: rows with /c, or with /a and no usable handle, expect this
    // window, so the foreground must not change while the table runs.
    HWND foreground = GetForegroundWindow();
    const std::string decimal = Number(target, "%lu");
    // The line is a std::string because many rows are built from handles known only at run time.
    // The number 4000000000 fits in 32 unsigned bits but is expected to name no window: /p then
    // runs nothing and gives 2, while /a falls back to the foreground window and still runs.
    struct Case {
        std::string line;
        const char* action;  // "" when nothing runs
        HWND window;
        int result;
    } cases[] = {
        {"kosaver.scr", "configure", nullptr, 11},
        {"\"C:\\a b\\kosaver.scr\"", "configure", nullptr, 11},
        {"kosaver.scr /c", "configure", foreground, 11},
        {"kosaver.scr -C:" + decimal, "configure", foreground, 11},
        {"kosaver.scr /s", "saver", nullptr, 2},
        {"kosaver.scr /S", "saver", nullptr, 2},
        {"kosaver.scr -s", "saver", nullptr, 2},
        {"kosaver.scr -/s", "saver", nullptr, 2},
        {"kosaver.scr s", "saver", nullptr, 2},
        {"kosaver.scr /p " + decimal, "preview", target, 2},
        {"kosaver.scr /p:" + decimal, "preview", target, 2},
        {"kosaver.scr /p" + Number(target, "0x%lX"), "preview", target, 2},
        {"kosaver.scr /l " + decimal, "preview", target, 2},
        {"kosaver.scr /p 4000000000", "", nullptr, 2},
        {"kosaver.scr /p", "", nullptr, 2},
        {"kosaver.scr /p nothing", "", nullptr, 2},
        {"kosaver.scr /p " + Number(child, "%lu"), "preview", child, 2},
        // A preview over the whole desktop would take no input; a message-only
        // window is on no desktop: both are malformed, and nothing runs.
        {"kosaver.scr /p " + Number(GetDesktopWindow(), "%lu"), "", nullptr, 2},
        {"kosaver.scr /p:" + Number(GetDesktopWindow(), "0x%lX"), "", nullptr, 2},
        {"kosaver.scr /l " + Number(GetDesktopWindow(), "%lu"), "", nullptr, 2},
        {"kosaver.scr /p " + Number(message_only, "%lu"), "", nullptr, 2},
        {"kosaver.scr /a", "password", foreground, 13},
        {"kosaver.scr /a " + decimal, "password", target, 13},
        {"kosaver.scr /a:" + decimal, "password", target, 13},
        {"kosaver.scr /a 4000000000", "password", foreground, 13},
        {"kosaver.scr /x", "", nullptr, 2},
        {"kosaver.scr //s", "", nullptr, 2},
        {"\"kosaver.scr /s", "", nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Without this reset, a row where nothing runs would still show the action of the row
        // before it.
        recorded = {};
        EXPECT_EQ(RunHost(GetModuleHandleA(nullptr), kRecordingActions, c.line.c_str()), c.result);
        EXPECT_EQ(recorded.action, c.action);
        if (*c.action) {
            EXPECT_EQ(recorded.window, c.window);
        }
        // The active argument is expected to be 0 for /c as well as for a line without any switch;
        // -1 would mean that the recorder was not called.
        if (recorded.action == "configure") {
            EXPECT_EQ(recorded.active, 0);
        }
    }
    // Destroying target takes its child along, but the message-only window is outside that tree
    // and needs its own call.
    DestroyWindow(message_only);
    DestroyWindow(target);
}

// Runs ScrMainOn with real windows and the test's own saver procedure. The password switch is
// deleted first, since a close that asked for a password would keep the saver up and the run would
// not return. Closing therefore has to come from the test, either from a tick or from another
// thread.
class RealRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetApp();
        RegisterTestSaverClass();
        use_password_.Delete();
    }
    // Handles messages still queued after a run, so they do not reach the next test.
    void TearDown() override { PumpFor(20); }
    RegistryValue use_password_{HKEY_CURRENT_USER, kDesktopKey, "ScreenSaveUsePassword"};
};

TEST_F(RealRun, TheFullScreenRunEndsWithTwoAndBracketsTheSystemsFlag)
{
    // Filled from inside the run and checked after it. The -1 values cannot be mistaken for the
    // answers expected below, and second_run also tells whether the tick has done its work.
    struct Seen {
        BOOL running = FALSE;
        int second_run = -1;
        int set_prefs = -1;
        int hide_about = -1;
        int host_running = -1;
    } seen;
    app.tick_answer = 20;
    app.on_tick = [&](HWND window) {
        // More ticks can arrive before the posted close is handled; only the first one may do the
        // work.
        if (seen.second_run != -1)
            return;
        SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &seen.running, 0);
        seen.host_running = host_running;
        // Called on the saver's own thread, so it must return at once: if it started a run of its
        // own, the outer one would be held inside this tick.
        seen.second_run = ScrMainOn("kosaver.scr /s", GetModuleHandleA(nullptr), TestSaverProc, nullptr, nullptr, 0);
        HostPrefs* prefs = ScrGetPrefs();
        prefs->hide_about = 1;
        // ScrSetPrefs also returns 0 when it accepts a record, so the result alone does not show
        // the refusal. The unchanged hide_about read below does.
        seen.set_prefs = ScrSetPrefs(prefs);
        delete prefs;  // refused, so still the caller's
        seen.hide_about = host_prefs.hide_about;
        // Posted rather than sent, so the window closes after this tick has returned and not in
        // the middle of it.
        PostMessageA(window, WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(ScrMainOn("kosaver.scr /s", GetModuleHandleA(nullptr), TestSaverProc, nullptr, nullptr, 0), 2);
    ASSERT_NE(seen.second_run, -1) << "the saver ticked";
    EXPECT_TRUE(seen.running) << "the system is told a saver runs";
    EXPECT_EQ(seen.host_running, 1);
    EXPECT_EQ(seen.second_run, 2) << "a second ScrMain during the run";
    EXPECT_EQ(seen.set_prefs, 0);
    EXPECT_EQ(seen.hide_about, 0) << "the preferences cannot change during the run";
    // Starts as TRUE so that a failed query cannot pass for a cleared flag.
    BOOL running = TRUE;
    SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    EXPECT_FALSE(running) << "and that it no longer runs";
    EXPECT_EQ(host_running, 0);
    EXPECT_TRUE(TimerThreadHandles().empty()) << "the run waited for its timer thread";
}

TEST_F(RealRun, APreviewRunsInsideTheGivenWindowUntilItGoes)
{
    HWND parent = CreateHostWindow(240, 180);
    HWND preview = nullptr;
    app.tick_answer = 20;
    app.on_tick = [&](HWND window) {
        // Only the first tick acts; by then the preview window exists and is known to be running.
        if (!preview) {
            preview = window;
            // Windows destroys child windows with their parent, so this ends the preview without
            // any WM_CLOSE being posted to it.
            DestroyWindow(parent);
        }
    };
    const std::string line = "kosaver.scr /p " + Number(parent, "%lu");
    EXPECT_EQ(ScrMainOn(line.c_str(), GetModuleHandleA(nullptr), TestSaverProc, nullptr, nullptr, 0), 2);
    EXPECT_NE(preview, nullptr);
    EXPECT_FALSE(IsWindow(parent));
}

TEST_F(RealRun, WithoutTimersTheSaverRunsWithoutTicks)
{
    PrefsChange off([](HostPrefs& p) { p.no_timers = 1; });
    // With no ticks there is no callback to close the saver from, and ScrMainOn holds this thread
    // until the run ends. A second thread looks for the window up to 500 times, 20 ms apart, which
    // is at least 10 seconds.
    std::thread closer([] {
        HWND window = nullptr;
        for (int i = 0; i < 500 && !window; ++i) {
            Sleep(20);
            window = FindWindowA(kSaverClassName, "SaverWindow");
        }
        // Leaves the saver up for a while, so that a timer started in spite of no_timers would
        // have time to tick and be caught below.
        Sleep(300);
        PostMessageA(window, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(ScrMainOn("kosaver.scr /s", GetModuleHandleA(nullptr), TestSaverProc, nullptr, nullptr, 0), 2);
    closer.join();
    EXPECT_TRUE(app.tick_times.empty());
}

TEST_F(RealRun, ASaverThatCannotBeCreatedEndsWithTwo)
{
    // Without its class the saver window cannot be created, which makes the real CreateSaverWindow
    // fail.
    UnregisterClassA(kSaverClassName, GetModuleHandleA(nullptr));
    const HostActions actions = {CreatePreviewWindow, CreateSaverWindow, RecordConfigure, RecordAbout,
                                 RecordChangePassword};
    EXPECT_EQ(RunHost(GetModuleHandleA(nullptr), actions, "kosaver.scr /s"), 2) << "no saver class";
    // Later tests in this process need the class again.
    RegisterTestSaverClass();
}

// A window of the previewer's class, with or without its screen child.
class Previewer : public ::testing::Test {
protected:
    // Opens a frame that can be found by the class name, with a first child as its screen if
    // asked. The class stays registered after the first call; registering it again fails
    // harmlessly, so the result is not looked at.
    HWND Open(bool with_screen)
    {
        WNDCLASSA previewer_class = {};
        previewer_class.lpfnWndProc = DefWindowProcA;
        previewer_class.hInstance = GetModuleHandleA(nullptr);
        previewer_class.lpszClassName = "vantage";
        RegisterClassA(&previewer_class);
        frame_ = CreateWindowExA(0, "vantage", "Vantage", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 260, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        if (with_screen)
            screen_ = CreateWindowExA(0, "STATIC", nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 200, 150, frame_, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
        return frame_;
    }
    void TearDown() override
    {
        // Also destroys screen_, its child. A frame left open would break the test that needs no
        // previewer window to exist.
        if (frame_)
            DestroyWindow(frame_);
    }
    HWND frame_ = nullptr;
    HWND screen_ = nullptr;
};

// The word after p must be the whole name, in either case: "VANTAGE and more" matches because the
// name ends at the space, while "vantagex" does not.
TEST_F(Previewer, IsAskedForByName)
{
    Open(true);
    EXPECT_EQ(FindPreviewer("p vantage"), screen_);
    EXPECT_EQ(FindPreviewer("p VANTAGE and more"), screen_);
    EXPECT_EQ(FindPreviewer("p 1234"), nullptr);
    EXPECT_EQ(FindPreviewer("p vantagex"), nullptr);

    recorded = {};
    EXPECT_EQ(RunHost(GetModuleHandleA(nullptr), kRecordingActions, "kosaver.scr /p Vantage"), 2);
    EXPECT_EQ(recorded.action, "preview");
    EXPECT_EQ(recorded.window, screen_) << "the preview goes into the previewer's first child";
}

TEST_F(Previewer, WithoutItsScreenItSaysSo)
{
    Open(false);
    // Has to exist before the lookup, which brings up the box. The lookup can return before the
    // box has been seen, so the test then pumps messages until it is.
    BoxWatcher box("Vantage");
    EXPECT_EQ(FindPreviewer("p vantage"), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return box.seen(); }, kPatience));
    EXPECT_EQ(box.text(), "Vantage was there, but not its child. Check you have the latest version.");
}

TEST_F(Previewer, WhenItCannotBeStartedItSaysSo)
{
    // No window of the previewer and no previewer program beside this one.
    ASSERT_EQ(FindWindowA("vantage", nullptr), nullptr);
    BoxWatcher box("Vantage");
    EXPECT_EQ(FindPreviewer("p vantage"), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return box.seen(); }, kPatience));
    EXPECT_EQ(box.text(),
              "Vantage was not present: and there was an error attempting to load it. Check that an up-to-date "
              "version is in the current path.");
}

} // namespace

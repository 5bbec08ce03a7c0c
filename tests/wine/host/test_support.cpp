// Host support: the version query, the diagnostic lines and error boxes that
// stay silent unless debug messages are on, the close of the host, and the
// About box.

#include "host_test.h"

#include <cstring>
#include <mutex>

using namespace host_test;

namespace {

// What reaches the debugger output, caught on its way there.
std::vector<std::string> debug_output;
// The handler runs on whichever thread writes a debug line, so appending to the list and copying
// it out both take this lock.
std::mutex debug_output_lock;

// OutputDebugStringA raises DBG_PRINTEXCEPTION_C with two arguments, the length and then the
// address of the text. Catching that exception shows the line without a debugger attached.
LONG CALLBACK CatchDebugOutput(EXCEPTION_POINTERS* info)
{
    if (info->ExceptionRecord->ExceptionCode == DBG_PRINTEXCEPTION_C &&
        info->ExceptionRecord->NumberParameters >= 2) {
        std::lock_guard<std::mutex> hold(debug_output_lock);
        // The text belongs to the caller and is good only while the exception is being handled, so
        // a copy is stored.
        debug_output.emplace_back(reinterpret_cast<const char*>(info->ExceptionRecord->ExceptionInformation[1]));
    }
    // Passing the exception on lets OutputDebugStringA finish through its own handler, and leaves
    // unrelated exceptions to theirs.
    return EXCEPTION_CONTINUE_SEARCH;
}

// Gives each test an empty list and a handler that lives only as long as the test.
class DebugOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        debug_output.clear();
        // The 1 puts this handler at the head of the chain. It is installed after the list is
        // emptied, so nothing can be appended during the clear.
        handler_ = AddVectoredExceptionHandler(1, CatchDebugOutput);
    }
    void TearDown() override { RemoveVectoredExceptionHandler(handler_); }
    // Returns a copy taken under the lock, so a test can go through it while other threads still
    // write lines.
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> hold(debug_output_lock);
        return debug_output;
    }
    void* handler_ = nullptr;
};

// The capacity counts the terminating NUL while the result does not: a capacity of 3 holds "1."
// and its NUL and gives 2, and a capacity of 1 holds the NUL alone and gives 0.
TEST(HostVersion, CopiesWhatFitsAndTellsItsLength)
{
    struct Case {
        int capacity;
        const char* copied;
        int result;
    } cases[] = {{3, "1.", 2}, {4, "1.5", 3}, {5, "1.5s", 4}, {50, "1.5s", 4}, {1, "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        char buffer[64];
        // With the buffer full of '#', the comparison succeeds only if the call wrote the
        // terminator itself.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(ScrGetVersion(buffer, c.capacity), c.result);
        EXPECT_STREQ(buffer, c.copied);
    }
    EXPECT_EQ(ScrGetVersion(nullptr, 0), 4) << "a null buffer gives the whole length";
    char untouched = '#';
    EXPECT_EQ(ScrGetVersion(&untouched, 0), 0) << "no room even for the NUL";
    EXPECT_EQ(untouched, '#');
}

TEST_F(DebugOutput, LinesAreSilentUnlessDebugMessagesAreOn)
{
    HostDebugLine("a line nobody sees");
    HostDebugLinePrefixed("full DefSaverProc", "nor this");
    EXPECT_TRUE(Lines().empty());
    // Nothing is watching for a box here, so the call has to come back with 0 by itself.
    EXPECT_EQ(HostErrorBox(nullptr, "no box", "Caption"), 0);

    PrefsChange on([](HostPrefs& p) { p.debug_messages = 1; });
    HostDebugLine("NeedPassword? Checking the timer");
    HostDebugLinePrefixed("full DefSaverProc", "WM_CREATE...");
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    // Both forms end in underscores, two spaces and "\n\r", in that order. The prefixed form puts
    // a colon and a space after its prefix and has the shorter run of underscores.
    EXPECT_EQ(lines[0], "NeedPassword? Checking the timer___________  \n\r");
    EXPECT_EQ(lines[1], "full DefSaverProc: WM_CREATE..._________  \n\r");
}

TEST_F(DebugOutput, ALongLineIsCutToTwoHundredBytesKeepingItsEnding)
{
    PrefsChange on([](HostPrefs& p) { p.debug_messages = 1; });
    const std::string long_text(400, 'x');
    HostDebugLine(long_text.c_str());
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The two hundred bytes include the NUL, which leaves 199 characters. The ending takes 15 of
    // them, so 184 remain for the 400 given.
    EXPECT_EQ(lines[0].size(), 199u);
    EXPECT_EQ(lines[0].substr(lines[0].size() - 15), "___________  \n\r");
}

TEST_F(DebugOutput, TheHostTellsWhatItDoesWhenAskedTo)
{
    PrefsChange on([](HostPrefs& p) { p.debug_messages = 1; });
    ResetApp();
    RegisterTestSaverClass();
    HWND parent = CreateHostWindow(120, 90);
    HWND preview = CreatePreviewWindow(parent);
    ASSERT_NE(preview, nullptr);
    // Destroying the parent also destroys its child, the preview, which brings on the WM_DESTROY
    // lines checked below.
    DestroyWindow(parent);
    PumpFor(20);
    const std::vector<std::string> lines = Lines();
    // Looks for a whole line at any position, because the host may write other lines between the
    // expected ones.
    auto has = [&](const std::string& line) {
        for (const std::string& l : lines)
            if (l == line)
                return true;
        return false;
    };
    EXPECT_TRUE(has("preview DefSaverProc: WM_CREATE..._________  \n\r"));
    EXPECT_TRUE(has("preview DefSaverProc: WM_DESTROY: tidying up_________  \n\r"));
    EXPECT_TRUE(has("preview DefSaverProc: POSTQUITMESSAGE from WM_DESTROY!!_________  \n\r"));
}

TEST_F(DebugOutput, ErrorBoxesShowOnlyWithDebugMessages)
{
    PrefsChange on([](HostPrefs& p) { p.debug_messages = 1; });
    // The watcher must exist before the box opens, since the next call does not return until the
    // box is answered.
    BoxWatcher box("ThreadTimer error");
    EXPECT_EQ(HostErrorBox(nullptr, "Not all threads have terminated", "ThreadTimer error"), IDOK);
    EXPECT_TRUE(box.seen());
    EXPECT_EQ(box.text(), "Not all threads have terminated");
}

TEST_F(DebugOutput, ClosingTwiceFindsNothingToClose)
{
    PrefsChange on([](HostPrefs& p) { p.debug_messages = 1; });
    EnsureHostInitialised();
    // The first close needs an initialised host, whatever state an earlier test left behind.
    if (!HostInitialised())
        InitialiseHost();
    EXPECT_EQ(CloseHost(), 1);
    EXPECT_FALSE(HostInitialised());
    // Drops the lines of the first close, so that the count below covers the second one alone.
    debug_output.clear();
    // The result is 1 even with nothing to close; only the debug lines tell the two cases apart.
    EXPECT_EQ(CloseHost(), 1);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Quillon: closing process...___________  \n\r");
    EXPECT_EQ(lines[1], "nothing to close!___________  \n\r");
    // Besides checking the result, this brings the host back up for the tests that follow.
    EXPECT_EQ(InitialiseHost(), 1) << "a host without the monitor control's classes still initialises";
    EXPECT_TRUE(HostInitialised());
}

TEST(AboutBox, ShowsTheVersionAfterTheGroupCaption)
{
    // The box is answered from a thread of its own once its text is read.
    std::string group;
    // Ends the watcher early if the box call returns without a box being found; otherwise it tries
    // 500 times, 20 ms apart, about ten seconds.
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        for (int i = 0; i < 500 && !done; ++i) {
            HWND box = FindWindowA("#32770", "About Quillon");
            // A modal dialog is shown after its WM_INITDIALOG has run, so text set there is in
            // place once the box is visible.
            if (box && IsWindowVisible(box)) {
                char text[128] = "";
                GetDlgItemTextA(box, IDC_ABOUT_GROUP, text, sizeof text);
                group = text;
                PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                return;
            }
            Sleep(20);
        }
    });
    EXPECT_EQ(DoAboutBox(nullptr), IDOK);
    done = true;
    // The watcher writes the caption without a lock, so it may be read only after the join.
    watcher.join();
    EXPECT_EQ(group, "Quillon v1.5s");
    EXPECT_EQ(has_user_dialog, 0) << "this program brings no About box of its own";
}

namespace {

struct TextFit {
    std::string text;
    int needed_width, room_width, needed_height, room_height;
};

// Every text of the box's controls measured in the box's own font: the
// width and height its one line needs beside the room its control gives
// (a group box keeps room for its frame on both sides of the caption).
std::vector<TextFit> MeasureTexts(HWND box)
{
    std::vector<TextFit> fits;
    HDC dc = CreateCompatibleDC(nullptr);
    // The font stays the dialog's property: it is selected out again at the end and not deleted.
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(box, WM_GETFONT, 0, 0)));
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[32] = {}, text[128] = {};
        GetClassNameA(child, name, sizeof name);
        GetWindowTextA(child, text, sizeof text);
        const LONG style = GetWindowLongA(child, GWL_STYLE);
        // The types up to SS_RIGHT are left, centred and right-aligned text; icons and frames have
        // higher values and are passed over.
        const bool is_static = lstrcmpiA(name, "Static") == 0 && (style & SS_TYPEMASK) <= SS_RIGHT;
        // A group box is a Button by class, so the style has to tell it from the OK button.
        const bool is_group = lstrcmpiA(name, "Button") == 0 && (style & BS_TYPEMASK) == BS_GROUPBOX;
        if (!*text || !(is_static || is_group))
            continue;
        RECT needed = {0, 0, 0, 0}, room;
        // DT_CALCRECT only measures and draws nothing. On a single line, text that would have to
        // wrap shows up as too wide.
        DrawTextA(dc, text, -1, &needed, DT_CALCRECT | DT_SINGLELINE);
        GetClientRect(child, &room);
        // A group box gives up 16 pixels of width, so 200 leave 184 for the caption. Its height
        // room is set to the needed height, so only the caption's width is really tested.
        fits.push_back({text, needed.right, is_group ? room.right - 16 : room.right, needed.bottom,
                        is_group ? needed.bottom : room.bottom});
    }
    SelectObject(dc, previous);
    DeleteDC(dc);
    return fits;
}

} // namespace

TEST(AboutBox, EveryLineFitsWholeInItsControl)
{
    std::vector<TextFit> fits;
    std::thread watcher([&] {
        for (int i = 0; i < 500; ++i) {
            HWND box = FindWindowA("#32770", "About Quillon");
            if (box && IsWindowVisible(box)) {
                // The controls must be measured before OK is posted, because closing the box
                // destroys them.
                fits = MeasureTexts(box);
                PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                return;
            }
            Sleep(20);
        }
    });
    EXPECT_EQ(DoAboutBox(nullptr), IDOK);
    watcher.join();
    // Without this minimum the loop below would pass even if no box had been found and nothing
    // measured.
    ASSERT_GE(fits.size(), 10u) << "the nine lines and the group's caption";
    for (const TextFit& fit : fits) {
        EXPECT_LE(fit.needed_width, fit.room_width) << "\"" << fit.text << "\" is cut short";
        EXPECT_LE(fit.needed_height, fit.room_height) << "\"" << fit.text << "\" is cut off below";
    }
}

TEST(HostStrings, EveryStringTheHostNamesIsThere)
{
    struct Case {
        UINT id;
        const char* text;
    } cases[] = {
        {IDS_SAVER_NAME, "Kosaver"},
        {IDS_PREVIEWER_NAME, "Vantage"},
        {IDS_PREVIEWER_NOT_FOUND, "Vantage could not be found."},
        {IDS_SETTINGS_KEY, "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers"},
        {IDS_PASSWORD_DELAY, "Password Delay"},
        {IDS_PASSWORD_DELAY_INDEX, "Password Delay Index"},
        {IDS_MOUSE_THRESHOLD, "Mouse Threshold"},
        {IDS_MOUSE_THRESHOLD_INDEX, "Mouse Threshold Index"},
        {IDS_MOUSE_CORNERS, "Mouse Corners"},
        {IDS_MUTE_SOUND, "Mute Sound"},
        {IDS_ACTIVE_CONFIG, "Active Config"},
        {IDS_MPR_LIBRARY, "MPR.DLL"},
        {IDS_MPR_CHANGE_ENTRY, "PwdChangePasswordA"},
        {IDS_MPR_PROVIDER_KEY, "SCRSAVE"},
        {IDS_USE_PASSWORD_KEY, "Control Panel\\Desktop"},
        {IDS_USE_PASSWORD_VALUE, "ScreenSaveUsePassword"},
        {IDS_PASSWORD_PROVIDER, "PASSWORD.CPL"},
        {IDS_PASSWORD_VERIFY_ENTRY, "VerifyScreenSavePwd"},
        {IDS_ALWAYS_PASSWORD, "This screensaver always uses a password"},
        {IDS_NEVER_PASSWORD, "This screensaver never requires a password"},
    };
    EnsureHostInitialised();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const HostString s = LoadHostString(c.id);
        EXPECT_TRUE(s.loaded);
        EXPECT_STREQ(s.text, c.text);
    }
    // This text runs to well over a hundred characters, so the call names its larger capacity
    // explicitly.
    const auto long_message = LoadHostString<kHostMessageCapacity>(IDS_PREVIEWER_START_FAILED);
    EXPECT_STREQ(long_message.text,
                 "Vantage was not present: and there was an error attempting to load it. Check that an up-to-date "
                 "version is in the current path.");
    EXPECT_FALSE(LoadHostString(4321).loaded) << "a missing entry";
    EXPECT_NE(LoadIconA(host_instance, MAKEINTRESOURCEA(IDI_QUILLON)), nullptr);
}

} // namespace

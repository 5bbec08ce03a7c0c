// The configuration dialog under Wine, worked through its controls: what the
// General page shows, what each change writes and tells at once, Cancel and
// OK, the System Agent, help, the About item, a running saver and previews
// that hear of changes, the configuration command lines, and labels that fit.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "config_fixture.h"
#include "host/defsaverproc.h"
#include "host/entry.h"
#include "host/password.h"
#include "host/saver_windows.h"
#include "host/timer.h"

#include <psapi.h>

using namespace config_test;

namespace {

constexpr int kPreviewMonitorId = 100;  // in the test's application page 2003

// One call to the help viewer, with the file name and table copied so that a test can check them
// after the call has returned.
struct HelpCall {
    HWND window;
    std::string file;
    UINT command;
    std::vector<DWORD> table;  // up to and with the ending 0,0 pair
};
// Kept in the order of the calls, since the tests pick entries by index; SetUp empties it.
std::vector<HelpCall> help_calls;

// Has WinHelpA's signature, so a test can put it into config_help_viewer and see the calls without
// a help window opening.
BOOL WINAPI RecordHelp(HWND window, LPCSTR file, UINT command, ULONG_PTR data)
{
    HelpCall call = {window, file ? file : "", command, {}};
    // Copies the ending 0,0 pair before it stops, so a table for one control arrives as four
    // numbers, such as 3643, 3106, 0, 0. A null pointer leaves the table empty; any other value
    // must point to a table that ends this way.
    for (const DWORD* pair = reinterpret_cast<const DWORD*>(data); pair; pair += 2) {
        call.table.push_back(pair[0]);
        call.table.push_back(pair[1]);
        if (pair[0] == 0 && pair[1] == 0)
            break;
    }
    help_calls.push_back(call);
    return TRUE;
}

// The help context the table gives a control, or 0.
DWORD ContextOf(const std::vector<DWORD>& table, DWORD id)
{
    // Ids stand at even places and contexts at odd ones. Stepping by two keeps a context from
    // being taken for an id.
    for (size_t i = 0; i + 1 < table.size(); i += 2)
        if (table[i] == id)
            return table[i + 1];
    return 0;
}

// IsWindowVisible is also false when a parent is hidden, so a control on a page that is not in
// front counts as not shown.
bool Shown(HWND control) { return IsWindowVisible(control) != FALSE; }

BOOL CALLBACK ListVisibleWindow(HWND window, LPARAM lparam)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(window)) {
        char name[64] = {}, narrow[64] = {};
        wchar_t caption[64] = {};
        GetClassNameA(window, name, sizeof name);
        // Reads the caption without sending WM_GETTEXT, so a window whose thread is not handling
        // messages cannot hold up the failure report.
        InternalGetWindowText(window, caption, 64);
        WideCharToMultiByte(CP_ACP, 0, caption, -1, narrow, sizeof narrow, nullptr, nullptr);
        *reinterpret_cast<std::string*>(lparam) += std::string(name) + " \"" + narrow + "\"; ";
    }
    // TRUE keeps EnumWindows going to the next window.
    return TRUE;
}

// The visible top-level windows of this process, for a failure's message.
std::string VisibleWindows()
{
    std::string list;
    EnumWindows(ListVisibleWindow, reinterpret_cast<LPARAM>(&list));
    return list;
}

// GetWindowTextA sends WM_GETTEXT to windows of this process, so from a helper thread it returns
// only while the window's own thread handles messages. Longer texts are cut at 255 characters.
std::string TextOf(HWND window)
{
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string EntryText(HWND list, int index)
{
    // CB_GETLBTEXT is not told the buffer's size, so this has to be larger than the longest entry.
    // An index without an entry leaves it empty.
    char text[128] = {};
    SendMessageA(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
}

// The user picks a corner state through the monitor control's menu, from
// a helper thread while the sheet runs.
void PickCornerInSheet(HWND control, int corner, int state)
{
    const RECT& r = GetMonitorLayout().corners[corner];
    // Posted, not sent: the control opens a menu with a loop of its own, and a sent message could
    // stay unanswered until that menu closes.
    PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + 12, r.top + 11));
    // "#32768" is the system's window class for menus. The keys below must not be posted before
    // the menu is there to take them.
    ASSERT_NE(WaitForWindow("#32768", nullptr), nullptr) << "no corner menu";
    // The first Down selects the first entry, so state 0 takes one press and state 2 takes three.
    for (int i = 0; i <= state; ++i)
        PostMessageA(control, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(control, WM_KEYDOWN, VK_RETURN, 0);
}

// Gives each test an empty registry key, no agents and empty records. TearDown also puts back the
// process-wide variables a test may change, and it runs even when an ASSERT ends the test early.
class ConfigDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        DeleteSettings();
        RemoveAgents();
        // These two belong to the whole process and outlive a test, so one test's detection result
        // would otherwise be there for the next.
        saved_result_ = agent_detection_result;
        saved_shown_ = agent_warning_shown;
        help_calls.clear();
        SaverSettingsMessages().clear();
    }
    void TearDown() override
    {
        RemoveAgents();
        DeleteSettings();
        agent_detection_result = saved_result_;
        agent_warning_shown = saved_shown_;
        config_help_viewer = WinHelpA;
        host_callbacks.page_proc = nullptr;
    }
    // The settings a test starts from.
    void Preset()
    {
        // The delay is stored in seconds whatever the unit: 120 with unit entry 1, minutes, shows
        // as 2 in the box. The threshold 200 goes with entry 1, Normal.
        SetWord("Password Delay", 120);
        SetWord("Password Delay Index", 1);
        SetWord("Mouse Threshold", 200);
        SetWord("Mouse Threshold Index", 1);
        SetText("Mouse Corners", "Y-N-");
        SetWord("Mute Sound", 1);
    }
    PrefsScope prefs_;
    int saved_result_ = 0, saved_shown_ = 0;
};

} // namespace

// ---- What the page shows ----

TEST_F(ConfigDialogTest, TheSystemAgentAnswerIsTheHotCornerLibrarysWhenThereIsOne)
{
    // With Cornice installed its answer counts even when it is 0: the fourth row has Sage say 1
    // and Cornice 0, and expects 0. Sage's answer counts only in the second row, where it is
    // alone.
    struct Case {
        bool sage;
        int sage_answer;
        bool cornice;
        int cornice_answer;
        int expected;
    } cases[] = {
        {false, 0, false, 0, 0},
        {true, 1, false, 0, 1},
        {false, 0, true, 7, 7},
        {true, 1, true, 0, 0},
        {true, 0, true, 2, 2},
    };
    for (const Case& c : cases) {
        InstallAgents(c.sage, c.sage_answer, c.cornice, c.cornice_answer);
        EXPECT_EQ(DetectSystemAgent(), c.expected) << "Sage " << c.sage << ", Cornice " << c.cornice;
        EXPECT_EQ(agent_detection_result, c.expected);
        // Each installed library is asked exactly once, even when the other's answer is the one
        // that counts.
        EXPECT_EQ(Number("KOSAVER_SAGE_DETECT_CALLS"), c.sage ? 1 : 0);
        EXPECT_EQ(Number("KOSAVER_CORNICE_DETECT_CALLS"), c.cornice ? 1 : 0);
    }
}

TEST_F(ConfigDialogTest, TheCornerTextSaysWhetherASystemAgentRuns)
{
    // Just one of the two texts may show in each pass. The agent is installed only for answer 1,
    // so answer 0 stands for a machine without one.
    for (int answer : {0, 1}) {
        InstallAgents(answer != 0, answer, false, 0);
        RunConfigDialog(nullptr, 0, [&](const Sheet& s) {
            EXPECT_EQ(Shown(s.Item(IDC_AGENT_TEXT)), answer != 0) << "agent " << answer;
            EXPECT_EQ(Shown(s.Item(IDC_NO_AGENT_TEXT)), answer == 0) << "agent " << answer;
        });
    }
}

TEST_F(ConfigDialogTest, ThePageShowsTheSettingsTheRegistryHolds)
{
    Preset();
    // Replaces the corners from Preset with a text whose last place is set too, so each of the
    // four positions is checked.
    SetText("Mouse Corners", "YN-N");
    RunConfigDialog(nullptr, 0, [](const Sheet& s) {
        EXPECT_EQ(TextOf(s.sheet), kSheetCaption);
        EXPECT_EQ(TextOf(s.Item(IDC_DELAY_EDIT)), "2");  // 120 seconds in minutes
        EXPECT_EQ(SendMessageA(s.Item(IDC_DELAY_UNIT), CB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(EntryText(s.Item(IDC_DELAY_UNIT), 0), "seconds");
        EXPECT_EQ(EntryText(s.Item(IDC_DELAY_UNIT), 1), "minutes");
        int low = -1, high = -1;
        // UDM_GETRANGE32 returns the limits through pointers, which works here because the sheet
        // belongs to this process.
        SendMessageA(s.Item(IDC_DELAY_SPIN), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                     reinterpret_cast<LPARAM>(&high));
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, 99);
        // The buddy is the edit box that the arrows change; without this link they would not move
        // the number.
        EXPECT_EQ(SendMessageA(s.Item(IDC_DELAY_SPIN), UDM_GETBUDDY, 0, 0),
                  reinterpret_cast<LRESULT>(s.Item(IDC_DELAY_EDIT)));
        const char* mouse[] = {"High", "Normal", "Low", "Keyboard only (ignore mouse movement)"};
        ASSERT_EQ(SendMessageA(s.Item(IDC_MOUSE_LIST), CB_GETCOUNT, 0, 0), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(EntryText(s.Item(IDC_MOUSE_LIST), i), mouse[i]);
        EXPECT_EQ(SendMessageA(s.Item(IDC_MOUSE_LIST), CB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(IsDlgButtonChecked(s.page, IDC_MUTE), static_cast<UINT>(BST_CHECKED));
        EXPECT_TRUE(Shown(s.Item(IDC_MUTE)));
        EXPECT_FALSE(Shown(s.Item(IDC_ACTIVE_CONFIG)));  // the application does not allow it
        EXPECT_FALSE(IsWindowEnabled(s.Item(IDC_ACTIVE_CONFIG)));
        EXPECT_FALSE(Shown(s.Item(IDC_PASSWORD_POLICY)));
        uint8_t corners[kCornerCount];
        // The control keeps its corner states in its window style. "YN-N" has to come out as now,
        // never, default, never, in the order of the letters.
        DecodeCorners(GetWindowLongA(s.Item(IDC_CORNERS), GWL_STYLE), corners);
        const uint8_t expected[kCornerCount] = {CORNER_NOW, CORNER_NEVER, CORNER_DEFAULT, CORNER_NEVER};
        EXPECT_EQ(0, memcmp(corners, expected, sizeof corners));
        // The kind of monitor sits in other bits of the same style, so writing the corners must
        // leave those bits alone.
        EXPECT_EQ(GetWindowLongA(s.Item(IDC_CORNERS), GWL_STYLE) & MS_KINDMASK, MS_CORNERS);
    });
}

TEST_F(ConfigDialogTest, AFixedPasswordPolicyReplacesTheDelayRow)
{
    // The third row sets both policies at once: the text for "always" wins.
    struct Case {
        int always, never;
        const char* text;
    } cases[] = {
        {1, 0, "This screensaver always uses a password"},
        {0, 1, "This screensaver never requires a password"},
        {1, 1, "This screensaver always uses a password"},
    };
    for (const Case& c : cases) {
        host_prefs.always_require_password = c.always;
        host_prefs.never_require_password = c.never;
        RunConfigDialog(nullptr, 0, [&](const Sheet& s) {
            EXPECT_TRUE(Shown(s.Item(IDC_PASSWORD_POLICY)));
            EXPECT_EQ(TextOf(s.Item(IDC_PASSWORD_POLICY)), c.text);
            // All five parts of the row are hidden. The three that take input must be disabled as
            // well, or the keyboard could still reach them.
            for (int id : {IDC_WAIT_LABEL, IDC_DELAY_EDIT, IDC_DELAY_SPIN, IDC_DELAY_UNIT, IDC_DELAY_TRAILER})
                EXPECT_FALSE(Shown(s.Item(id))) << "control " << id;
            for (int id : {IDC_DELAY_EDIT, IDC_DELAY_SPIN, IDC_DELAY_UNIT})
                EXPECT_FALSE(IsWindowEnabled(s.Item(id))) << "control " << id;
            // A change elsewhere leaves the delay as it was.
            s.SelectEntry(IDC_MOUSE_LIST, 2);
            // Nothing was stored, so 60 seconds is the default. The write caused by the mouse list
            // has to store that, not something read from the hidden box.
            EXPECT_EQ(Word("Password Delay"), 60);
        });
        // SetUp clears the registry only once per test, so each policy needs its own clean start.
        DeleteSettings();
    }
}

// ---- Live changes ----

TEST_F(ConfigDialogTest, EachChangeIsWrittenAtOnceAsTheControlsRead)
{
    // The number in the box is multiplied by the unit: 3 in minutes gives 180 seconds, and 5
    // switched from seconds to minutes gives 300. Numbers may be hexadecimal or octal, so 0x1F is
    // 31 and 017 is 15. An empty box or a word keeps the stored 45.
    struct Case {
        const char* what;
        DWORD delay, delay_index;
        std::function<void(const Sheet&)> change;
        long long expected_delay, expected_delay_index, expected_threshold, expected_threshold_index;
    } cases[] = {
        {"typing 3 into a delay shown in minutes", 120, 1, [](const Sheet& s) { s.Type(IDC_DELAY_EDIT, "3"); },
         180, 1, 200, 1},
        {"switching seconds to minutes with 5 in the box", 5, 0,
         [](const Sheet& s) { s.SelectEntry(IDC_DELAY_UNIT, 1); }, 300, 1, 200, 1},
        {"a hexadecimal number of seconds", 60, 0, [](const Sheet& s) { s.SetEditText(IDC_DELAY_EDIT, "0x1F"); },
         31, 0, 200, 1},
        {"an octal number of seconds", 60, 0, [](const Sheet& s) { s.SetEditText(IDC_DELAY_EDIT, "017"); }, 15, 0,
         200, 1},
        {"an emptied delay box", 45, 0, [](const Sheet& s) { s.SetEditText(IDC_DELAY_EDIT, ""); }, 45, 0, 200, 1},
        {"text that is no number", 45, 0, [](const Sheet& s) { s.SetEditText(IDC_DELAY_EDIT, "soon"); }, 45, 0, 200,
         1},
        {"keyboard only", 60, 0, [](const Sheet& s) { s.SelectEntry(IDC_MOUSE_LIST, 3); }, 60, 0, 999999, 3},
        {"high sensitivity", 60, 0, [](const Sheet& s) { s.SelectEntry(IDC_MOUSE_LIST, 0); }, 60, 0, 0, 0},
        {"low sensitivity, whose string has a blank after the comma", 60, 0,
         [](const Sheet& s) { s.SelectEntry(IDC_MOUSE_LIST, 2); }, 60, 0, 400, 2},
    };
    InstallAgents(true, 1, false, 0);
    for (const Case& c : cases) {
        DeleteSettings();
        SetWord("Password Delay", c.delay);
        SetWord("Password Delay Index", c.delay_index);
        SetWord("Mouse Threshold", 200);
        SetWord("Mouse Threshold Index", 1);
        // The agents are installed once for the whole table, so the count has to be cleared for
        // each row.
        SetVariable("KOSAVER_SAGE_CHANGED_CALLS", nullptr);
        RunConfigDialog(nullptr, 0, [&](const Sheet& s) {
            c.change(s);
            SCOPED_TRACE(c.what);
            EXPECT_EQ(Word("Password Delay"), c.expected_delay);
            EXPECT_EQ(Word("Password Delay Index"), c.expected_delay_index);
            EXPECT_EQ(Word("Mouse Threshold"), c.expected_threshold);
            EXPECT_EQ(Word("Mouse Threshold Index"), c.expected_threshold_index);
            // Worked out from the row itself. Only the emptied box and the word that is no number
            // end up with the values they started from, so those two rows expect no call.
            const bool changed = c.expected_delay != c.delay || c.expected_delay_index != c.delay_index ||
                                 c.expected_threshold != 200 || c.expected_threshold_index != 1;
            EXPECT_EQ(Number("KOSAVER_SAGE_CHANGED_CALLS"), changed ? 1 : 0)
                << "the System Agent hears of changes only";
            s.PressOk();
        });
    }
}

namespace {

// The platform's password switch, on for one test and put back afterwards.
class PasswordSwitchOn {
public:
    PasswordSwitchOn()
    {
        RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                        nullptr);
        // The size limits the read to a DWORD. A missing value makes the query fail and leaves
        // existed_ false.
        DWORD size = sizeof old_;
        existed_ = RegQueryValueExA(key_, kName, nullptr, nullptr, reinterpret_cast<BYTE*>(&old_), &size) ==
                   ERROR_SUCCESS;
        const DWORD on = 1;
        RegSetValueExA(key_, kName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
    }
    // Deletes the value when there was none before, instead of writing 0, so the registry ends up
    // as it was found.
    ~PasswordSwitchOn()
    {
        if (existed_)
            RegSetValueExA(key_, kName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_), sizeof old_);
        else
            RegDeleteValueA(key_, kName);
        RegCloseKey(key_);
    }

private:
    static constexpr const char* kName = "ScreenSaveUsePassword";
    HKEY key_ = nullptr;
    DWORD old_ = 0;
    bool existed_ = false;
};

// A saver window started now reads the settings; is the password asked when
// it closes one second after its delay?
bool SaverAsksAfterItsDelay()
{
    // Declared first, so the switch is on before the saver window is created and stays on until
    // after the question has been asked.
    PasswordSwitchOn use_password;
    HWND saver = CreateSaverWindow();
    // A window that cannot be created counts as "not asked", which fails the caller's expectation.
    if (!saver)
        return false;
    // Moves the start into the past instead of waiting. With a delay of 45 seconds it lies 46000
    // ms back, one second beyond the delay. The arithmetic is unsigned, as the tick count is, so
    // it also holds across a wrap.
    saver_state.start_tick = GetTickCount() - (static_cast<DWORD>(saver_state.password_delay) * 1000u + 1000u);
    const bool asked = NeedPassword() != 0;
    DestroyWindow(saver);
    MSG msg;
    // Closing the saver window posts WM_QUIT. It is taken off the queue but not acted on, because
    // if left there it would end the next message loop on this thread.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message != WM_QUIT)
            DispatchMessageA(&msg);
    return asked;
}

} // namespace

TEST_F(ConfigDialogTest, ATypedDelayOutsideTheBoxsRangeIsStoredWithinIt)
{
    RegisterTestSaverClass();
    // The box holds 0 to 99 of either unit, so 100 becomes 99 seconds or 99 minutes, which is 5940
    // seconds. A number too long for 32 bits is also held at 99 rather than wrapping. Text that is
    // no number keeps the 45 set beforehand.
    struct Case {
        const char* typed;
        DWORD unit;
        long long stored;     // seconds
        const char* shown;    // in the box once the user has left it
    } cases[] = {
        {"-1", 0, 0, "0"},
        {"100", 0, 99, "99"},
        {"99999999999", 0, 99, "99"},
        {"abc", 0, 45, "45"},
        {"", 0, 45, "45"},
        {"-1", 1, 0, "0"},
        {"100", 1, 5940, "99"},
        {"99999999999", 1, 5940, "99"},
        {"abc", 1, 2700, "45"},
        {"", 1, 2700, "45"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "typed \"" << c.typed << "\" in unit " << c.unit);
        DeleteSettings();
        // 45 seconds and 2700 seconds both show as 45 in their unit, so rows that keep the old
        // value expect the same text.
        SetWord("Password Delay", c.unit ? 2700 : 45);
        SetWord("Password Delay Index", c.unit);
        RunConfigDialog(nullptr, 0, [&](const Sheet& s) {
            // Focus moves on the page's own thread, as the user's Tab would.
            SendMessageA(s.page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(s.Item(IDC_DELAY_EDIT)), TRUE);
            s.Type(IDC_DELAY_EDIT, c.typed);
            // With no characters to type, the box has to be emptied by setting its text.
            if (!*c.typed)
                s.SetEditText(IDC_DELAY_EDIT, "");
            EXPECT_EQ(Word("Password Delay"), c.stored) << "as typed";
            // Leaving the box is what brings its text into line with the stored value, so the text
            // is compared only after this.
            SendMessageA(s.page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(s.Item(IDC_MOUSE_LIST)), TRUE);
            EXPECT_EQ(TextOf(s.Item(IDC_DELAY_EDIT)), c.shown);
            EXPECT_EQ(Word("Password Delay"), c.stored) << "after leaving the box";
            s.PressOk();
        });
        EXPECT_EQ(Word("Password Delay"), c.stored);
        // Creates a saver window that reads back what was stored, so a value that only looks right
        // in the box would still be caught.
        EXPECT_TRUE(SaverAsksAfterItsDelay()) << "the password is still asked after the delay";
    }
}

TEST_F(ConfigDialogTest, StoredValuesThePageCannotProduceAreShownAndWrittenBackInRange)
{
    // Rows that store no threshold expect entry 0, High, with threshold 0. A value stored as text
    // is not treated as missing: "abc" gives the largest delay, not the default 60, and "200"
    // gives Keyboard only, not Normal. 250 is 50 away from Normal and 150 from Low, so it becomes
    // 200.
    struct Case {
        const char* what;
        std::function<void()> store;
        const char* shown_delay;
        long long delay;
        int unit_entry;
        int mouse_entry;
        long long threshold, threshold_index;
    } cases[] = {
        {"-1 as the delay", [] { SetWord("Password Delay", 0xFFFFFFFFu); }, "99", 99, 0, 0, 0, 0},
        {"the largest delay typed before", [] { SetWord("Password Delay", 0x7FFFFFFFu); }, "99", 99, 0, 0, 0, 0},
        {"\"abc\" as the delay", [] { SetText("Password Delay", "abc"); }, "99", 99, 0, 0, 0, 0},
        {"-1 as a delay in minutes",
         [] {
             SetWord("Password Delay", 0xFFFFFFFFu);
             SetWord("Password Delay Index", 1);
         },
         "99", 5940, 1, 0, 0, 0},
        {"-1 as the threshold", [] { SetWord("Mouse Threshold", 0xFFFFFFFFu); }, "60", 60, 0, 3, 999999, 3},
        {"\"200\" as the threshold with High chosen",
         [] {
             SetText("Mouse Threshold", "200");
             SetWord("Mouse Threshold Index", 0);
         },
         "60", 60, 0, 3, 999999, 3},
        {"a threshold nearest Normal", [] { SetWord("Mouse Threshold", 250); }, "60", 60, 0, 1, 200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteSettings();
        c.store();
        RunConfigDialog(nullptr, 0, [&](const Sheet& s) {
            EXPECT_EQ(TextOf(s.Item(IDC_DELAY_EDIT)), c.shown_delay);
            EXPECT_EQ(SendMessageA(s.Item(IDC_DELAY_UNIT), CB_GETCURSEL, 0, 0), c.unit_entry);
            EXPECT_EQ(SendMessageA(s.Item(IDC_MOUSE_LIST), CB_GETCURSEL, 0, 0), c.mouse_entry);
            // No control has been touched yet: showing the page is enough to correct the registry.
            EXPECT_EQ(Word("Password Delay"), c.delay) << "written back as soon as the page shows it";
            EXPECT_EQ(Word("Mouse Threshold"), c.threshold);
            EXPECT_EQ(Word("Mouse Threshold Index"), c.threshold_index);
            s.PressCancel();
        });
        // What Cancel goes back to is the corrected value, so the stored one that was out of range
        // does not return.
        EXPECT_EQ(Word("Password Delay"), c.delay) << "Cancel keeps the value brought into range";
        EXPECT_EQ(Word("Mouse Threshold"), c.threshold);
    }
}

TEST_F(ConfigDialogTest, ACornerChosenOnTheMonitorIsWrittenBeforeTheAgentHearsOfIt)
{
    InstallAgents(true, 1, false, 0);
    SetText("Mouse Corners", "----");
    RunConfigDialog(nullptr, 0, [](const Sheet& s) {
        // Corners are numbered as the letters in the text, so corner 2 changes the third letter.
        PickCornerInSheet(s.Item(IDC_CORNERS), 2, CORNER_NEVER);
        const DWORD start = GetTickCount();
        // The pick goes through posted messages, so its effect has to be waited for. Once the
        // agent's count has risen, the registry must already hold the new corners.
        while (Number("KOSAVER_SAGE_CHANGED_CALLS") < 1 && GetTickCount() - start < kPatience)
            Sleep(20);
        ASSERT_EQ(Number("KOSAVER_SAGE_CHANGED_CALLS"), 1);
        EXPECT_EQ(Text("Mouse Corners"), "--N-");
        // This variable holds the corners as the agent read them during its call. The old "----"
        // here would mean that it was told before the write.
        EXPECT_EQ(Variable("KOSAVER_SAGE_CHANGED_CORNERS"), "--N-");
        PickCornerInSheet(s.Item(IDC_CORNERS), 0, CORNER_NOW);
        const DWORD second = GetTickCount();
        // Waits for the text this time, not for the count, and shows that the second pick keeps
        // the corner chosen first.
        while (Text("Mouse Corners") != "Y-N-" && GetTickCount() - second < kPatience)
            Sleep(20);
        EXPECT_EQ(Text("Mouse Corners"), "Y-N-");
        s.PressOk();
    });
}

TEST_F(ConfigDialogTest, WithoutSoundTheMuteBoxIsHiddenAndNeverRead)
{
    host_prefs.has_sound = 0;
    Preset();  // "Mute Sound" 1
    Recorder saver;
    // The 1 says that the saver opened the dialog; with 0 its window would get no change messages.
    RunConfigDialog(saver.window(), 1, [](const Sheet& s) {
        EXPECT_FALSE(Shown(s.Item(IDC_MUTE)));
        EXPECT_FALSE(IsWindowEnabled(s.Item(IDC_MUTE)));
        s.SelectEntry(IDC_MOUSE_LIST, 2);
        s.PressOk();
    });
    EXPECT_EQ(Word("Mute Sound"), 1) << "neither read nor rewritten";
    const std::vector<Recorded> changes = saver.Of(SCRM_SETTINGSCHANGED);
    ASSERT_FALSE(changes.empty());
    // Without sound the message says not muted, although the registry still holds 1.
    EXPECT_EQ(changes[0].settings.mute_sound, 0);
}

TEST_F(ConfigDialogTest, MuteAndActiveConfigurationFollowTheirCheckBoxes)
{
    host_prefs.allow_active_config = 1;
    // The two boxes start in opposite states, so one click on each tests both clearing and
    // setting.
    SetWord("Active Config", 1);
    SetWord("Mute Sound", 0);
    RunConfigDialog(nullptr, 0, [](const Sheet& s) {
        EXPECT_TRUE(Shown(s.Item(IDC_ACTIVE_CONFIG)));
        EXPECT_EQ(IsDlgButtonChecked(s.page, IDC_ACTIVE_CONFIG), static_cast<UINT>(BST_CHECKED));
        s.Click(IDC_ACTIVE_CONFIG);
        EXPECT_EQ(Word("Active Config"), 0);
        s.Click(IDC_MUTE);
        EXPECT_EQ(Word("Mute Sound"), 1);
        s.PressOk();
    });
}

// ---- Cancel and OK ----

TEST_F(ConfigDialogTest, CancelPutsBackWhatTheRegistryHeldAndSaysSo)
{
    InstallAgents(true, 1, false, 0);
    Preset();
    Recorder saver;
    const int result = RunConfigDialog(saver.window(), 1, [&](const Sheet& s) {
        s.SelectEntry(IDC_MOUSE_LIST, 2);
        s.Click(IDC_MUTE);
        // The unit is still minutes from Preset, so 7 is stored as 420 seconds.
        s.Type(IDC_DELAY_EDIT, "7");
        EXPECT_EQ(Word("Mouse Threshold"), 400);
        EXPECT_EQ(Word("Mute Sound"), 0);
        EXPECT_EQ(Word("Password Delay"), 420);
        s.PressCancel();
    });
    // Cancel returns 0; accepting the sheet gives a result above 0.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Word("Password Delay"), 120);
    EXPECT_EQ(Word("Password Delay Index"), 1);
    EXPECT_EQ(Word("Mouse Threshold"), 200);
    EXPECT_EQ(Word("Mouse Threshold Index"), 1);
    EXPECT_EQ(Text("Mouse Corners"), "Y-N-");
    EXPECT_EQ(Word("Mute Sound"), 1);

    const std::vector<Recorded> changes = saver.Of(SCRM_SETTINGSCHANGED);
    ASSERT_EQ(changes.size(), 4u) << "three changes and the restore";
    // Each change and the restore carry the same wparam, so the saver treats a restore like any
    // other change. Only the accepted settings sent by OK carry another value.
    for (const Recorded& change : changes)
        EXPECT_EQ(change.wparam, 53249u);
    // The last message must hold the old values in full, since the saver has already taken on the
    // changed ones.
    const GeneralSettings& restored = changes.back().settings;
    EXPECT_EQ(restored.size, 24u);
    EXPECT_EQ(restored.mouse_threshold, 200);
    EXPECT_EQ(restored.password_delay, 120);
    EXPECT_EQ(restored.mute_sound, 1);
    EXPECT_EQ(restored.corners[0], CORNER_NOW);
    EXPECT_EQ(restored.corners[2], CORNER_NEVER);
    // The agent is told as often as the saver: three changes and the restore.
    EXPECT_EQ(Number("KOSAVER_SAGE_CHANGED_CALLS"), 4);
    EXPECT_TRUE(saver.Of(WM_WININICHANGE).empty()) << "only OK tells the whole system";
}

namespace {

// Every value the General page writes, as the registry holds it.
std::string SettingsInRegistry()
{
    // One string for all values lets a test compare two states with a single ==. A missing number
    // reads as -1, so it differs from a stored 0.
    std::string all;
    for (const char* name : {"Password Delay", "Password Delay Index", "Mouse Threshold", "Mouse Threshold Index",
                             "Mute Sound", "Active Config"})
        all += std::string(name) + "=" + std::to_string(Word(name)) + " ";
    return all + "Mouse Corners=" + Text("Mouse Corners");
}

// The control that has the keyboard focus in the sheet's thread.
HWND FocusOf(HWND sheet)
{
    // GetFocus answers only for the calling thread, and the sheet may run on another. The size
    // field must be filled in first, or the call fails and the result is null.
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(sheet, nullptr), &info);
    return info.hwndFocus;
}

// A key as the keyboard delivers it: posted to the window with the focus,
// where the sheet's own loop takes it.
void PostKey(HWND window, UINT key)
{
    PostMessageA(window, WM_KEYDOWN, key, 1);
    // The shift binds tighter than the or: a repeat count of 1 with bits 30 and 31 set, which mark
    // the key as held before and now released.
    PostMessageA(window, WM_KEYUP, key, 1 | 3u << 30);
}

} // namespace

TEST_F(ConfigDialogTest, EscapeAndAltF4RestoreAsCancelDoesWhileTheChangedControlHasTheFocus)
{
    struct Change {
        const char* what;
        int id;
        std::function<void(HWND control)> make;  // by keyboard, leaving the focus in the control
    };
    // Each change starts from Preset. The unit, for one, begins at minutes, entry 1, so Up moves
    // it to seconds.
    const Change changes[] = {
        {"mouse sensitivity: Down", IDC_MOUSE_LIST, [](HWND c) { PostKey(c, VK_DOWN); }},
        {"delay: typed", IDC_DELAY_EDIT,
         [](HWND c) {
             // Selects the old text, so the 7 replaces the 2 instead of joining it.
             SendMessageA(c, EM_SETSEL, 0, -1);
             PostMessageA(c, WM_CHAR, '7', 1);
         }},
        {"delay: the up arrow", IDC_DELAY_EDIT, [](HWND c) { PostKey(c, VK_UP); }},
        {"delay unit: Up", IDC_DELAY_UNIT, [](HWND c) { PostKey(c, VK_UP); }},
        {"mute: Space", IDC_MUTE, [](HWND c) { PostKey(c, VK_SPACE); }},
        {"active configuration: Space", IDC_ACTIVE_CONFIG, [](HWND c) { PostKey(c, VK_SPACE); }},
    };
    struct Ending {
        const char* what;
        std::function<void(HWND sheet, HWND focus)> end;
    };
    const Ending endings[] = {
        {"Escape", [](HWND, HWND focus) { PostKey(focus, VK_ESCAPE); }},
        // What Alt+F4 becomes, from the window manager or from the default
        // key handling: a combo box keeps Alt keys to itself.
        {"Alt+F4", [](HWND sheet, HWND) { PostMessageA(sheet, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };

    host_prefs.has_sound = 1;
    host_prefs.allow_active_config = 1;
    InstallAgents(true, 1, false, 0);
    for (const Change& change : changes) {
        // Six changes with two endings each make twelve runs. In each the changed control still
        // has the focus when the sheet closes, so a notification sent as the focus leaves could
        // write the change again after the restore.
        for (const Ending& ending : endings) {
            SCOPED_TRACE(std::string(change.what) + ", then " + ending.what);
            DeleteSettings();
            Preset();
            // Stored explicitly, because a missing value would read as -1 and not match the 0 that
            // is there after a restore.
            SetWord("Active Config", 0);
            const std::string before = SettingsInRegistry();
            Recorder saver;
            RunConfigDialog(saver.window(), 1, [&](const Sheet& s) {
                HWND control = s.Item(change.id);
                SendMessageA(s.page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
                ASSERT_EQ(FocusOf(s.sheet), control);
                change.make(control);
                // The keys are posted and take effect later. The ending must wait for the write,
                // or the sheet could close with nothing to restore.
                ASSERT_TRUE(PumpUntil([&] { return SettingsInRegistry() != before; }))
                    << "the change was not written at once";
                ASSERT_EQ(FocusOf(s.sheet), control) << "the focus left the changed control";
                ending.end(s.sheet, control);
                EXPECT_TRUE(WaitUntilGone(s.sheet)) << "the key did not end the sheet";
            });
            EXPECT_EQ(SettingsInRegistry(), before);
            const std::vector<Recorded> told = saver.Of(SCRM_SETTINGSCHANGED);
            // A third message would mean that closing the sheet wrote or told something after the
            // restore.
            EXPECT_EQ(told.size(), 2u) << "the change and the restore, and nothing after";
            // The EXPECT above does not stop the test, so the second entry is read only when it is
            // there.
            if (told.size() >= 2) {
                const GeneralSettings& restored = told[1].settings;
                EXPECT_EQ(told[1].wparam, 53249u);
                EXPECT_EQ(restored.password_delay, 120);
                EXPECT_EQ(restored.mouse_threshold, 200);
                EXPECT_EQ(restored.mute_sound, 1);
                EXPECT_EQ(restored.active_config, 0);
            }
            EXPECT_EQ(Number("KOSAVER_SAGE_CHANGED_CALLS"), 2);
            SetVariable("KOSAVER_SAGE_CHANGED_CALLS", nullptr);
        }
    }
}

TEST_F(ConfigDialogTest, CancelWithoutChangesWritesNothing)
{
    InstallAgents(true, 1, false, 0);
    Recorder saver;
    RunConfigDialog(saver.window(), 1, [](const Sheet& s) {
        SetFocus(s.Item(IDC_MOUSE_LIST));  // focus moves send notifications, which change nothing
        s.PressCancel();
    });
    // Not even the key may be created, which is stricter than finding no values in it.
    EXPECT_FALSE(SettingsKeyExists());
    EXPECT_TRUE(saver.Of(SCRM_SETTINGSCHANGED).empty());
    EXPECT_EQ(Number("KOSAVER_SAGE_CHANGED_CALLS"), 0);
}

TEST_F(ConfigDialogTest, OkWritesNothingNewTellsTheSystemAndSendsTheAcceptedSettings)
{
    Preset();
    Recorder saver;
    const int result = RunConfigDialog(saver.window(), 1, [](const Sheet& s) {
        s.SelectEntry(IDC_MOUSE_LIST, 3);
        // Deleted after the last change was written, so if it is there again at the end, OK must
        // have written it.
        DeleteValue("Mute Sound");  // OK must not write it again
        s.PressOk();
    });
    EXPECT_GT(result, 0);
    EXPECT_EQ(Word("Mute Sound"), -1);
    EXPECT_EQ(Word("Mouse Threshold"), 999999);

    const std::vector<Recorded> changes = saver.Of(SCRM_SETTINGSCHANGED);
    // One message for the change in the list and one for OK. They differ in wparam, which lets a
    // saver tell a trial change from accepted settings.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].wparam, 53249u);
    EXPECT_EQ(changes[1].wparam, 57345u);
    EXPECT_EQ(changes[1].settings.mouse_threshold, 999999);
    EXPECT_EQ(changes[1].settings.password_delay, 120);
    const std::vector<Recorded> broadcasts = saver.Of(WM_WININICHANGE);
    // OK tells all top-level windows once, and the recorder's window is among those that hear it.
    ASSERT_EQ(broadcasts.size(), 1u);
    EXPECT_EQ(broadcasts[0].wparam, 0u);
    EXPECT_EQ(broadcasts[0].text, "Windows");
}

TEST_F(ConfigDialogTest, ChangesReachTheSaverOnlyWhenItOpenedTheDialog)
{
    Recorder owner;
    RunConfigDialog(owner.window(), 0, [](const Sheet& s) {
        s.SelectEntry(IDC_MOUSE_LIST, 2);
        s.PressOk();
    });
    EXPECT_TRUE(owner.Of(SCRM_SETTINGSCHANGED).empty());
    // The change is still written: who opened the dialog decides only who is told.
    EXPECT_EQ(Word("Mouse Threshold"), 400);
}

// ---- The sheet's system menu ----

TEST_F(ConfigDialogTest, TheSystemMenuOffersTheAboutBox)
{
    RunConfigDialog(nullptr, 0, [](const Sheet& s) {
        // FALSE returns the menu in use, with the added item. TRUE would reset it to the standard
        // one.
        HMENU menu = GetSystemMenu(s.sheet, FALSE);
        const int count = GetMenuItemCount(menu);
        ASSERT_GE(count, 2);
        EXPECT_EQ(GetMenuItemID(menu, count - 1), static_cast<UINT>(IDS_ABOUT_ITEM));
        char text[32] = {};
        GetMenuStringA(menu, count - 1, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, "&About");
        EXPECT_TRUE(GetMenuState(menu, count - 2, MF_BYPOSITION) & MF_SEPARATOR);

        // Posted, because the About box is modal and a sent message would not return until it is
        // closed.
        PostMessageA(s.sheet, WM_SYSCOMMAND, IDS_ABOUT_ITEM, 0);
        HWND about = WaitForWindow("#32770", "About Quillon");
        ASSERT_NE(about, nullptr);
        // Owned by the sheet, the box stays above it and goes away with it.
        EXPECT_EQ(GetWindow(about, GW_OWNER), s.sheet);
        EXPECT_EQ(TextOf(GetDlgItem(about, IDC_ABOUT_GROUP)), "Quillon v1.5s");
        SendMessageA(about, WM_COMMAND, IDOK, 0);
        s.PressOk();
    });
}

TEST_F(ConfigDialogTest, HideAboutLeavesTheSystemMenuAlone)
{
    host_prefs.hide_about = 1;
    RunConfigDialog(nullptr, 0, [](const Sheet& s) {
        HMENU menu = GetSystemMenu(s.sheet, FALSE);
        // Looks at the whole menu, so the item is found wherever it might have been added.
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            EXPECT_NE(GetMenuItemID(menu, i), static_cast<UINT>(IDS_ABOUT_ITEM));
    });
}

// ---- Help ----

TEST_F(ConfigDialogTest, HelpNamesTheControlItsFileAndTheContextTable)
{
    // Set before the sheet opens, so none of the requests below can start the real help program.
    config_help_viewer = RecordHelp;
    RunConfigDialog(nullptr, 0, [](const Sheet& s) {
        // One control from each group: without a host help file the mouse list is looked up in
        // "Plus!.HLP" and the active configuration box in "quillon.hlp".
        for (int id : {IDC_MOUSE_LIST, IDC_ACTIVE_CONFIG}) {
            HELPINFO help = {sizeof help, HELPINFO_WINDOW, id, s.Item(id), 0, {0, 0}};
            SendMessageA(s.page, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
        }
        for (int id : {IDC_CORNERS, IDC_ACTIVE_CONFIG})
            SendMessageA(s.page, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(s.Item(id)), MAKELPARAM(10, 10));

        // With the host's help file where the search finds it, it serves every control.
        HANDLE file = CreateFileA("quillon.hlp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        // An empty file is enough, as only its being there matters. It is deleted after one
        // request, so later tests find the directory as it was.
        CloseHandle(file);
        HELPINFO help = {sizeof help, HELPINFO_WINDOW, IDC_DELAY_EDIT, s.Item(IDC_DELAY_EDIT), 0, {0, 0}};
        SendMessageA(s.page, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
        DeleteFileA("quillon.hlp");

        // Two F1 requests, two from the context menu and one with the host's file present. The
        // loop below uses each index in both lists, so the number has to be right before it runs.
        ASSERT_EQ(help_calls.size(), 5u);
        struct Expected {
            int id;
            const char* file;
            UINT command;
        } expected[] = {
            {IDC_MOUSE_LIST, "Plus!.HLP", HELP_WM_HELP},
            {IDC_ACTIVE_CONFIG, "quillon.hlp", HELP_WM_HELP},
            {IDC_CORNERS, "Plus!.HLP", HELP_CONTEXTMENU},
            {IDC_ACTIVE_CONFIG, "quillon.hlp", HELP_CONTEXTMENU},
            {IDC_DELAY_EDIT, "quillon.hlp", HELP_WM_HELP},
        };
        for (size_t i = 0; i < help_calls.size(); ++i) {
            SCOPED_TRACE("help call " + std::to_string(i));
            // The viewer is given the control itself, not the page, because it looks up the
            // window's id in the table.
            EXPECT_EQ(help_calls[i].window, s.Item(expected[i].id));
            EXPECT_EQ(help_calls[i].file, expected[i].file);
            EXPECT_EQ(help_calls[i].command, expected[i].command);
        }
        const std::vector<DWORD>& table = help_calls[0].table;
        ASSERT_GE(table.size(), 2u);
        EXPECT_EQ(table[table.size() - 2], 0u);
        EXPECT_EQ(table.back(), 0u);
        struct Context {
            DWORD id, context;
        } contexts[] = {{3630, 3101}, {3631, 3101}, {3632, 3101}, {3633, 3102}, {3634, 3102}, {3635, 3102},
                        {3636, 3102}, {3637, 3102}, {3638, 3100}, {3639, 3100}, {3640, 3100}, {3641, 3105},
                        {3643, 3106}};
        for (const Context& c : contexts)
            EXPECT_EQ(ContextOf(table, c.id), c.context) << "control " << c.id;
        // Thirteen pairs and the ending pair make 28 numbers, so an extra control in the table
        // fails here even if all those listed are right.
        EXPECT_EQ(table.size(), 2 * (sizeof contexts / sizeof contexts[0]) + 2);
    });
}

TEST_F(ConfigDialogTest, ScrHelpGivesOneControlOneContext)
{
    config_help_viewer = RecordHelp;
    Recorder page;
    // For a child window the menu argument carries the control's id, which ScrHelp has to put into
    // its table.
    HWND button = CreateWindowExA(0, "BUTTON", "x", WS_CHILD, 0, 0, 10, 10, page.window(),
                                  reinterpret_cast<HMENU>(3643), GetModuleHandleA(nullptr), nullptr);
    // The same button gets a different file for each of the two contexts, so the choice goes by
    // the context and not by the control.
    EXPECT_TRUE(ScrHelp(button, HELP_CONTEXTMENU, 3106));
    EXPECT_TRUE(ScrHelp(button, HELP_WM_HELP, 3101));
    ASSERT_EQ(help_calls.size(), 2u);
    EXPECT_EQ(help_calls[0].file, "quillon.hlp");
    EXPECT_EQ(help_calls[0].command, static_cast<UINT>(HELP_CONTEXTMENU));
    EXPECT_EQ(help_calls[0].table, (std::vector<DWORD>{3643, 3106, 0, 0}));
    EXPECT_EQ(help_calls[1].file, "Plus!.HLP");
    EXPECT_EQ(help_calls[1].table, (std::vector<DWORD>{3643, 3101, 0, 0}));
}

// ---- A running saver and previews inside the sheet ----

TEST_F(ConfigDialogTest, ALiveChangeReachesTheRunningSaverThatOpenedTheDialog)
{
    host_prefs.allow_active_config = 1;
    SetWord("Active Config", 1);
    SetWord("Password Delay", 99);  // no password is asked while the test runs
    HWND saver = CreateSaverWindow();
    ASSERT_NE(saver, nullptr);
    // Shift is sent only once the saver's timer property is there, so the dialog opens over a
    // saver that is fully running.
    PumpUntil([&] { return GetTimerProperty(saver) != nullptr; });

    // Written by the helper and read by this thread in its wait, hence atomic.
    std::atomic<bool> done(false);
    // The saver opens the dialog on this thread, inside the message loop below, so its controls
    // have to be worked from another one.
    std::thread helper([&] {
        HWND sheet = WaitForWindow("#32770", kSheetCaption, 2 * kPatience);
        if (sheet) {
            const Sheet s = {sheet, reinterpret_cast<HWND>(SendMessageA(sheet, PSM_INDEXTOHWND, 0, 0))};
            EXPECT_EQ(saver_state.dialog_active, 1);
            s.SelectEntry(IDC_MOUSE_LIST, 2);
            // The saver's own state is read directly, before OK, so the message must have been
            // handled by the time the selection returns.
            EXPECT_EQ(saver_state.mouse_threshold, 400) << "the running saver took the change at once";
            s.Type(IDC_DELAY_EDIT, "15");
            EXPECT_EQ(saver_state.password_delay, 15);
            s.PressOk();
        } else {
            ADD_FAILURE() << "Shift did not open the configuration dialog; the saver "
                          << (IsWindow(saver) ? "runs" : "is gone") << "; windows: " << VisibleWindows();
        }
        done = true;
    });
    // Posted, since handling it runs the whole dialog and a direct call would return only after
    // the sheet had closed.
    PostMessageA(saver, WM_KEYDOWN, VK_SHIFT, 0);
    // The helper talks to this thread's windows: serve them until it is done.
    PumpUntil([&] { return done.load() && !FindVisibleWindow("#32770", kSheetCaption); }, 3 * kPatience);
    // The wait above may run out while the helper is still busy. Joining without serving messages
    // could then hang, as the helper may be waiting for an answer from this thread's windows.
    PumpUntil([&] { return done.load(); }, 3 * kPatience);
    helper.join();
    PumpUntil([] { return GetQueueStatus(QS_ALLINPUT) == 0; }, 500);

    EXPECT_TRUE(IsWindow(saver)) << "the saver keeps running";
    EXPECT_EQ(saver_state.dialog_active, 0);
    const std::vector<Recorded>& changes = SaverSettingsMessages();
    // At least three, not exactly: typing "15" may be told as 1 and then 15, between the mouse
    // change and OK.
    ASSERT_GE(changes.size(), 3u);
    EXPECT_EQ(changes.front().wparam, 53249u);
    EXPECT_EQ(changes.front().settings.mouse_threshold, 400);
    EXPECT_EQ(changes.back().wparam, 57345u);
    EXPECT_EQ(changes.back().settings.password_delay, 15);
    for (const Recorded& change : changes)
        EXPECT_EQ(change.window, saver);

    DestroyWindow(saver);
    MSG msg;
    // Also takes the message off the queue, so it cannot end a loop in a later test.
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));  // the saver's own end
}

namespace {

// Set when the page is created. The test clears it first, so a handle left from an earlier sheet
// cannot pass for a new one.
HWND page_preview = nullptr;

INT_PTR CALLBACK TestPageProc(HWND page, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG) {
        page_preview = CreatePreview(GetDlgItem(page, kPreviewMonitorId));
        return TRUE;
    }
    return FALSE;
}

} // namespace

TEST_F(ConfigDialogTest, AnApplicationPageWithAPreviewHearsOfEveryChange)
{
    // Gives the sheet a second page, which is the one in front when it opens.
    host_callbacks.page_proc = TestPageProc;
    page_preview = nullptr;
    RunConfigDialog(nullptr, 0, [](const Sheet& s) {
        HWND own_page = reinterpret_cast<HWND>(SendMessageA(s.sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        ASSERT_NE(own_page, nullptr);
        EXPECT_NE(GetDlgItem(own_page, kPreviewMonitorId), nullptr) << "the application's page comes first";
        // The page's template has OK and Cancel buttons of its own, which would double those of
        // the sheet.
        for (int id : {IDOK, IDCANCEL}) {
            EXPECT_FALSE(Shown(GetDlgItem(own_page, id))) << "its own button " << id;
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(own_page, id))) << "its own button " << id;
        }
        ASSERT_NE(page_preview, nullptr);

        // General has index 0 although the sheet opens on the other page. A page's window is
        // created when it is first selected, so this comes before asking for its handle.
        SendMessageA(s.sheet, PSM_SETCURSEL, 0, 0);
        const Sheet general = {s.sheet, reinterpret_cast<HWND>(SendMessageA(s.sheet, PSM_INDEXTOHWND, 0, 0))};
        ASSERT_NE(general.page, nullptr);
        general.SelectEntry(IDC_MOUSE_LIST, 2);
        ASSERT_EQ(SaverSettingsMessages().size(), 1u);
        EXPECT_EQ(SaverSettingsMessages()[0].window, page_preview);
        EXPECT_EQ(SaverSettingsMessages()[0].wparam, 53249u);
        EXPECT_EQ(SaverSettingsMessages()[0].settings.mouse_threshold, 400);

        // Changed while the sheet is open, so the setting must be read at each change and not once
        // at the start.
        host_prefs.no_preview_notify = 1;
        general.SelectEntry(IDC_MOUSE_LIST, 1);
        EXPECT_EQ(SaverSettingsMessages().size(), 1u) << "no_preview_notify keeps previews out of it";
        // Switched back so that OK's message can reach the preview, which the count of two below
        // relies on.
        host_prefs.no_preview_notify = 0;
        s.PressOk();
    });
    EXPECT_EQ(SaverSettingsMessages().size(), 2u) << "OK reaches the preview too";
    MSG msg;
    // A full saver window posts WM_QUIT when it is destroyed; a preview must not, as it would end
    // the program that shows it.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the preview's end posted a quit";
}

// ---- Layout ----
//
// The suites named ...Layout run again in each look (tests/wine/config/look.h):
// the dialog fonts Wine picks on other machines, at 96 and 192 DPI.

namespace {

class GeneralPageLayout : public ConfigDialogTest {};

// The test's own page 2003, which is wider and taller than the General page.
INT_PTR CALLBACK WiderTallerPageProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

RECT PageRect(HWND page, HWND control)
{
    RECT r;
    GetWindowRect(control, &r);
    // Two points make a rectangle: both corners are turned from screen into page coordinates, so
    // controls can be compared with each other and with the page.
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The visible ones among the controls, each apart from the others.
void ExpectApart(HWND page, std::initializer_list<int> ids)
{
    for (int a : ids)
        for (int b : ids) {
            HWND ca = GetDlgItem(page, a), cb = GetDlgItem(page, b);
            // Taking only a < b checks each pair once and leaves out a control with itself. Hidden
            // controls may share a place, as the two agent texts do.
            if (a >= b || !IsWindowVisible(ca) || !IsWindowVisible(cb))
                continue;
            const RECT ra = PageRect(page, ca), rb = PageRect(page, cb);
            RECT common;
            // Rectangles that only touch at an edge do not intersect, so controls may lie right
            // beside each other.
            EXPECT_FALSE(IntersectRect(&common, &ra, &rb))
                << "controls " << a << " " << Describe(ra) << " and " << b << " " << Describe(rb) << " overlap";
        }
}

// Looks at the General page of a sheet whose pages are as big as the
// template makes them (alone) or as an application page of the given
// height in dialog units makes them.
void CheckGeneralPage(const Sheet& s)
{
    // Measured on a context of our own: the page belongs to the other thread.
    HDC dc = CreateCompatibleDC(nullptr);
    // The page's own font, so the measures match what the look really draws.
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(s.page, WM_GETFONT, 0, 0)));
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    auto client = [&](int id) {
        RECT r;
        GetClientRect(s.Item(id), &r);
        return r;
    };
    auto needed = [&](const std::string& text, int width, UINT flags) {
        RECT r = {0, 0, width, 0};
        // DT_CALCRECT draws nothing and only grows the rectangle to fit. The width matters only
        // for texts that may wrap, so one-line texts pass 0.
        DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | flags);
        return r;
    };
    // The two texts above the monitor: their lines as written, none wrapped, all inside.
    for (int id : {IDC_AGENT_TEXT, IDC_NO_AGENT_TEXT}) {
        // Both texts are checked in each run, the hidden one too, since its size and font can be
        // read all the same.
        const std::string text = TextOf(s.Item(id));
        const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        const RECT box = client(id);
        const RECT wrapped = needed(text, box.right, DT_WORDBREAK);
        // A wrapped line adds one text height: a text of two lines that wraps once measures three
        // heights, and the test fails.
        EXPECT_EQ(wrapped.bottom, lines * metrics.tmHeight) << "control " << id << " wraps a line";
        EXPECT_LE(wrapped.bottom, box.bottom) << "control " << id;
    }
    // One-line labels and check boxes.
    for (int id : {IDC_MOUSE_LABEL, IDC_WAIT_LABEL, IDC_DELAY_TRAILER, IDC_MUTE, IDC_ACTIVE_CONFIG}) {
        const bool check = id == IDC_MUTE || id == IDC_ACTIVE_CONFIG;
        const RECT text = needed(TextOf(s.Item(id)), 0, DT_SINGLELINE);
        // A check box gives up room on the left for the box and a gap of 4 pixels.
        const int room = client(id).right - (check ? GetSystemMetrics(SM_CXMENUCHECK) + 4 : 0);
        EXPECT_LE(text.right, room) << "control " << id << " \"" << TextOf(s.Item(id)) << "\"";
        EXPECT_LE(text.bottom, client(id).bottom) << "control " << id;
    }
    EXPECT_LE(needed(TextOf(s.Item(IDC_DISMISS_GROUP)), 0, DT_SINGLELINE).right + 16,
              client(IDC_DISMISS_GROUP).right);
    // Every list entry fits its closed list beside the arrow.
    for (int id : {IDC_MOUSE_LIST, IDC_DELAY_UNIT}) {
        // The arrow is taken to be as wide as a scroll bar, and 6 pixels are left for the borders.
        const int room = client(id).right - GetSystemMetrics(SM_CXVSCROLL) - 6;
        for (int i = 0; i < SendMessageA(s.Item(id), CB_GETCOUNT, 0, 0); ++i)
            EXPECT_LE(needed(EntryText(s.Item(id), i), 0, DT_SINGLELINE).right, room)
                << "\"" << EntryText(s.Item(id), i) << "\"";
    }

    // Every part whole on the page, none over another; the options inside
    // their group, below its caption.
    RECT page;
    GetClientRect(s.page, &page);
    const auto parts = {IDC_AGENT_TEXT, IDC_NO_AGENT_TEXT, IDC_CORNERS, IDC_DISMISS_GROUP, IDC_MUTE,
                        IDC_ACTIVE_CONFIG};
    // The up-down control sits over its edit box's right border, as it
    // always does: the two count as one, the arrows right of the box's text.
    const auto options = {IDC_MOUSE_LABEL, IDC_MOUSE_LIST,    IDC_WAIT_LABEL,     IDC_DELAY_EDIT,
                          IDC_DELAY_UNIT,  IDC_DELAY_TRAILER, IDC_PASSWORD_POLICY};
    for (int id : parts) {
        if (IsWindowVisible(s.Item(id))) {
            EXPECT_TRUE(Inside(PageRect(s.page, s.Item(id)), page))
                << "control " << id << " at " << Describe(PageRect(s.page, s.Item(id))) << " leaves the page "
                << Describe(page);
        }
    }
    ExpectApart(s.page, parts);
    // Compared among themselves only: the options lie inside the group box, which is one of the
    // parts, so mixing the lists would report overlaps that are meant.
    ExpectApart(s.page, options);
    if (IsWindowVisible(s.Item(IDC_DELAY_SPIN))) {
        const RECT spin = PageRect(s.page, s.Item(IDC_DELAY_SPIN)), edit = PageRect(s.page, s.Item(IDC_DELAY_EDIT));
        const RECT unit = PageRect(s.page, s.Item(IDC_DELAY_UNIT));
        // "99" is the widest number the box is measured for, as its range ends there.
        EXPECT_GE(spin.left, edit.left + needed("99", 0, DT_SINGLELINE).right) << "the arrows cover the delay";
        EXPECT_LE(spin.right, unit.left) << "the arrows reach into the unit";
    }
    RECT group = PageRect(s.page, s.Item(IDC_DISMISS_GROUP));
    // The caption takes one text height at the top, and the frame one pixel on each side.
    group.top += metrics.tmHeight;
    InflateRect(&group, -1, -1);
    for (int id : options) {
        if (IsWindowVisible(s.Item(id))) {
            EXPECT_TRUE(Inside(PageRect(s.page, s.Item(id)), group))
                << "control " << id << " at " << Describe(PageRect(s.page, s.Item(id))) << " outside the group "
                << Describe(group);
        }
    }
    // The monitor is the picture the control draws, of its own size.
    const RECT monitor = PageRect(s.page, s.Item(IDC_CORNERS));
    EXPECT_EQ(monitor.right - monitor.left, GetMonitorLayout().monitor.cx);
    EXPECT_EQ(monitor.bottom - monitor.top, GetMonitorLayout().monitor.cy);
    // The page still uses its font, so it is taken out of the context but not deleted.
    SelectObject(dc, previous);
    DeleteDC(dc);
}

} // namespace

TEST_F(GeneralPageLayout, EveryPartLiesWholeOnThePageAndEveryTextFits)
{
    // Shows both check boxes, so the bottom row is tested with all it can hold.
    host_prefs.allow_active_config = 1;
    for (bool agent : {true, false}) {
        SCOPED_TRACE(agent ? "with a System Agent" : "without one");
        // One pass for each of the two texts above the monitor, as only one is visible at a time.
        InstallAgents(agent, 1, false, 0);
        RunConfigDialog(nullptr, 0, [](const Sheet& s) {
            CheckGeneralPage(s);
            s.PressOk();
        });
    }
}

TEST_F(GeneralPageLayout, BesideATallerPageTheOptionsKeepToTheBottomAndTheMonitorToTheMiddle)
{
    host_prefs.allow_active_config = 1;
    host_callbacks.page_proc = WiderTallerPageProc;
    RunConfigDialog(nullptr, 0, [](const Sheet& s) {
        SendMessageA(s.sheet, PSM_SETCURSEL, 0, 0);
        const Sheet general = {s.sheet, reinterpret_cast<HWND>(SendMessageA(s.sheet, PSM_INDEXTOHWND, 0, 0))};
        CheckGeneralPage(general);
        RECT page, mute, group, monitor, text;
        GetClientRect(general.page, &page);
        mute = PageRect(general.page, general.Item(IDC_MUTE));
        group = PageRect(general.page, general.Item(IDC_DISMISS_GROUP));
        monitor = PageRect(general.page, general.Item(IDC_CORNERS));
        // No agent is installed here, so this text is hidden, but it still has a place to measure
        // from.
        text = PageRect(general.page, general.Item(IDC_AGENT_TEXT));
        // The test's page is 60 dialog units wider and taller than the General page's template.
        RECT room = {0, 0, 0, 6};
        // Turns dialog units into pixels with the page's font, so the same limit fits 96 and 192
        // DPI.
        MapDialogRect(general.page, &room);
        EXPECT_LE(page.bottom - mute.bottom, room.bottom + 1) << "the check boxes keep to the bottom";
        const int above = monitor.top - text.bottom, below = group.top - monitor.bottom;
        // An odd number of spare pixels cannot be halved: 41 would give 20 above and 21 below, so
        // a difference of one is allowed.
        EXPECT_LE(std::abs(above - below), 1) << "the monitor sits midway: " << above << " above, " << below << " below";
        RECT unit = {0, 0, 1, 1};
        MapDialogRect(general.page, &unit);
        EXPECT_LE(std::abs((monitor.left + monitor.right) / 2 - page.right / 2), unit.right)
            << "the monitor is centred across the page";
        general.PressOk();
    });
}

// ---- The configuration command lines ----

namespace {

// Starts the shipped saver with these arguments, runs `check` on its sheet
// once it is up, and presses Cancel as a user would. Returns the saver's exit
// code (STILL_ACTIVE when it did not end; it is then ended).
DWORD RunShippedSaversSheet(const char* arguments, const std::function<void(HWND sheet, HANDLE process)>& check)
{
    // The arguments follow the closing quote directly, so callers begin them with a blank, as in "
    // /c".
    std::string command = std::string("\"") + KOSAVER_SAVER_PATH + "\"" + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << "cannot start " << command << ": " << GetLastError();
        // This differs from the 0 that Cancel gives, so a saver that did not start cannot pass for
        // one that was cancelled.
        return STILL_ACTIVE;
    }
    // The process id limits the search to this saver, as other sheets may have the same caption.
    HWND sheet = WaitForWindow("#32770", kSheetCaption, kPatience, process.dwProcessId);
    // Does not end the function, so the process is still waited for and its handles closed when no
    // sheet appears.
    EXPECT_NE(sheet, nullptr);
    if (sheet) {
        check(sheet, process.hProcess);
        PressSheetButton(sheet, PSBTN_CANCEL);
    }
    EXPECT_EQ(WaitForSingleObject(process.hProcess, kPatience), WAIT_OBJECT_0);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process.hProcess, &code);
    // A saver that hangs is ended here, so it does not stay behind with its window for the tests
    // that follow.
    if (code == STILL_ACTIVE)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

} // namespace

TEST_F(ConfigDialogTest, TheConfigurationCommandLinesOpenTheSheet)
{
    for (const char* arguments : {"", " /c", " /c:1234", " -C"}) {
        SCOPED_TRACE(std::string("arguments \"") + arguments + "\"");
        const DWORD code = RunShippedSaversSheet(arguments, [](HWND sheet, HANDLE) {
            // The saver's own Modes page (control 2011, its mode list) comes first; General is beside it.
            HWND modes = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            EXPECT_NE(GetDlgItem(modes, 2011), nullptr);
            // Messages to another process work here because they carry only numbers and window
            // handles, no pointers.
            SendMessageA(sheet, PSM_SETCURSEL, 0, 0);
            HWND page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_INDEXTOHWND, 0, 0));
            char name[64] = {};
            GetClassNameA(GetDlgItem(page, IDC_CORNERS), name, sizeof name);
            EXPECT_STREQ(name, "QuillonMonitorClass");
        });
        EXPECT_EQ(code, 0u) << "Cancel's result";
    }
}

// The sheet of the shipped saver runs on Common Controls 6, which its manifest
// asks for: its process has one comctl32, the version 6 assembly's from the
// side-by-side store (without the manifest it is system32's).
TEST_F(ConfigDialogTest, TheShippedSaversSheetRunsOnTheVersionSixCommonControls)
{
    RunShippedSaversSheet(" /c", [](HWND, HANDLE process) {
        HMODULE modules[512];
        DWORD bytes = 0;
        EXPECT_TRUE(EnumProcessModules(process, modules, sizeof modules, &bytes)) << GetLastError();
        std::vector<std::string> comctl32;
        // The byte count tells how much room all modules would need, which can be more than the
        // array holds, so the index is limited to 512 as well.
        for (DWORD i = 0; i < bytes / sizeof modules[0] && i < 512; ++i) {
            char path[MAX_PATH] = {};
            GetModuleFileNameExA(process, modules[i], path, sizeof path);
            const char* name = std::strrchr(path, '\\');
            // Module paths may come in any case. A path without a backslash is compared whole.
            if (lstrcmpiA(name ? name + 1 : path, "comctl32.dll") == 0)
                comctl32.push_back(path);
        }
        EXPECT_EQ(comctl32.size(), 1u) << "the sheet's process should have one comctl32";
        // When none was found the EXPECT above has failed but the code goes on, so the first entry
        // is not touched.
        std::string folder = comctl32.empty() ? std::string() : comctl32[0];
        // Lowered because the text searched for is in lower case and find tells the cases apart.
        CharLowerA(&folder[0]);
        EXPECT_NE(folder.find("\\winsxs\\x86_microsoft.windows.common-controls_6595b64144ccf1df_6."),
                  std::string::npos)
            << "comctl32 at \"" << folder << "\"";
    });
}

TEST_F(ConfigDialogTest, WithoutTheHostsResourcesTheUserIsAlwaysTold)
{
    HINSTANCE saved = host_instance;
    host_instance = GetModuleHandleA("kernel32.dll");  // a module without them
    // Starts as something other than null, so the check for null at the end shows that the watcher
    // really filled it in.
    HWND owner = reinterpret_cast<HWND>(1);
    bool told = false;
    // The message box holds this thread inside DoConfigDialog until it is closed, so another
    // thread has to find and dismiss it.
    std::thread watcher([&] { told = DismissMessageBox("Quillon", &owner); });
    const int result = DoConfigDialog(nullptr, 0);
    // Joined before told and owner are read: they are plain variables, and only the thread's end
    // makes its writes visible here.
    watcher.join();
    // Put back before the expectations, as the rest of the program needs the real instance.
    host_instance = saved;
    EXPECT_TRUE(told) << "debug_messages is off, and the box comes all the same";
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(result, 0) << "no sheet could run";
}

// The Modes page in the real "Screen Saver Properties" sheet, worked from a
// helper thread: what it shows for each stored value, the check list by
// keyboard and by All and None, OK, Cancel and Escape, the live preview of the
// highlighted mode through the shipped SaverProc, and the saver honouring the
// stored choice.
#include "config_fixture.h"

#include <commctrl.h>
#include <tlhelp32.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/entry.h"
#include "host/saver_windows.h"
#include "saver/modes_page.h"
#include "saver/modes_page_resource.h"
#include "saver/stored_choice.h"
#include "driver/velm.h"

// Registered as the saver window class's procedure in SetUpTestSuite. The signature must match the
// definition exactly: C++ tells functions apart by parameter types, so a difference would compile
// here and show up only at link time.
LRESULT CALLBACK SaverProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

using namespace config_test;

namespace {

// Each number does three jobs: the row in the page's list, the index into mode_catalogue and the
// bit in a ModeSet. Reordering the catalogue means changing these. Vines also has to be the last
// row, because one test reaches it with the End key.
constexpr int kBlot = 0, kGalaxy = 10, kQix = 19, kVines = 28;

// ---- The saver's own key ----

HKEY OpenKosaver()
{
    // Creates the key when it is absent, so a value can be stored straight after a test has
    // deleted the key. The caller closes the handle.
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, kKosaverKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    return key;
}

// Type and bytes are left to the caller, so the tests can also store values of a type the page
// does not expect.
void Store(const char* name, DWORD type, const void* data, DWORD size)
{
    HKEY key = OpenKosaver();
    RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}
// The size counts the terminating null, as REG_SZ data should: "qix" is stored as 4 bytes.
void StoreText(const char* name, const char* text) { Store(name, REG_SZ, text, std::strlen(text) + 1); }
void StoreWord(const char* name, DWORD word) { Store(name, REG_DWORD, &word, sizeof word); }

// The stored value as "type:text" or "type:number", or "<missing>".
std::string Stored(const char* name)
{
    // Opened, not created, so that looking does not itself bring the key into being. A missing key
    // and a missing value give the same answer.
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKosaverKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<missing>";
    // The buffer is zeroed and its last byte withheld from the query, so text stored without a
    // terminator still ends. Data longer than 511 bytes makes the query fail and reads as
    // "<missing>".
    char data[512] = {};
    DWORD type = 0, size = sizeof data - 1;
    const LONG status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return "<missing>";
    if (type == REG_DWORD)
        return "dword:" + std::to_string(*reinterpret_cast<DWORD*>(data));
    if (type == REG_SZ)
        return std::string("sz:") + data;
    return "type" + std::to_string(type);
}

// ---- The page, seen from the helper thread ----

struct Page {
    // Both windows belong to the thread that runs the dialog, not to the helper thread that calls
    // these methods. A sent message therefore blocks the caller until the dialog's thread has
    // handled it, while a posted one does not.
    HWND sheet;
    HWND page;
    HWND Item(int id) const { return GetDlgItem(page, id); }
    HWND List() const { return Item(IDC_MODES_LIST); }
    // Sets bit n for a checked row n, so galaxy alone gives 1 << 10 = 1024 and an empty list of
    // checks gives 0. The result compares directly with Rows() and kAllModes.
    ModeSet Checked() const
    {
        ModeSet set = 0;
        for (int row = 0; row < kModeCount; ++row)
            if (ListView_GetCheckState(List(), row))
                set |= 1u << row;
        return set;
    }
    // Searching from -1 starts at the first row. The answer is -1 when no row is selected.
    int Highlighted() const { return ListView_GetNextItem(List(), -1, LVNI_SELECTED); }
    std::string Text(int id) const
    {
        char text[256] = {};
        GetWindowTextA(Item(id), text, sizeof text);
        return text;
    }
    // A key as the user presses it on the list.
    void Key(WPARAM key) const
    {
        // Sent straight to the list's window procedure, so its effect can be checked on the next
        // line. It bypasses the message loop, where a dialog picks out keys such as Escape; those
        // need Type. The high bits of the second lparam mark a key that was down and is now
        // released.
        SendMessageA(List(), WM_KEYDOWN, key, 1);
        SendMessageA(List(), WM_KEYUP, key, 0xC0000001);
    }
    // A key that goes through the sheet's message loop, as typed keys do.
    void Type(WPARAM key) const
    {
        // Posting returns before the key has been handled, so callers follow this with WaitFor.
        PostMessageA(List(), WM_KEYDOWN, key, 1);
        PostMessageA(List(), WM_KEYUP, key, 0xC0000001);
    }
    void Click(int id) const { SendMessageA(Item(id), BM_CLICK, 0, 0); }
    // The preview saver window inside the monitor, or null.
    HWND Preview() const
    {
        // Two levels down: the monitor window is the control's child and the saver window is the
        // child of that. Either may be absent, and both cases give null.
        HWND monitor_window = GetWindow(Item(IDC_MODES_PREVIEW), GW_CHILD);
        return monitor_window ? GetWindow(monitor_window, GW_CHILD) : nullptr;
    }
};

Page ModesPageOf(const Sheet& s)
{
    // The Modes page is the sheet's second, index 1. The handle is null when that page has not
    // been created, which Run checks before it calls the script.
    return {s.sheet, reinterpret_cast<HWND>(SendMessageA(s.sheet, PSM_INDEXTOHWND, 1, 0))};
}

// Waits on the helper thread until done() holds; its last answer.
bool WaitFor(const std::function<bool()>& done, DWORD patience = kPatience)
{
    // The unsigned subtraction below stays right when the tick count wraps: from 0xFFFFFFF0 to
    // 0x10 is still 32 milliseconds.
    const DWORD start = GetTickCount();
    while (!done()) {
        // done() is asked once more after time has run out, so a condition that came true late
        // still counts. Since done() may run many times, it must be harmless to repeat.
        if (GetTickCount() - start > patience)
            return done();
        Sleep(20);
    }
    return true;
}

// The preview's picture: its client pixels, sampled.
std::string Picture(HWND window)
{
    // Takes every second pixel both ways, '.' for black and '#' for anything else. A client area
    // of 153x113 gives 77 * 57 = 4389 characters. Two pictures differ only where a sample went
    // from black to lit or back; a change from one colour to another does not show.
    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    std::string picture;
    for (int y = 0; y < client.bottom; y += 2)
        for (int x = 0; x < client.right; x += 2)
            picture += static_cast<char>(GetPixel(dc, x, y) == 0 ? '.' : '#');
    ReleaseDC(window, dc);
    return picture;
}
bool Lit(const std::string& picture) { return picture.find('#') != std::string::npos; }

int ThreadsOfThisProcess()
{
    // A thread snapshot covers the whole system whatever process id is passed, hence the
    // comparison with the owner below.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {};
    // Thread32First fails unless the structure's size is filled in beforehand.
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId();
    CloseHandle(snapshot);
    return count;
}

// The expected counterpart of Page::Checked, with the same bit per row: Rows({10, 19}) is 1024 +
// 524288 = 525312.
constexpr ModeSet Rows(std::initializer_list<int> list)
{
    ModeSet set = 0;
    for (int row : list)
        set |= 1u << row;
    return set;
}

// Gives each test an empty saver key and puts ModesPageProc in the host's callbacks before the
// sheet opens. Run then shows the sheet and hands its windows to the test's script. Registry and
// callbacks are shared by the whole process, so TearDown undoes both.
class ModesPageTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The list view class has to be registered before a dialog containing such a list can be
        // created.
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&controls);
        // The shipped SaverProc drives the previews, as in the saver program.
        UnregisterClassA(kSaverClassName, GetModuleHandleA(nullptr));
        // A class name already registered for this module cannot be registered again, which would
        // leave the earlier procedure in charge; hence the unregistering first. That in turn
        // succeeds only while no window of the class exists.
        RegisterSaverClass(GetModuleHandleA(nullptr), SaverProc);
    }
    void SetUp() override
    {
        // Deleting a key that is not there merely returns an error, which is of no interest here.
        RegDeleteKeyA(HKEY_CURRENT_USER, kKosaverKey);
        DeleteSettings();
        host_callbacks.page_proc = ModesPageProc;
    }
    void TearDown() override
    {
        host_callbacks.page_proc = nullptr;
        RegDeleteKeyA(HKEY_CURRENT_USER, kKosaverKey);
        DeleteSettings();
        // The chosen mode and the pace are asked for without naming a window, so they are state of
        // the process and could otherwise carry over into the next test.
        reset_mode_driver();
    }
    // Runs the sheet with the Modes page and script on the helper thread.
    int Run(const std::function<void(const Page&)>& script)
    {
        // Returns the dialog's own result once the sheet is done. A failed ASSERT inside the
        // lambda leaves only the lambda, so the code after Run still executes. Scripts close the
        // sheet themselves, by OK, Cancel or Escape.
        return RunConfigDialog(nullptr, 0, [&](const Sheet& s) {
            const Page page = ModesPageOf(s);
            ASSERT_NE(page.page, nullptr);
            script(page);
        });
    }
};

} // namespace

TEST_F(ModesPageTest, ThePageShowsTheStoredChoiceAndReadsMalformedValuesAsEveryMode)
{
    // The bytes spell a mode's name, and the 1024 stored in another case is galaxy's bit. Both are
    // expected to read as every mode: the value's type decides, not what its content could mean.
    const char binary[] = "galaxy";
    struct Case {
        const char* what;
        std::function<void()> store;
        ModeSet checked;
        int pace_button;
    } cases[] = {
        {"nothing stored", [] {}, kAllModes, IDC_PACE_AS_DESIGNED},
        {"two modes, gentle", [] { StoreText("Modes", "qix,galaxy"); StoreWord("Pace", 1); },
         Rows({kGalaxy, kQix}), IDC_PACE_GENTLE},
        {"unknown names skipped", [] { StoreText("Modes", "vines,nosuch, blot "); }, Rows({kBlot, kVines}),
         IDC_PACE_AS_DESIGNED},
        {"only unknown names", [] { StoreText("Modes", "nosuch"); }, kAllModes, IDC_PACE_AS_DESIGNED},
        {"empty text", [] { StoreText("Modes", ""); }, kAllModes, IDC_PACE_AS_DESIGNED},
        {"a number", [] { StoreWord("Modes", 1024); }, kAllModes, IDC_PACE_AS_DESIGNED},
        {"bytes", [&] { Store("Modes", REG_BINARY, binary, sizeof binary); }, kAllModes, IDC_PACE_AS_DESIGNED},
        {"pace 2", [] { StoreWord("Pace", 2); }, kAllModes, IDC_PACE_AS_DESIGNED},
        {"pace as text", [] { StoreText("Pace", "1"); }, kAllModes, IDC_PACE_AS_DESIGNED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the Pace of 1 from the "two modes, gentle" case would still be stored in
        // the next one, which expects the designed pace.
        RegDeleteKeyA(HKEY_CURRENT_USER, kKosaverKey);
        c.store();
        Run([&](const Page& p) {
            EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(p.sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), p.page)
                << "the sheet opens on the application's page";
            ASSERT_EQ(ListView_GetItemCount(p.List()), kModeCount);
            // The list has a row for every mode, allowed or not, in catalogue order. This is what
            // lets row numbers serve as ModeSet bits throughout these tests.
            for (int row = 0; row < kModeCount; ++row) {
                char name[32] = {};
                ListView_GetItemText(p.List(), row, 0, name, sizeof name);
                EXPECT_STREQ(name, mode_catalogue[row].name);
            }
            EXPECT_EQ(p.Checked(), c.checked);
            EXPECT_EQ(IsDlgButtonChecked(p.page, c.pace_button), BST_CHECKED);
            // The first allowed mode is highlighted and described.
            int first = 0;
            // Finds the lowest set bit: for galaxy and qix it stops at 10. It relies on the set
            // not being empty, which holds for the cases above, since an unusable choice expects
            // kAllModes.
            while (!((c.checked >> first) & 1u))
                ++first;
            EXPECT_EQ(p.Highlighted(), first);
            EXPECT_EQ(p.Text(IDC_MODES_DESCRIPTION), mode_catalogue[first].description);
            p.Type(VK_ESCAPE);
            EXPECT_TRUE(WaitFor([&] { return !IsWindow(p.sheet); })) << "Escape closes the sheet";
        });
    }
}

// The one checked choice of a group of radio buttons, as an index from its first; -1 for none or several.
int CheckedChoice(const Page& p, int first, int last)
{
    // Walks the ids from first to last inclusive, so the group's ids must be consecutive in the
    // resource header. With only IDC_CYCLE_5 checked the answer is 3, counted from
    // IDC_CYCLE_NEVER.
    int checked = -1;
    for (int id = first; id <= last; ++id) {
        if (IsDlgButtonChecked(p.page, id) == BST_CHECKED) {
            if (checked >= 0)
                return -1;
            checked = id - first;
        }
    }
    return checked;
}

// Monitors stores the position of the choice itself, but Cycle stores minutes, so a stored 5 is
// choice 3. That is why a stored cycle of 3 falls back to Never: it is a valid position but not
// one of the offered intervals.
TEST_F(ModesPageTest, ThePageShowsTheStoredMonitorsAndCycleAndAnythingElseAsTheDefaults)
{
    struct Case {
        const char* what;
        std::function<void()> store;
        int monitors_choice;  // 0 Black, 1 A mode of their own, 2 The same mode
        int cycle_choice;     // 0 Never, then 1, 2, 5, 10, 30 minutes
    } cases[] = {
        {"nothing stored", [] {}, 0, 0},
        {"own mode, every minute", [] { StoreWord("Monitors", 1); StoreWord("Cycle", 1); }, 1, 1},
        {"same mode, every 2 minutes", [] { StoreWord("Monitors", 2); StoreWord("Cycle", 2); }, 2, 2},
        {"every 5", [] { StoreWord("Cycle", 5); }, 0, 3},
        {"every 10", [] { StoreWord("Cycle", 10); }, 0, 4},
        {"every 30", [] { StoreWord("Cycle", 30); }, 0, 5},
        {"monitors 3, cycle 3", [] { StoreWord("Monitors", 3); StoreWord("Cycle", 3); }, 0, 0},
        {"all bits set", [] { StoreWord("Monitors", 0xFFFFFFFF); StoreWord("Cycle", 0xFFFFFFFF); }, 0, 0},
        {"cycle 60", [] { StoreWord("Cycle", 60); }, 0, 0},
        {"as text", [] { StoreText("Monitors", "1"); StoreText("Cycle", "5"); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegDeleteKeyA(HKEY_CURRENT_USER, kKosaverKey);
        c.store();
        Run([&](const Page& p) {
            EXPECT_EQ(CheckedChoice(p, IDC_MONITORS_BLACK, IDC_MONITORS_SAME), c.monitors_choice);
            EXPECT_EQ(CheckedChoice(p, IDC_CYCLE_NEVER, IDC_CYCLE_30), c.cycle_choice);
            p.Type(VK_ESCAPE);
            EXPECT_TRUE(WaitFor([&] { return !IsWindow(p.sheet); })) << "Escape closes the sheet";
        });
    }
}

TEST_F(ModesPageTest, OkWritesTheChosenMonitorsAndCycle)
{
    struct Case {
        int monitors_button;
        int cycle_button;
        // Written in the form Stored() returns, type included, so a number saved as text would
        // fail.
        const char* monitors;  // what OK stores
        const char* cycle;
    } cases[] = {
        {IDC_MONITORS_OWN, IDC_CYCLE_1, "dword:1", "dword:1"},
        {IDC_MONITORS_SAME, IDC_CYCLE_2, "dword:2", "dword:2"},
        {IDC_MONITORS_OWN, IDC_CYCLE_5, "dword:1", "dword:5"},
        {IDC_MONITORS_SAME, IDC_CYCLE_10, "dword:2", "dword:10"},
        {IDC_MONITORS_OWN, IDC_CYCLE_30, "dword:1", "dword:30"},
        {IDC_MONITORS_BLACK, IDC_CYCLE_NEVER, "dword:0", "dword:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.monitors) + " " + c.cycle);
        RegDeleteKeyA(HKEY_CURRENT_USER, kKosaverKey);
        // What was stored before differs from every choice below but the first.
        StoreWord("Monitors", c.monitors_button == IDC_MONITORS_BLACK ? 2 : 0);
        // The earlier value must differ from the one the case chooses, or the check before OK
        // could not tell an early write from the old value. Choosing Never starts from 30, the
        // other intervals from 0.
        StoreWord("Cycle", c.cycle_button == IDC_CYCLE_NEVER ? 30 : 0);
        Run([&](const Page& p) {
            p.Click(c.monitors_button);
            p.Click(c.cycle_button);
            // Read after both clicks, so a click in the cycle group that disturbed the monitors
            // group would be noticed.
            EXPECT_EQ(CheckedChoice(p, IDC_MONITORS_BLACK, IDC_MONITORS_SAME), c.monitors_button - IDC_MONITORS_BLACK);
            EXPECT_EQ(CheckedChoice(p, IDC_CYCLE_NEVER, IDC_CYCLE_30), c.cycle_button - IDC_CYCLE_NEVER);
            EXPECT_NE(Stored("Cycle"), c.cycle) << "nothing is written before OK";
            SendMessageA(p.sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
        });
        // Read after Run has returned, when the sheet has finished with OK.
        EXPECT_EQ(Stored("Monitors"), c.monitors);
        EXPECT_EQ(Stored("Cycle"), c.cycle);
    }
}

TEST_F(ModesPageTest, KeysAndButtonsChangeTheChecksAndOkWritesThem)
{
    // The checks go from {blot} to {blot, braid} with the first Space and to {braid} with the
    // second. The arrow keys move the highlight without touching a check.
    StoreText("Modes", "blot");
    Run([](const Page& p) {
        ASSERT_EQ(p.Highlighted(), kBlot);
        p.Key(VK_DOWN);
        EXPECT_EQ(p.Highlighted(), 1);
        EXPECT_EQ(p.Text(IDC_MODES_DESCRIPTION), "Shows random braids and knots");
        p.Key(VK_SPACE);  // braid checked
        p.Key(VK_UP);
        p.Key(VK_SPACE);  // blot unchecked
        EXPECT_EQ(p.Checked(), Rows({1}));
        EXPECT_EQ(Stored("Modes"), "sz:blot") << "nothing is written before OK";
        p.Click(IDC_PACE_GENTLE);
        p.Click(IDC_MODES_NONE);
        EXPECT_EQ(p.Checked(), 0u);
        p.Click(IDC_MODES_ALL);
        EXPECT_EQ(p.Checked(), kAllModes);
        // End moves the highlight to the last row, so the Space after it clears bit 28 of the full
        // set.
        p.Key(VK_END);
        p.Key(VK_SPACE);  // vines unchecked
        SendMessageA(p.sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    });
    // The expected text comes from format_mode_set, so this compares what OK wrote with that
    // function's order and separators and does not check the format on its own.
    EXPECT_EQ(Stored("Modes"), "sz:" + format_mode_set(kAllModes & ~Rows({kVines})));
    EXPECT_EQ(Stored("Pace"), "dword:1");
}

TEST_F(ModesPageTest, NoneCheckedCannotBeSavedAndOkSaysWhy)
{
    StoreText("Modes", "qix");
    Run([](const Page& p) {
        p.Click(IDC_MODES_NONE);
        // OK is pressed from a third thread because the send does not return while the message box
        // is open, and this thread has to be free to dismiss it.
        std::thread ok([&] { SendMessageA(p.sheet, PSM_PRESSBUTTON, PSBTN_OK, 0); });
        HWND owner = nullptr;
        // EXPECT and not ASSERT: leaving the script here would destroy a thread that has not been
        // joined, which ends the whole program.
        EXPECT_TRUE(DismissMessageBox(kNoModeCaption, &owner));
        // Joined after the box is dismissed; the other way round, both threads would wait for each
        // other.
        ok.join();
        EXPECT_EQ(owner, p.sheet);
        EXPECT_TRUE(IsWindowVisible(p.sheet)) << "the sheet stays";
        EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(p.sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), p.page);
        EXPECT_EQ(Stored("Modes"), "sz:qix");
        // None clears the checks but leaves the highlight on qix, so one Space makes the choice
        // valid again and the second OK goes through.
        p.Key(VK_SPACE);  // the highlighted qix again
        SendMessageA(p.sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    });
    EXPECT_EQ(Stored("Modes"), "sz:qix");
    // The pace was neither stored nor touched, yet OK writes it: saving covers the untouched
    // settings too.
    EXPECT_EQ(Stored("Pace"), "dword:0");
}

// The malformed case also shows that opening the page does not tidy up the registry: "nosuch" is
// displayed as every mode but must still be stored as it was.
TEST_F(ModesPageTest, CancelAndEscapeLeaveWhatWasStored)
{
    struct Case {
        const char* what;
        bool escape;
        const char* modes;  // null: none stored
    } cases[] = {
        {"Cancel", false, "galaxy"},
        {"Escape", true, "galaxy"},
        {"Cancel, malformed", false, "nosuch"},
        {"Escape, nothing stored", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegDeleteKeyA(HKEY_CURRENT_USER, kKosaverKey);
        if (c.modes) {
            StoreText("Modes", c.modes);
            StoreWord("Pace", 1);
            StoreWord("Monitors", 2);
            StoreWord("Cycle", 10);
        }
        const int result = Run([&](const Page& p) {
            // Each setting is moved away from its stored value, for instance Cycle from 10 to 1
            // and Pace from 1 to 0, so a write that slips through on the way out shows up below.
            p.Click(IDC_MODES_ALL);
            p.Key(VK_HOME);
            p.Key(VK_SPACE);
            p.Click(IDC_PACE_AS_DESIGNED);
            p.Click(IDC_MONITORS_OWN);
            p.Click(IDC_CYCLE_1);
            // Escape is posted and goes through the message loop, while Cancel is sent to the
            // sheet. The wait below serves both ways of closing.
            if (c.escape)
                p.Type(VK_ESCAPE);
            else
                SendMessageA(p.sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
            EXPECT_TRUE(WaitFor([&] { return !IsWindow(p.sheet); })) << "the sheet closes";
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Stored("Modes"), c.modes ? std::string("sz:") + c.modes : "<missing>");
        EXPECT_EQ(Stored("Pace"), c.modes ? "dword:1" : "<missing>");
        EXPECT_EQ(Stored("Monitors"), c.modes ? "dword:2" : "<missing>");
        EXPECT_EQ(Stored("Cycle"), c.modes ? "dword:10" : "<missing>");
    }
}

TEST_F(ModesPageTest, TheHighlightedModeRunsInTheMonitorAndStopsWhenThePageIsLeft)
{
    StoreText("Modes", "qix,vines");
    // Created before the sheet opens and read after it has closed, so it spans each preview
    // started in between.
    GdiObjectCount objects;
    Run([&](const Page& p) {
        HWND first = nullptr;
        // The preview need not exist yet when the script starts. The assignment inside the
        // condition keeps the very handle that ended the wait.
        ASSERT_TRUE(WaitFor([&] { return (first = p.Preview()) != nullptr; })) << "no preview";
        char name[64] = {};
        GetClassNameA(first, name, sizeof name);
        EXPECT_STREQ(name, kSaverClassName);
        RECT area, inside;
        GetClientRect(GetParent(first), &area);
        GetClientRect(first, &inside);
        // A client area starts at 0,0, so right and bottom are its width and height: the saver
        // fills the monitor window exactly.
        EXPECT_EQ(inside.right, area.right);
        EXPECT_EQ(inside.bottom, area.bottom);
        EXPECT_EQ(chosen_mode_index(), kQix);
        // It draws, and goes on drawing: the picture changes.
        std::string before;
        // Each poll overwrites the picture, so the one kept is the first lit one, and the next
        // wait compares against that.
        ASSERT_TRUE(WaitFor([&] { return Lit(before = Picture(first)); })) << "the preview draws nothing";
        EXPECT_TRUE(WaitFor([&] { return Picture(first) != before; })) << "the preview does not animate";

        // Another highlight, another mode in the monitor.
        for (int step = 0; step < 3; ++step) {
            // Goes through rows 20, 21 and 22, none of them checked, since only qix and vines are
            // stored. The preview follows the highlight, not the checks.
            p.Key(VK_DOWN);
            const int row = p.Highlighted();
            // The preview is looked up anew each time instead of reusing the first handle, because
            // a change of mode may replace the window.
            ASSERT_TRUE(WaitFor([&] { return p.Preview() && chosen_mode_index() == row; })) << row;
            EXPECT_TRUE(WaitFor([&] { return Lit(Picture(p.Preview())); })) << mode_catalogue[row].name;
        }
        // The gentle pace reaches the running preview.
        p.Click(IDC_PACE_GENTLE);
        EXPECT_EQ(current_mode_pace(), kPaceGentle);

        // Leaving the page ends the preview and its timer thread.
        const int threads = ThreadsOfThisProcess();
        // Index 0 is the sheet's other page. The send returns after the switch, so the preview
        // window must be gone without any wait.
        SendMessageA(p.sheet, PSM_SETCURSEL, 0, 0);
        EXPECT_EQ(p.Preview(), nullptr);
        EXPECT_EQ(required_mode_row(), -1);
        // A thread may take a moment to end after its window is gone, hence the wait. Exactly one
        // thread fewer is expected.
        EXPECT_TRUE(WaitFor([&] { return ThreadsOfThisProcess() == threads - 1; }))
            << ThreadsOfThisProcess() << " threads, " << threads << " with the preview";
        // And coming back starts it again.
        SendMessageA(p.sheet, PSM_SETCURSEL, 1, 0);
        EXPECT_TRUE(WaitFor([&] { return p.Preview() != nullptr; }));
        // Cancelled with the restarted preview still in place, so the object count below covers
        // closing the sheet as well as leaving the page.
        SendMessageA(p.sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    // Guards the next check: with no objects counted at all, a live count of 0 would prove
    // nothing.
    EXPECT_GT(objects.made(), 0);
    EXPECT_EQ(objects.live(), 0) << "GDI objects left behind by the previews";
}

// Works without the sheet: the stored values are written first, then a saver window is created,
// and what the driver took from them is read back. The last case has neither a usable mode nor a
// usable pace and expects both defaults.
TEST_F(ModesPageTest, TheSaverHonoursTheStoredChoice)
{
    struct Case {
        const char* modes;
        DWORD pace;
        ModeSet allowed;
        LRESULT galaxy_period;  // what a galaxy tick answers, when only galaxy is allowed
    } cases[] = {
        {"galaxy", 0, Rows({kGalaxy}), 0},
        {"galaxy", 1, Rows({kGalaxy}), 16},
        {"blot,vines", 1, Rows({kBlot, kVines}), -1},
        {"nosuch", 7, kAllModes, -1},
    };
    Recorder parent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modes);
        RegDeleteKeyA(HKEY_CURRENT_USER, kKosaverKey);
        StoreText("Modes", c.modes);
        StoreWord("Pace", c.pace);
        HWND saver = CreatePreview(parent.window());
        ASSERT_NE(saver, nullptr);
        // With several modes allowed any of them may be picked, so this tests membership and not
        // one fixed mode: for blot and vines, index 0 and index 28 both pass.
        EXPECT_TRUE((c.allowed >> chosen_mode_index()) & 1u) << mode_catalogue[chosen_mode_index()].name;
        EXPECT_EQ(allowed_mode_set(), c.allowed);
        EXPECT_EQ(current_mode_pace(), c.pace == 1 ? kPaceGentle : kPaceAsDesigned);
        // -1 marks the cases where the mode is not fixed to galaxy, so no particular answer to a
        // tick can be expected.
        if (c.galaxy_period >= 0) {
            EXPECT_EQ(SendMessageA(saver, SCRM_TIMER, 0, 0), c.galaxy_period);
        }
        DestroyWindow(saver);
        MSG msg;
        // Empties this thread's queue between cases. A WM_QUIT is dropped on purpose, since one
        // left behind would end the next message loop on this thread at once.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message != WM_QUIT)
                DispatchMessageA(&msg);
    }
}

// ---- Layout ----

namespace {

// The whole window with its borders, in screen coordinates, so rectangles of different windows can
// be compared directly.
RECT ScreenRect(HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    return r;
}

} // namespace

// The suite runs again in each look (tests/wine/config/look.h): the dialog
// fonts Wine picks on other machines, at 96 and 192 DPI.
class ModesPageLayout : public ModesPageTest {};

TEST_F(ModesPageLayout, EveryControlLiesWholeOnThePageAndEveryTextFits)
{
    Run([&](const Page& p) {
        RECT page;
        GetClientRect(p.page, &page);
        // Mapping to a null window gives screen coordinates, the same as ScreenRect. The 2 covers
        // the rectangle's two corner points.
        MapWindowPoints(p.page, nullptr, reinterpret_cast<POINT*>(&page), 2);

        // The parts of the page, side by side: each on the page, none over another.
        const int parts[] = {IDC_MODES_LABEL,       IDC_MODES_LIST, IDC_MODES_ALL,      IDC_MODES_NONE,
                             IDC_MODES_PREVIEW,     IDC_MODES_DESCRIPTION, IDC_PACE_GROUP, IDC_MONITORS_GROUP,
                             IDC_CYCLE_GROUP};
        for (int id : parts) {
            ASSERT_NE(p.Item(id), nullptr) << "control " << id;
            EXPECT_TRUE(Inside(ScreenRect(p.Item(id)), page))
                << "control " << id << " at " << Describe(ScreenRect(p.Item(id))) << " leaves the page "
                << Describe(page);
        }
        for (int a : parts)
            for (int b : parts) {
                // Takes each pair once and skips a control paired with itself, which works because
                // the ids are distinct.
                if (a >= b)
                    continue;
                RECT common;
                const RECT ra = ScreenRect(p.Item(a)), rb = ScreenRect(p.Item(b));
                // Rectangles that merely share an edge do not count as intersecting, so parts may
                // touch.
                EXPECT_FALSE(IntersectRect(&common, &ra, &rb))
                    << "controls " << a << " " << Describe(ra) << " and " << b << " " << Describe(rb) << " overlap";
            }
        // Each group's choices inside it, below its caption, and apart.
        HDC dc = CreateCompatibleDC(nullptr);
        // Texts are measured in the page's own font, without which the widths below would say
        // nothing about the real controls. The font still belongs to the page, so it is deselected
        // at the end but not deleted.
        HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(p.page, WM_GETFONT, 0, 0)));
        TEXTMETRICA metrics;
        GetTextMetricsA(dc, &metrics);
        const struct {
            int group;
            std::vector<int> inside;
        } groups[] = {
            {IDC_PACE_GROUP, {IDC_PACE_AS_DESIGNED, IDC_PACE_GENTLE, IDC_PACE_NOTE}},
            {IDC_MONITORS_GROUP, {IDC_MONITORS_BLACK, IDC_MONITORS_OWN, IDC_MONITORS_SAME}},
            {IDC_CYCLE_GROUP,
             {IDC_CYCLE_NEVER, IDC_CYCLE_1, IDC_CYCLE_2, IDC_CYCLE_5, IDC_CYCLE_10, IDC_CYCLE_30}},
        };
        for (const auto& g : groups) {
            RECT group = ScreenRect(p.Item(g.group));
            // The caption takes the first text line of the group, and the deflation below leaves
            // one pixel for the frame. A group from 100 to 200 with a text height of 13 leaves 114
            // to 199 for its choices.
            group.top += metrics.tmHeight;
            InflateRect(&group, -1, -1);
            for (int id : g.inside) {
                EXPECT_TRUE(Inside(ScreenRect(p.Item(id)), group))
                    << "control " << id << " outside its group " << g.group;
                for (int other : g.inside) {
                    RECT common;
                    const RECT ra = ScreenRect(p.Item(id)), rb = ScreenRect(p.Item(other));
                    EXPECT_TRUE(id == other || !IntersectRect(&common, &ra, &rb))
                        << "controls " << id << " and " << other << " overlap";
                }
            }
        }

        auto client = [&](int id) {
            RECT r;
            GetClientRect(p.Item(id), &r);
            return r;
        };
        // The wrapped size of a text at a control's width: wider than the
        // control when one word is, taller when the lines do not fit.
        auto wrapped = [&](const std::string& text, int id, UINT flags) {
            // Only the width is given. DT_CALCRECT draws nothing and writes the needed size back
            // into the rectangle.
            RECT r = {0, 0, client(id).right, 0};
            DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | flags);
            return r;
        };
        // Measures every mode's description, not just the one on show, so a long text on a row
        // nobody highlighted is caught too.
        for (int row = 0; row < kModeCount; ++row) {
            const RECT need = wrapped(mode_catalogue[row].description, IDC_MODES_DESCRIPTION, DT_NOPREFIX);
            EXPECT_LE(need.right, client(IDC_MODES_DESCRIPTION).right) << mode_catalogue[row].name;
            EXPECT_LE(need.bottom, client(IDC_MODES_DESCRIPTION).bottom) << mode_catalogue[row].name;
        }
        const RECT note = wrapped(p.Text(IDC_PACE_NOTE), IDC_PACE_NOTE, 0);
        EXPECT_LE(note.right, client(IDC_PACE_NOTE).right);
        EXPECT_LE(note.bottom, client(IDC_PACE_NOTE).bottom) << "the pace note is cut";
        // One-line texts: the label, the buttons' captions clear of their
        // edges, the choices beside their circles.
        auto single = [&](int id) {
            RECT r = {0, 0, 0, 0};
            DrawTextA(dc, p.Text(id).c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
            return r;
        };
        // Room for a radio button's circle and the gap before its text. With a check mark 13
        // pixels wide this is 17, so a control 100 pixels wide has 83 left for its caption.
        const int circle = GetSystemMetrics(SM_CXMENUCHECK) + 4;
        const struct {
            int id;
            int taken;  // what the control keeps for itself beside its text
        } lines[] = {{IDC_MODES_LABEL, 0},       {IDC_MODES_ALL, 8},         {IDC_MODES_NONE, 8},
                     {IDC_PACE_AS_DESIGNED, circle}, {IDC_PACE_GENTLE, circle},  {IDC_MONITORS_BLACK, circle},
                     {IDC_MONITORS_OWN, circle}, {IDC_MONITORS_SAME, circle}, {IDC_CYCLE_NEVER, circle},
                     {IDC_CYCLE_1, circle},      {IDC_CYCLE_2, circle},       {IDC_CYCLE_5, circle},
                     {IDC_CYCLE_10, circle},     {IDC_CYCLE_30, circle}};
        for (const auto& line : lines) {
            EXPECT_LE(single(line.id).right, client(line.id).right - line.taken)
                << "control " << line.id << " \"" << p.Text(line.id) << "\"";
            EXPECT_LE(single(line.id).bottom, client(line.id).bottom) << "control " << line.id;
        }
        // The 16 pixels keep the caption clear of the frame's corners on both sides.
        for (int id : {IDC_PACE_GROUP, IDC_MONITORS_GROUP, IDC_CYCLE_GROUP})
            EXPECT_LE(single(id).right + 16, client(id).right) << "the caption of group " << id;
        // The earlier font goes back in before the DC is deleted, so the page's font is not left
        // selected in it.
        SelectObject(dc, previous);
        DeleteDC(dc);
        SendMessageA(p.sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
}

TEST_F(ModesPageLayout, TheListShowsWholeRows)
{
    Run([&](const Page& p) {
        RECT row, list;
        ASSERT_TRUE(ListView_GetItemRect(p.List(), 0, &row, LVIR_BOUNDS));
        GetClientRect(p.List(), &list);
        // The height is measured from a real row because it depends on the font, which differs
        // between looks.
        const int height = row.bottom - row.top;
        ASSERT_GT(height, 0);
        // For example, rows of 17 pixels fit a client height of 204 exactly 12 times; at 210 a
        // strip of 6 pixels would show part of a thirteenth.
        EXPECT_EQ(list.bottom % height, 0) << "a row of " << height << " pixels is cut at the list's bottom, "
                                           << list.bottom << " pixels down";
        EXPECT_GE(list.bottom / height, 12) << "rows shown";
        // The control counts fully visible rows, so its own idea of a page must agree with the
        // division.
        EXPECT_EQ(ListView_GetCountPerPage(p.List()), list.bottom / height);
        SendMessageA(p.sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
}

TEST_F(ModesPageLayout, ThePreviewDrawsAtTheSizeTheMonitorShowsIt)
{
    Run([&](const Page& p) {
        HWND preview = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (preview = p.Preview()) != nullptr; })) << "no preview";
        const RECT& screen = GetMonitorLayout().screen;
        RECT inside;
        GetClientRect(preview, &inside);
        // The preview is compared with the screen area inside the monitor picture: any other size
        // would leave a border or hide part of the saver.
        EXPECT_EQ(inside.right, screen.right - screen.left);
        EXPECT_EQ(inside.bottom, screen.bottom - screen.top);
        // The screen of the picture at the screen's DPI: 153x113 pixels at 96 DPI.
        EXPECT_EQ(inside.right, ScaleToDpi(153, GetMonitorLayout().dpi));
        EXPECT_EQ(inside.bottom, ScaleToDpi(113, GetMonitorLayout().dpi));
        // And the picture around it is the one of that DPI.
        RECT monitor;
        // The window rectangle is in screen coordinates, so only its width and height are
        // compared. It includes any border, so the control must be exactly as large as the
        // picture.
        GetWindowRect(p.Item(IDC_MODES_PREVIEW), &monitor);
        EXPECT_EQ(monitor.right - monitor.left, GetMonitorLayout().monitor.cx);
        EXPECT_EQ(monitor.bottom - monitor.top, GetMonitorLayout().monitor.cy);
        SendMessageA(p.sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
}

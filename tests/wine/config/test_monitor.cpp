// The monitor control on real windows: its style bits, shared resources,
// size, monitor window, corner menus, the System Agent warning, painting and
// the preview inside it.
#include <atomic>
#include <thread>

#include "config_fixture.h"
#include "host/monitor.h"
#include "host/saver_windows.h"
#include "host/timer.h"

using namespace config_test;

namespace {

constexpr int kControlId = 3640;
constexpr COLORREF kTeal = RGB(0, 128, 128);
constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// Yellow is not among the colours expected of the monitor itself, so a yellow pixel read from the
// control means that the parent shows through there.
constexpr COLORREF kParentColour = RGB(255, 255, 0);

// A visible parent with a plain yellow background, recording what it is sent.
class MonitorParent {
public:
    // A popup without caption or border has its client area equal to its window rectangle, so a
    // control at (0,0) sits in the window's very corner. The default 300x260 leaves room around a
    // 184x170 monitor.
    explicit MonitorParent(SIZE size = SIZE{300, 260}) : recorder_(nullptr, WS_POPUP | WS_VISIBLE)
    {
        recorder_.SetBackground(kParentColour);
        // The window goes to the top at a fixed place, so the control inside it is not covered by
        // windows left lower in the order.
        SetWindowPos(recorder_.window(), HWND_TOP, 100, 100, size.cx, size.cy, SWP_SHOWWINDOW);
        SetForegroundWindow(recorder_.window());
    }
    HWND window() const { return recorder_.window(); }
    Recorder& recorder() { return recorder_; }
    // A monitor control of the given style at the parent's top left, painted.
    HWND AddMonitor(LONG style, int x = 0, int y = 0, int width = 184, int height = 170)
    {
        // For a child window the menu parameter carries the control id, which comes back in
        // WM_COMMAND. The control sizes itself around the centre of the rectangle given here:
        // 184x170 at (0,0) has its centre at (92,85), so at 96 DPI it stays exactly at the top
        // left.
        HWND control = CreateWindowExA(0, kMonitorClassName, "Control corners", WS_CHILD | WS_VISIBLE | style, x, y,
                                       width, height, window(), reinterpret_cast<HMENU>(kControlId),
                                       GetModuleHandleA(nullptr), nullptr);
        // Pending painting is done now, because the tests read pixels without running a message
        // loop first.
        UpdateWindow(window());
        return control;
    }

private:
    Recorder recorder_;
};

RECT WindowRectIn(HWND window, HWND parent)
{
    RECT rect;
    GetWindowRect(window, &rect);
    // A RECT is handed over as two POINTs, hence the count of 2. The null source stands for screen
    // coordinates, so the result is relative to the parent's client area.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::string ClassOf(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

POINT CornerCentre(int corner)
{
    // The offsets are half of the 24x22 button at 96 DPI. The top-left button starts at (16,17),
    // which gives (28,28); the top-right one starts at (145,17), which gives (157,28).
    const RECT& r = GetMonitorLayout().corners[corner];
    return POINT{r.left + 12, r.top + 11};
}

// Returning FALSE for every message leaves all of them to the default dialog handling, so a page
// can be created from its template without the program's own page logic.
INT_PTR CALLBACK InertDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The detection result and the warning flag are globals that outlive a test, and a corner choice
// can change the flag. Tests that set them or pick from a menu use this fixture, so what they
// leave behind does not decide whether a later test sees a warning.
class MonitorTest : public testing::Test {
protected:
    void SetUp() override
    {
        saved_result_ = agent_detection_result;
        saved_shown_ = agent_warning_shown;
    }
    void TearDown() override
    {
        agent_detection_result = saved_result_;
        agent_warning_shown = saved_shown_;
    }
    int saved_result_ = 0, saved_shown_ = 0;
};

} // namespace

// Each corner has a Now bit and a Never bit. Neither bit means Default, and so do both together,
// which is why a style with the whole corner mask set decodes to four Defaults. Window style and
// kind bits must not influence the result.
TEST(MonitorStyle, DecodesEachCornerFromItsTwoBits)
{
    struct Case {
        LONG style;
        // Corners are indexed clockwise from the top left: 0 top left, 1 top right, 2 bottom
        // right, 3 bottom left. Every corner array in these tests uses this order.
        uint8_t expected[kCornerCount];
    } cases[] = {
        {MS_CORNERS, {CORNER_DEFAULT, CORNER_DEFAULT, CORNER_DEFAULT, CORNER_DEFAULT}},
        {MS_CTOPLEFTNOW, {CORNER_NOW, CORNER_DEFAULT, CORNER_DEFAULT, CORNER_DEFAULT}},
        {MS_CTOPLEFTNEV, {CORNER_NEVER, CORNER_DEFAULT, CORNER_DEFAULT, CORNER_DEFAULT}},
        {MS_CTOPLEFTNOW | MS_CTOPLEFTNEV, {CORNER_DEFAULT, CORNER_DEFAULT, CORNER_DEFAULT, CORNER_DEFAULT}},
        {MS_CTOPRIGHTNOW | MS_CBOTRIGHTNEV | MS_CBOTLEFTNOW, {CORNER_DEFAULT, CORNER_NOW, CORNER_NEVER, CORNER_NOW}},
        {static_cast<LONG>(WS_CHILD | WS_VISIBLE | MS_PREVIEW | MS_CORNERMASK),
         {CORNER_DEFAULT, CORNER_DEFAULT, CORNER_DEFAULT, CORNER_DEFAULT}},
        {static_cast<LONG>(WS_CHILD | MS_CTOPLEFTNEV | MS_CTOPRIGHTNEV | MS_CBOTRIGHTNOW | MS_CBOTLEFTNEV),
         {CORNER_NEVER, CORNER_NEVER, CORNER_NOW, CORNER_NEVER}},
    };
    for (const Case& c : cases) {
        uint8_t states[kCornerCount];
        DecodeCorners(c.style, states);
        for (int i = 0; i < kCornerCount; ++i)
            EXPECT_EQ(states[i], c.expected[i]) << "style " << std::hex << c.style << ", corner " << i;
    }
}

TEST(MonitorStyle, EncodingReplacesOnlyTheCornerBits)
{
    const uint8_t states[kCornerCount] = {CORNER_NOW, CORNER_NEVER, CORNER_DEFAULT, CORNER_NOW};
    // All corner bits are set to begin with, so an encoder that merely added the new bits would
    // leave old ones behind and fail. The bottom-right corner is to become Default, so neither of
    // its bits may remain.
    const LONG style = static_cast<LONG>(WS_CHILD | WS_VISIBLE | MS_CORNERS | MS_CORNERMASK);
    EXPECT_EQ(EncodeCorners(style, states),
              static_cast<LONG>(WS_CHILD | WS_VISIBLE | MS_CORNERS | MS_CTOPLEFTNOW | MS_CTOPRIGHTNEV |
                                MS_CBOTLEFTNOW));
    uint8_t decoded[kCornerCount];
    // Starting from an empty style, the round trip has to give back the same four states.
    DecodeCorners(EncodeCorners(0, states), decoded);
    EXPECT_EQ(0, memcmp(decoded, states, sizeof states));
}

TEST(MonitorResources, SizesAndGeometryComeFromTheShippedBitmapsAndString)
{
    const MonitorLayout& layout = GetMonitorLayout();
    EXPECT_EQ(layout.monitor.cx, 184);
    EXPECT_EQ(layout.monitor.cy, 170);
    EXPECT_EQ(layout.corner.cx, 24);
    EXPECT_EQ(layout.corner.cy, 22);
    // Each button grows inwards from one corner point of the screen. The bottom-right point is
    // (169,130), so a 24x22 button there starts at (169-24, 130-22) = (145,108).
    const RECT expected[kCornerCount] = {
        {16, 17, 40, 39}, {145, 17, 169, 39}, {145, 108, 169, 130}, {16, 108, 40, 130}};
    for (int i = 0; i < kCornerCount; ++i)
        EXPECT_TRUE(EqualRect(&layout.corners[i], &expected[i])) << "corner " << i;
    const RECT screen = {16, 17, 169, 130};
    EXPECT_TRUE(EqualRect(&layout.screen, &screen));
}

// The DPI is passed in, so all three scales are checked whatever the screen itself runs at.
TEST(MonitorResources, TheGeometryIsScaledToTheDpiToTheNearestPixel)
{
    struct Case {
        int dpi;
        SIZE corner;  // a button's size at that DPI
        RECT corners[kCornerCount];
        RECT screen;
    } cases[] = {
        {96, {24, 22}, {{16, 17, 40, 39}, {145, 17, 169, 39}, {145, 108, 169, 130}, {16, 108, 40, 130}}, {16, 17, 169, 130}},
        // 125%: 17 x 1.25 = 21.25 and 130 x 1.25 = 162.5 round to 21 and 163.
        {120, {30, 28}, {{20, 21, 50, 49}, {181, 21, 211, 49}, {181, 135, 211, 163}, {20, 135, 50, 163}}, {20, 21, 211, 163}},
        {192, {48, 44}, {{32, 34, 80, 78}, {290, 34, 338, 78}, {290, 216, 338, 260}, {32, 216, 80, 260}}, {32, 34, 338, 260}},
    };
    for (const Case& c : cases) {
        RECT corners[kCornerCount];
        RECT screen;
        // The outer points are what gets scaled, and the button size is then taken off inwards. At
        // 120 DPI the right edge is 169 x 1.25 = 211.25, so 211, and a 30 pixel wide button starts
        // at 181.
        ASSERT_TRUE(ParseCornerGeometry("16 17  169 17  169 130  16 130", c.corner, corners, &screen, c.dpi));
        for (int i = 0; i < kCornerCount; ++i)
            EXPECT_TRUE(EqualRect(&corners[i], &c.corners[i])) << c.dpi << " DPI, corner " << i;
        EXPECT_TRUE(EqualRect(&screen, &c.screen)) << c.dpi << " DPI";
    }
}

TEST(MonitorResources, AGeometryStringWithoutFourPointsLeavesEverythingEmpty)
{
    for (const char* text : {"", "16 17  169 17  169 130", "corners"}) {
        // The rectangles are deliberately not initialised: the parser itself has to empty them
        // when it fails. Three good points out of four must not leave three usable corners behind.
        RECT corners[kCornerCount];
        RECT screen;
        EXPECT_FALSE(ParseCornerGeometry(text, SIZE{24, 22}, corners, &screen)) << text;
        for (const RECT& r : corners)
            EXPECT_TRUE(IsRectEmpty(&r)) << text;
        EXPECT_TRUE(IsRectEmpty(&screen)) << text;
    }
}

TEST(MonitorResources, EachCornerMenuOffersDefaultNowNeverWithItsCommands)
{
    const char* texts[] = {"Default", "Now", "Never"};
    for (int corner = 0; corner < kCornerCount; ++corner) {
        HMENU menu = GetCornerMenu(corner);
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(GetMenuItemCount(menu), 3);
        // The position in the menu is also the state's value, so one index serves for the text,
        // the command and the check mark.
        for (int state = 0; state < 3; ++state) {
            char text[32] = {};
            GetMenuStringA(menu, state, text, sizeof text, MF_BYPOSITION);
            EXPECT_STREQ(text, texts[state]);
            // The command holds both corner and state. Never (2) at the bottom right (2) is 4096 +
            // 512 + 2 = 4610.
            EXPECT_EQ(GetMenuItemID(menu, state), 4096u + 256u * corner + state);
        }
    }
}

TEST(MonitorResources, TheDialogEditorSeesOneClassWithItsStyles)
{
    // Called with null, the function only reports how many classes there are, so that a dialog
    // editor can allocate that many CCINFOA records before it calls again to have them filled.
    EXPECT_EQ(MonitorControlInfo(nullptr), 1u);
    CCINFOA info;
    ASSERT_EQ(MonitorControlInfo(&info), 1u);
    EXPECT_STREQ(info.szClass, "QuillonMonitorClass");
    EXPECT_EQ(info.flOptions, static_cast<DWORD>(CCF_NOTEXT));
    EXPECT_STREQ(info.szDesc, "Monitor");
    EXPECT_EQ(info.cxDefault, 184u);
    EXPECT_EQ(info.cyDefault, 170u);
    // This is 0x50000001: WS_CHILD and WS_VISIBLE plus the value 1 of MS_PREVIEW.
    EXPECT_EQ(info.flStyleDefault, 1342177281u);
    EXPECT_EQ(info.flExtStyleDefault, 0u);
    EXPECT_EQ(info.flCtrlTypeMask, 4083u);
    EXPECT_STREQ(info.szTextDefault, "");
    ASSERT_EQ(info.cStyleFlags, 15);
    EXPECT_STREQ(info.aStyleFlags[1].pszStyle, "MS_PREVIEW");
    EXPECT_EQ(info.aStyleFlags[1].flStyle, 1u);
    EXPECT_EQ(info.aStyleFlags[1].flStyleMask, 3u);
    EXPECT_STREQ(info.aStyleFlags[14].pszStyle, "MS_CBOTLEFTNEV");
    EXPECT_EQ(info.aStyleFlags[14].flStyle, 2048u);
    EXPECT_EQ(info.aStyleFlags[14].flStyleMask, 2048u);
    EXPECT_STREQ(info.aStyleFlags[9].pszStyle, "MS_CBOTRIGHTDEF");
    // The Default entry masks both bits of its corner, 256 and 512, because Default is a statement
    // about the pair. The Never entry checked above masks only its own bit.
    EXPECT_EQ(info.aStyleFlags[9].flStyleMask, 768u);
    EXPECT_EQ(info.lpfnSizeToText(0, 0, nullptr, nullptr), 184);
}

TEST(MonitorResources, RegisteringTheClassesTwiceFailsQuietlyAndTheyCanGoAndComeBack)
{
    EXPECT_EQ(RegisterMonitorClasses(), 0);  // both are registered already; debug_messages is off
    WNDCLASSA control, window;
    EXPECT_TRUE(GetClassInfoA(host_instance, kMonitorClassName, &control));
    EXPECT_TRUE(GetClassInfoA(host_instance, kMonitorWindowClassName, &window));
    EXPECT_EQ(window.style & (CS_HREDRAW | CS_VREDRAW), static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
    // Without a class brush the system does not fill the control's background, in keeping with the
    // parent's colour showing beside the monitor's stand.
    EXPECT_EQ(control.hbrBackground, nullptr);

    // With no monitor window left, the classes go and come back.
    EXPECT_EQ(UnregisterMonitorClasses(), 1);
    EXPECT_FALSE(GetClassInfoA(host_instance, kMonitorClassName, &control));
    EXPECT_EQ(UnregisterMonitorClasses(), 0) << "nothing left to unregister";
    // The classes have to be back before this test ends, since other tests in the same process
    // create windows of them.
    EXPECT_EQ(RegisterMonitorClasses(), 1);
    EXPECT_TRUE(GetClassInfoA(host_instance, kMonitorClassName, &control));
}

TEST(MonitorControl, TakesTheMonitorSizeAroundTheCentreItWasDeclaredWith)
{
    // The General page declares it 20x20 at (108,82) dialog units.
    MonitorParent holder;
    // The inert procedure keeps the page's own logic out, so the position found is the work of the
    // control alone.
    HWND page = CreateDialogParamA(host_instance, MAKEINTRESOURCEA(IDD_GENERAL), holder.window(), InertDialogProc, 0);
    ASSERT_NE(page, nullptr);
    RECT declared = {108, 82, 128, 102};
    // Dialog units depend on the page's font, so the declared rectangle is converted by the page
    // itself instead of being compared with fixed pixels.
    MapDialogRect(page, &declared);
    const RECT actual = WindowRectIn(GetDlgItem(page, IDC_CORNERS), page);
    const int centre_x = (declared.left + declared.right) / 2, centre_y = (declared.top + declared.bottom) / 2;
    // 92 and 85 are half of the 184x170 monitor: the declared centre is kept and the declared size
    // is dropped.
    EXPECT_EQ(actual.left, centre_x - 92);
    EXPECT_EQ(actual.top, centre_y - 85);
    EXPECT_EQ(actual.right - actual.left, 184);
    EXPECT_EQ(actual.bottom - actual.top, 170);
    DestroyWindow(page);

    // Created by hand: (10,20) 20x20 has its centre at (20,30).
    MonitorParent parent;
    const RECT by_hand = WindowRectIn(parent.AddMonitor(MS_NOTHING, 10, 20, 20, 20), parent.window());
    // The result is (-72,-55) to (112,115). The control may reach beyond the parent's top left; it
    // is not pushed back inside.
    const RECT expected = {20 - 92, 30 - 85, 20 + 92, 30 + 85};
    EXPECT_TRUE(EqualRect(&by_hand, &expected));
}

TEST(MonitorControl, OnlyThePreviewStyleHasAMonitorWindowOverTheScreen)
{
    MonitorParent parent;
    for (LONG kind : {MS_NOTHING, MS_PREVIEW, MS_CORNERS}) {
        HWND control = parent.AddMonitor(kind);
        HWND child = GetWindow(control, GW_CHILD);
        if (kind != MS_PREVIEW) {
            EXPECT_EQ(child, nullptr) << "style " << kind;
        } else {
            ASSERT_NE(child, nullptr);
            EXPECT_EQ(ClassOf(child), kMonitorWindowClassName);
            char title[32] = {};
            GetWindowTextA(child, title, sizeof title);
            EXPECT_STREQ(title, "Monitor window");
            EXPECT_EQ(GetDlgCtrlID(child), kControlId);
            const RECT rect = WindowRectIn(child, control);
            // The child covers exactly the screen of the picture: 169 - 16 = 153 wide and 130 - 17
            // = 113 high.
            const RECT expected = {16, 17, 16 + 153, 17 + 113};
            EXPECT_TRUE(EqualRect(&rect, &expected));
            // Its screen shows the desktop colour until a preview runs in it.
            UpdateWindow(child);
            EXPECT_EQ(PixelOf(child, 70, 50), GetSysColor(COLOR_DESKTOP));
        }
        // All three controls are created at the same place, so each one goes before the next is
        // added.
        DestroyWindow(control);
    }
}

TEST_F(MonitorTest, AClickInACornerOpensItsMenuAndTheChoiceBecomesTheStyle)
{
    agent_detection_result = 1;  // no warning in the way
    MonitorParent parent;
    HWND control = parent.AddMonitor(MS_CORNERS);
    const COLORREF centre_colour[] = {kSilver, kBlack, kRed};  // the button of Default, Now, Never at its centre
    for (int corner = 0; corner < kCornerCount; ++corner) {
        // A new control starts with every corner at Default, so with this order each choice is a
        // real change, and the corner is back at Default before the next one is tried.
        for (int state : {CORNER_NEVER, CORNER_NOW, CORNER_DEFAULT}) {
            uint8_t before[kCornerCount];
            DecodeCorners(GetWindowLongA(control, GWL_STYLE), before);
            // Earlier choices also sent a WM_COMMAND; without clearing, the count of exactly one
            // below would fail from the second round on.
            parent.recorder().Clear();
            std::vector<int> checked;
            int corner_seen;
            PickFromCornerMenu(control, CornerCentre(corner), state, &checked, &corner_seen);

            SCOPED_TRACE("corner " + std::to_string(corner) + ", state " + std::to_string(state));
            EXPECT_EQ(corner_seen, corner);
            ASSERT_EQ(checked.size(), 1u);
            EXPECT_EQ(checked[0], before[corner]);  // the current state carries the check mark
            uint8_t after[kCornerCount];
            DecodeCorners(GetWindowLongA(control, GWL_STYLE), after);
            EXPECT_EQ(after[corner], state);
            for (int other = 0; other < kCornerCount; ++other) {
                if (other != corner) {
                    EXPECT_EQ(after[other], before[other]) << "other corner " << other;
                }
            }
            // Writing the corner bits back must leave the kind bits alone, or the control would
            // stop being one with corner buttons.
            EXPECT_EQ(GetWindowLongA(control, GWL_STYLE) & MS_KINDMASK, MS_CORNERS);
            const std::vector<Recorded> commands = parent.recorder().Of(WM_COMMAND);
            ASSERT_EQ(commands.size(), 1u);
            // The parent hears of a choice as an ordinary control notification: the id in the low
            // word, code 0 in the high word and the control's handle in lparam.
            EXPECT_EQ(commands[0].wparam, static_cast<WPARAM>(MAKEWPARAM(kControlId, 0)));
            EXPECT_EQ(commands[0].lparam, reinterpret_cast<LPARAM>(control));
            const POINT centre = CornerCentre(corner);
            EXPECT_EQ(PixelOf(control, centre.x, centre.y), centre_colour[state]);
            // There is one menu per corner, fetched by index and not by control, so a mark left on
            // it would still be there beside the right one at the next opening.
            for (int i = 0; i < 3; ++i) {  // the check mark is taken off again
                EXPECT_FALSE(GetMenuState(GetCornerMenu(corner), i, MF_BYPOSITION) & MF_CHECKED);
            }
        }
    }
}

TEST_F(MonitorTest, ChoosingNeverAtTwentyTwentyTurnsTheTopLeftButtonRed)
{
    agent_detection_result = 1;
    MonitorParent parent;
    HWND control = parent.AddMonitor(MS_CORNERS | MS_CTOPLEFTNOW);
    std::vector<int> checked;
    int corner_seen;
    // (20,20) lies inside the top-left button, which spans 16 to 40 across and 17 to 39 down, but
    // away from its centre: the whole rectangle reacts.
    PickFromCornerMenu(control, POINT{20, 20}, CORNER_NEVER, &checked, &corner_seen);
    EXPECT_EQ(corner_seen, 0);
    EXPECT_EQ(checked, std::vector<int>{CORNER_NOW});
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    EXPECT_TRUE(style & MS_CTOPLEFTNEV);
    // The Now bit has to go when the Never bit comes, because both together would read as Default.
    EXPECT_FALSE(style & MS_CTOPLEFTNOW);
    EXPECT_EQ(PixelOf(control, 28, 28), kRed);
}

TEST_F(MonitorTest, AClickOutsideTheCornersAndOutOfRangeCommandsChangeNothing)
{
    agent_detection_result = 1;
    MonitorParent parent;
    // One corner starts away from Default, so an unwanted reset of the corners would show as well
    // as an unwanted choice.
    const LONG style = MS_CORNERS | MS_CTOPRIGHTNEV;
    HWND control = parent.AddMonitor(style);
    // The points are the middle of the screen, one pixel left of the top-left button, that
    // button's right and bottom edge, and a spot below the screen. A RECT excludes its right and
    // bottom edge, so (40,39) is already outside.
    for (POINT outside : {POINT{92, 75}, POINT{15, 17}, POINT{40, 39}, POINT{5, 160}})
        SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(outside.x, outside.y));  // returns: no menu
    // Valid corners are 0 to 3 and valid states 0 to 2, so the first two commands are each just
    // one past a limit.
    for (UINT command : {CornerCommand(4, 0), CornerCommand(0, 3), CornerCommand(15, 255)})
        SendMessageA(control, WM_COMMAND, command, 0);
    // The monitor's own bits are in the low word; the high word holds the WS_ bits given at
    // creation.
    EXPECT_EQ(GetWindowLongA(control, GWL_STYLE) & 0xFFFF, style);
    EXPECT_TRUE(parent.recorder().Of(WM_COMMAND).empty());
}

TEST_F(MonitorTest, WithoutASystemAgentTheFirstChoiceAloneWarns)
{
    agent_detection_result = 0;
    agent_warning_shown = 0;
    MonitorParent parent;
    HWND control = parent.AddMonitor(MS_CORNERS);
    std::vector<int> checked;
    int corner_seen;

    HWND owner = nullptr;
    bool warned = false;
    // The warning is modal and holds this thread inside the menu call until it is closed, so a
    // second thread has to find and dismiss it.
    std::thread watcher([&] { warned = DismissMessageBox("Warning", &owner); });
    PickFromCornerMenu(control, CornerCentre(1), CORNER_NOW, &checked, &corner_seen);
    // The watcher writes warned and owner, so they may be read only after the join.
    watcher.join();
    EXPECT_TRUE(warned);
    // The box belongs to the control's parent, not to the control, so it is the parent that is
    // disabled while the warning is up.
    EXPECT_EQ(owner, parent.window());
    EXPECT_EQ(agent_warning_shown, 1);
    uint8_t states[kCornerCount];
    DecodeCorners(GetWindowLongA(control, GWL_STYLE), states);
    EXPECT_EQ(states[1], CORNER_NOW);  // the choice is taken all the same

    // The flag is still true from the first warning and has to be reset for the second check to
    // mean anything.
    warned = false;
    // The watcher runs again although no box is expected: if one did appear it would be closed and
    // reported instead of blocking the test.
    std::thread second_watcher([&] { warned = DismissMessageBox("Warning", nullptr, 1500); });
    PickFromCornerMenu(control, CornerCentre(2), CORNER_NEVER, &checked, &corner_seen);
    second_watcher.join();
    EXPECT_FALSE(warned);
}

TEST_F(MonitorTest, WithASystemAgentNoWarningIsEverShown)
{
    agent_detection_result = 3;
    // With the flag cleared, the silence can come only from the detection result and not from a
    // warning that was already given.
    agent_warning_shown = 0;
    MonitorParent parent;
    HWND control = parent.AddMonitor(MS_CORNERS);
    bool warned = false;
    std::thread watcher([&] { warned = DismissMessageBox("Warning", nullptr, 1500); });
    std::vector<int> checked;
    int corner_seen;
    PickFromCornerMenu(control, CornerCentre(3), CORNER_NOW, &checked, &corner_seen);
    watcher.join();
    EXPECT_FALSE(warned);
    // The flag stays 0: passing over the warning does not count as having shown it.
    EXPECT_EQ(agent_warning_shown, 0);
}

TEST(MonitorPainting, TheMonitorLiesOverTheParentWithItsButtonsInTheScreenCorners)
{
    MonitorParent parent;
    // The four corners cover every case at once: no bit at the top left, Now, Never, and both bits
    // at the bottom left, which must be drawn as Default.
    HWND control = parent.AddMonitor(MS_CORNERS | MS_CTOPRIGHTNOW | MS_CBOTRIGHTNEV | MS_CBOTLEFTNOW |
                                     MS_CBOTLEFTNEV);
    struct Case {
        const char* what;
        POINT at;
        COLORREF expected;
    } cases[] = {
        {"outside the monitor, top left", {0, 169}, kParentColour},
        {"beside the stand", {10, 160}, kParentColour},
        {"the screen", {92, 100}, kTeal},
        {"the bezel", {8, 80}, kSilver},
        {"top-left button, Default", {28, 28}, kSilver},
        {"top-right button, Now", {157, 28}, kBlack},
        {"bottom-right button, Never", {157, 119}, kRed},
        {"bottom-left button, both bits: Default", {28, 119}, kSilver},
        {"a button's lit edge", {16, 17}, RGB(255, 255, 255)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PixelOf(control, c.at.x, c.at.y), c.expected) << c.what;

    // The picture-only style draws no buttons.
    DestroyWindow(control);
    // The Never bit is set here on purpose. Were it drawn, (28,28) would be red; the plain picture
    // shows the screen's teal there.
    HWND plain = parent.AddMonitor(MS_NOTHING | MS_CTOPLEFTNEV);
    EXPECT_EQ(PixelOf(plain, 28, 28), kTeal);
}

TEST(MonitorPainting, RepaintingManyTimesKeepsNoGdiObjects)
{
    MonitorParent parent;
    HWND control = parent.AddMonitor(MS_CORNERS | MS_CTOPLEFTNOW | MS_CBOTRIGHTNEV);
    const int repaints = 400;
    {
        // Counting begins after the control has been created and first painted, so objects made
        // once and kept are not charged to the repaints. The enclosing block ends the count before
        // the last pixel is read.
        GdiObjectCount count;
        // Each pass forces its paint at once. Mere invalidation would merge into a single
        // WM_PAINT, and the total of 3 x 400 = 1200 objects would not be reached.
        for (int i = 0; i < repaints; ++i)
            RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_EQ(count.made(), 3 * repaints) << "two contexts and an off-screen bitmap per paint";
        EXPECT_EQ(count.live(), 0) << "paints leave objects behind";
    }
    EXPECT_EQ(PixelOf(control, 157, 119), kRed);  // and it still paints
}

// ---- At the screen's DPI (the suite runs in every look: 96 and 192 DPI) ----

TEST(MonitorLayout, ThePictureItsButtonsAndItsScreenAreThoseOfTheScreensDpi)
{
    HDC screen_dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen_dc, LOGPIXELSY);
    ReleaseDC(nullptr, screen_dc);
    struct Case {
        int dpi;
        SIZE monitor, corner;
        RECT bottom_right;  // the bottom-right button
        RECT screen;
    } cases[] = {
        {96, {184, 170}, {24, 22}, {145, 108, 169, 130}, {16, 17, 169, 130}},
        {192, {368, 340}, {48, 44}, {290, 216, 338, 260}, {32, 34, 338, 260}},
    };
    // The row is chosen by the real screen DPI. A DPI without a row fails the test with a message
    // instead of passing unchecked.
    const Case* c = nullptr;
    for (const Case& each : cases)
        if (each.dpi == dpi)
            c = &each;
    ASSERT_NE(c, nullptr) << "no sizes written down for " << dpi << " DPI";
    const MonitorLayout& layout = GetMonitorLayout();
    EXPECT_EQ(layout.dpi, dpi);
    EXPECT_EQ(layout.monitor.cx, c->monitor.cx);
    EXPECT_EQ(layout.monitor.cy, c->monitor.cy);
    EXPECT_EQ(layout.corner.cx, c->corner.cx);
    EXPECT_EQ(layout.corner.cy, c->corner.cy);
    EXPECT_TRUE(EqualRect(&layout.corners[2], &c->bottom_right));
    EXPECT_TRUE(EqualRect(&layout.screen, &c->screen));

    // Painted at that size: the screen, a Never button, the bezel and the
    // background beside the stand where the 96-DPI picture would end.
    MonitorParent parent(SIZE{2 * c->monitor.cx, 2 * c->monitor.cy});
    // The size is given explicitly because the control centres itself on it. With the default
    // 184x170 a 368x340 monitor would land at (-92,-85), and its buttons would not be where the
    // layout puts them in the parent.
    HWND control = parent.AddMonitor(MS_CORNERS | MS_CBOTRIGHTNEV, 0, 0, c->monitor.cx, c->monitor.cy);
    const RECT& button = layout.corners[2];
    // The division is exact for both rows of the table, 1 at 96 DPI and 2 at 192, so the 96-DPI
    // points below scale without rounding.
    const int scale = dpi / kBaseDpi;
    struct Pixel {
        const char* what;
        POINT at;
        COLORREF expected;
    } pixels[] = {
        {"the screen's middle", {(c->screen.left + c->screen.right) / 2, (c->screen.top + c->screen.bottom) / 2}, kTeal},
        {"the Never button's middle", {(button.left + button.right) / 2, (button.top + button.bottom) / 2}, kRed},
        {"the bezel left of the screen", {8 * scale, 80 * scale}, kSilver},
        {"beside the stand", {10 * scale, 160 * scale}, kParentColour},
        {"the foot's bottom edge", {c->monitor.cx / 2, 167 * scale}, kBlack},
    };
    for (const Pixel& p : pixels)
        EXPECT_EQ(PixelOf(control, p.at.x, p.at.y), p.expected) << p.what;

    // A preview fills the screen at that size.
    DestroyWindow(control);
    HWND preview_monitor = parent.AddMonitor(MS_PREVIEW, 0, 0, c->monitor.cx, c->monitor.cy);
    HWND preview = CreatePreview(preview_monitor);
    ASSERT_NE(preview, nullptr);
    RECT inside;
    GetClientRect(preview, &inside);
    // At 192 DPI this is 338 - 32 = 306 wide and 260 - 34 = 226 high.
    EXPECT_EQ(inside.right, c->screen.right - c->screen.left);
    EXPECT_EQ(inside.bottom, c->screen.bottom - c->screen.top);
    DestroyWindow(preview_monitor);
    MSG msg;
    // Messages left over from the preview are delivered here and not in a later test. A WM_QUIT is
    // taken off the queue and dropped, so it cannot end a loop that runs afterwards.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message != WM_QUIT)
            DispatchMessageA(&msg);
}

TEST(MonitorPreview, APreviewRunsInTheMonitorWindowAndItsEndDoesNotEndTheMessageLoop)
{
    MonitorParent parent;
    HWND control = parent.AddMonitor(MS_PREVIEW);
    HWND screen = GetWindow(control, GW_CHILD);
    HWND preview = CreatePreview(control);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(GetParent(preview), screen);
    EXPECT_EQ(ClassOf(preview), kSaverClassName);
    const RECT rect = WindowRectIn(preview, screen);
    // Measured in the monitor window and not in the control, the preview starts at (0,0) and fills
    // it.
    const RECT expected = {0, 0, 153, 113};
    EXPECT_TRUE(EqualRect(&rect, &expected));

    // Let the timer start and tick.
    PumpUntil([&] { return GetTimerProperty(preview) != nullptr; });
    ASSERT_NE(GetTimerProperty(preview), nullptr);
    // The thread's handle has to be taken while the preview lives, as there is nothing to look it
    // up by once the window is gone.
    const std::vector<HANDLE> threads = TimerThreadHandles();
    ASSERT_FALSE(threads.empty());
    HANDLE timer_thread = threads.front();  // the newest

    // Destroying the control takes the monitor window with it and, inside that, the preview, so
    // nobody has to close the preview separately.
    DestroyWindow(control);
    EXPECT_FALSE(IsWindow(preview));
    EXPECT_EQ(WaitForSingleObject(timer_thread, kPatience), WAIT_OBJECT_0) << "the preview's timer thread went on";
    MSG msg;
    // The preview shares its thread's message loop with the window around it, so a posted quit
    // would end the settings dialog's loop as well.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the preview posted a quit";
}

TEST(MonitorPreview, CreatePreviewRefusesOtherMonitorsAndOneWithoutItsScreen)
{
    MonitorParent parent;
    EXPECT_EQ(CreatePreview(nullptr), nullptr);
    // These two kinds have no monitor window, so there is nothing for a preview to live in.
    for (LONG kind : {MS_NOTHING, MS_CORNERS})
        EXPECT_EQ(CreatePreview(parent.AddMonitor(kind)), nullptr) << "style " << kind;
    HWND control = parent.AddMonitor(MS_PREVIEW);
    // The style still says preview but the child is gone, so the style alone must not be enough
    // for CreatePreview.
    DestroyWindow(GetWindow(control, GW_CHILD));
    EXPECT_EQ(CreatePreview(control), nullptr);
    // The refusal also leaves the control as it was: no replacement screen and no half-made
    // preview is left under it.
    EXPECT_EQ(GetWindow(control, GW_CHILD), nullptr);
}

// Which mode each saver window runs and when it moves on: the leader draws as
// a saver alone would, the windows over the other monitors take the next
// draws of its start second (a mode of their own off the others' rows, or the
// leader's with a generator of their own), and a window whose time has come
// releases its mode, clears to black and starts the next pick.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/window_modes.h"
#include "tools/canvas_run.h"
#include "xdraw/utils.h"

namespace {

constexpr int kWidth = 160, kHeight = 120;
// The log line a whole-window fill leaves, here "FillRect 0 0 160 120". It is built from the two
// sizes so that it follows them, and the tests compare it as text, so it has to match the log's
// spelling exactly.
const std::string kClearLine = "FillRect 0 0 " + std::to_string(kWidth) + " " + std::to_string(kHeight);

// Builds a set with one bit per row index, so a name given twice changes nothing. Every name has
// to be one that find_mode() knows, with an index below 32, or the shift is undefined. No names
// give 0, which rows_to_avoid() reads as every mode, not as none.
ModeSet rows(std::initializer_list<const char*> names)
{
    ModeSet set = 0;
    for (const char* name : names)
        set |= 1u << find_mode(name);
    return set;
}

// The first n draws of the generator seeded with `seed`, and the state each leaves.
struct Draws {
    // The two lists run in step: states[i] is what the generator holds once values[i] has been
    // drawn, so a run started on states[i] continues with values[i + 1].
    std::vector<int32_t> values, states;
};
Draws draws_from(int32_t seed, int n)
{
    Draws d;
    int32_t state = seed;
    // Points next_random() at the local state while this object lives, which is why reading
    // `state` after each draw gives the state that draw left.
    ActiveRandomState active(&state);
    for (int i = 0; i < n; ++i) {
        d.values.push_back(next_random());
        d.states.push_back(state);
    }
    return d;
}

// The first line where two call logs part, or "" when they are the same.
std::string first_difference(const std::vector<std::string>& got, const std::vector<std::string>& expected)
{
    for (size_t i = 0; i < got.size() || i < expected.size(); ++i) {
        const std::string a = i < got.size() ? got[i] : "(end)", b = i < expected.size() ? expected[i] : "(end)";
        if (a != b)
            return "line " + std::to_string(i) + ": " + a + " against " + b;
    }
    return "";
}

// The draw a generator in `state` gives next.
int32_t next_draw_from(int32_t state) { return draws_from(state, 1).values[0]; }

// A saver window on a canvas: a surface with a log and a driver run of its
// own; its mode ends before the run is closed.
struct Window {
    Window() : canvas(kWidth, kHeight, free_screen_index(), &log) {}
    // The body runs before the members are destroyed, so the canvas and its run still exist when
    // the mode ends. `started` keeps it from ending a mode that was not begun, or one that a test
    // has already ended by hand.
    ~Window()
    {
        if (started)
            end_window_mode(&mode);
    }
    void lead(int32_t second, uint32_t now, const ModePlan& plan)
    {
        lead_window_mode(&mode, canvas.run(), second, now, plan);
        started = true;
    }
    // Takes neither a second nor a plan: those come from what the leader left in the driver, so
    // lead() on another window has to come first.
    void join(uint32_t now)
    {
        join_window_mode(&mode, canvas.run(), now);
        started = true;
    }
    // One tick at `now`; the lines it logged.
    std::vector<std::string> tick(uint32_t now)
    {
        // The log keeps growing over the window's life, so its length before the tick marks where
        // this tick's lines begin. Lines written while another window ticks fall outside every
        // such slice and have to be read from `log` itself.
        const size_t from = log.size();
        tick_window_mode(&mode, now);
        return std::vector<std::string>(log.begin() + from, log.end());
    }
    int row() { return canvas.run()->chosen_index; }
    int32_t generator() { return canvas.run()->own_random_state; }

    // Declared before the canvas, which holds its address: members are built in this order and
    // destroyed in reverse, so the log outlives whatever the canvas still writes as it closes.
    std::vector<std::string> log;
    RunCanvas canvas;
    WindowMode mode = {};
    bool started = false;
};

// The allowed modes, the plan and the running windows are kept by the driver, outside any Window,
// so they would leak from one test into the next. The reset in TearDown comes after the test's own
// windows have been destroyed.
class WindowModes : public testing::Test {
protected:
    void SetUp() override { reset_mode_driver(); }
    void TearDown() override { reset_mode_driver(); }
};

// The elapsed time is an unsigned 32-bit difference, which stays right across the wrap: from
// 0xFFFFFF00 it is 256 ms to zero and 743 more to 0x2E7, 999 in all. A period of 0 is not due even
// after 4294966295 ms.
TEST(ModeChangeRules, AChangeIsDueOnceItsPeriodHasRunAcrossTheCountersWrap)
{
    struct Case {
        uint32_t started, now, period;
        bool due;
    } cases[] = {
        {1000, 1999, 1000, false},
        {1000, 2000, 1000, true},
        {1000, 5000, 1000, true},
        {0xFFFFFF00u, 0x000002E7u, 1000, false},  // 999 ms across the wrap
        {0xFFFFFF00u, 0x000002E8u, 1000, true},   // 1000 ms across the wrap
        {1000, 1000, 0, false},                   // never
        {1000, 0xFFFFFFFFu, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mode_change_due(c.started, c.now, c.period), c.due)
            << "started " << c.started << ", now " << c.now << ", period " << c.period;
}

// Zero or negative minutes give 0, the period that mode_change_due() takes as no change at all. A
// product too big for the counter is capped, not wrapped: 30 times 0xFFFFFFFF gives 0x7FFFFFFF.
TEST(ModeChangeRules, ThePeriodIsTheMinutesOfTheirLength)
{
    struct Case {
        int32_t minutes;
        uint32_t minute_ms, period;
    } cases[] = {
        {0, 60000, 0},       {1, 60000, 60000},   {2, 60000, 120000}, {5, 60000, 300000},
        {10, 60000, 600000}, {30, 60000, 1800000}, {1, 3000, 3000},    {-1, 60000, 0},
        {30, 0xFFFFFFFFu, 0x7FFFFFFFu},  // as long as the counter can still tell
    };
    for (const Case& c : cases)
        EXPECT_EQ(mode_change_period(c.minutes, c.minute_ms), c.period) << c.minutes << " x " << c.minute_ms;
}

// The others' rows are kept off if an allowed row is then still left. With qix, deco and hop
// allowed, keeping off qix and deco leaves hop; with qix and deco alone nothing would be left, so
// the others are dropped and qix is kept off by itself. The row before stays in the result even
// when it is the one row allowed.
TEST(ModeChangeRules, AChangeKeepsOffTheRowBeforeAndTheOthersWhileEnoughAreAllowed)
{
    const int qix = find_mode("qix");
    struct Case {
        const char* what;
        ModeSet allowed;
        int before;
        ModeSet others, avoid;
    } cases[] = {
        {"every mode, alone", kAllModes, qix, 0, rows({"qix"})},
        {"every mode, others running", kAllModes, qix, rows({"deco", "hop"}), rows({"qix", "deco", "hop"})},
        {"three allowed, two others", rows({"qix", "deco", "hop"}), qix, rows({"deco"}), rows({"qix", "deco"})},
        {"two allowed, the other running the second", rows({"qix", "deco"}), qix, rows({"deco"}), rows({"qix"})},
        {"others on rows not allowed", rows({"qix", "deco"}), qix, rows({"hop"}), rows({"qix", "hop"})},
        {"one allowed", rows({"qix"}), qix, rows({"deco"}), rows({"qix"})},
        {"the empty set is every mode", 0, qix, rows({"deco"}), rows({"qix", "deco"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rows_to_avoid(c.allowed, c.before, c.others), c.avoid) << c.what;
}

TEST_F(WindowModes, TheLeaderDrawsAsASaverAloneWhateverJoinsIt)
{
    // The seconds pick lissie, flame and geometry for the leader. Beside
    // itself a mode draws as alone unless it keeps words shared by all its
    // screens (flame's spare half of a random number, and drift's and
    // coral's): flame is left out of the same mode.
    constexpr int kTicks = 40;
    struct Case {
        const char* what;
        OtherMonitors monitors;
        int windows;
        std::vector<int32_t> seconds;
    } cases[] = {{"alone", kMonitorsBlack, 1, {1766361600, 1766361611, 1766361617}},
                 {"beside two of their own", kMonitorsOwnMode, 3, {1766361600, 1766361611, 1766361617}},
                 {"beside two on its mode", kMonitorsSameMode, 3, {1766361600, 1766361617}}};
    for (const Case& c : cases) {
        for (int32_t second : c.seconds) {
            SCOPED_TRACE(std::string(c.what) + ", second " + std::to_string(second));
            reset_mode_driver();
            std::vector<std::string> alone;
            {
                // The yardstick is a plain driver run, started and ticked without the window
                // functions, so the comparison shows whether leading a plan adds, drops or
                // reorders any drawing call.
                std::vector<std::string> log;
                RunCanvas window(kWidth, kHeight, 0, &log);
                start_run_for_second(window.run(), second);
                for (int i = 0; i < kTicks; ++i)
                    tick_run(window.run());
                alone = log;  // before the window goes
            }
            reset_mode_driver();
            Window leader;
            leader.lead(second, 0, ModePlan{c.monitors, c.windows, 0});
            std::vector<std::unique_ptr<Window>> others;
            for (int i = 1; i < c.windows; ++i) {
                others.emplace_back(new Window());
                others.back()->join(0);
            }
            // The other windows tick between the leader's ticks, so anything they disturb in
            // shared state would show in the leader's next lines. The plan's period is 0, so no
            // change of mode comes in between.
            for (int i = 0; i < kTicks; ++i) {
                leader.tick(i * 10);
                for (auto& other : others)
                    other->tick(i * 10);
            }
            EXPECT_EQ(first_difference(leader.log, alone), "");
            EXPECT_EQ(leader.canvas.run()->mode_info.num_screens, c.windows);
            others.clear();
        }
    }
}

TEST_F(WindowModes, WindowsOfTheirOwnPickWithTheNextDrawsOffTheRowsBeforeThem)
{
    struct Case {
        const char* what;
        ModeSet allowed;
        int windows;
        bool all_differ;
    } cases[] = {
        {"every mode, three windows", kAllModes, 3, true},
        {"three allowed, three windows", rows({"qix", "deco", "lissie"}), 3, true},
        {"two allowed, three windows", rows({"qix", "deco"}), 3, false},
        {"one allowed, two windows", rows({"qix"}), 2, false},
    };
    for (int32_t second : {1, 1766361600, 1766361603}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", second " + std::to_string(second));
            reset_mode_driver();
            set_allowed_modes(c.allowed);
            // Window i is expected to pick with the i-th draw of the start second: the leader
            // spends the first and every window that joins takes the next.
            const Draws draws = draws_from(second, c.windows);
            std::vector<std::unique_ptr<Window>> windows;
            ModeSet before_them = 0;
            for (int i = 0; i < c.windows; ++i) {
                windows.emplace_back(new Window());
                if (i == 0)
                    windows[0]->lead(second, 0, ModePlan{kMonitorsOwnMode, c.windows, 0});
                else
                    windows[i]->join(0);
                // Worked out before the window's own row is added to the set, so it avoids the
                // earlier windows' rows and not its own. With two rows allowed, the third window
                // finds both in the set and must still land on an allowed one.
                const int expected = pick_allowed_row_avoiding(draws.values[i], c.allowed, before_them);
                EXPECT_EQ(windows[i]->row(), expected) << "window " << i;
                EXPECT_TRUE(c.allowed & (1u << windows[i]->row())) << "window " << i;
                before_them |= 1u << windows[i]->row();
            }
            if (c.all_differ) {
                EXPECT_EQ(mode_set_size(before_them), c.windows) << "each window a mode of its own";
            }
            windows.clear();
        }
    }
}

TEST_F(WindowModes, TheSameModeRunsTheLeadersRowOnAGeneratorOfItsOwn)
{
    // Joining window k draws as a run whose generator stands where the
    // leader's start second's k-th draw left it, spending the pick's draw.
    constexpr int kTicks = 30;
    constexpr int32_t kSecond = 1766361600;
    const ModeSet allowed = rows({"qix", "lissie"});
    const int row = pick_allowed_row(draws_from(kSecond, 1).values[0], allowed);
    const Draws draws = draws_from(kSecond, 2);
    std::vector<std::vector<std::string>> alone(2);
    for (int place = 1; place <= 2; ++place) {
        reset_mode_driver();
        std::vector<std::string> log;
        RunCanvas window(kWidth, kHeight, 0, &log);
        // Place 1 starts on the state after the leader's pick, place 2 on the state one draw
        // later. The row is passed in, since a window on the leader's mode does not choose one.
        start_run_at(window.run(), draws.states[place - 1], row);
        for (int i = 0; i < kTicks; ++i)
            tick_run(window.run());
        alone[place - 1] = log;  // before the window goes
    }
    reset_mode_driver();
    set_allowed_modes(allowed);
    Window leader, first, second;
    leader.lead(kSecond, 0, ModePlan{kMonitorsSameMode, 3, 0});
    first.join(0);
    second.join(0);
    ASSERT_EQ(leader.row(), row);
    EXPECT_EQ(first.row(), row);
    EXPECT_EQ(second.row(), row);
    for (int i = 0; i < kTicks; ++i)
        for (Window* w : {&leader, &first, &second})
            w->tick(i);
    EXPECT_EQ(first_difference(first.log, alone[0]), "") << "the first window to join";
    EXPECT_EQ(first_difference(second.log, alone[1]), "") << "the second window to join";
    // Equal logs here would mean that the windows share one generator or merely repeat the
    // leader's picture.
    EXPECT_NE(first.log, leader.log) << "each keeps a state of its own";
    EXPECT_NE(second.log, first.log);
}

TEST_F(WindowModes, AWindowWhoseTimeHasComeClearsAndStartsANewPickOffTheRowBefore)
{
    // The counter wraps 512 ms after this start, so the first change is due at 488, and the later
    // ones at 1488 and 2488.
    constexpr uint32_t kStart = 0xFFFFFE00u;  // the changes come across the counter's wrap
    constexpr uint32_t kPeriod = 1000;
    struct Case {
        const char* what;
        ModeSet allowed;
    } cases[] = {{"every mode", kAllModes}, {"two allowed", rows({"qix", "deco"})}, {"one allowed", rows({"qix"})}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_mode_driver();
        set_allowed_modes(c.allowed);
        Window w;
        w.lead(1766361600, kStart, ModePlan{kMonitorsBlack, 1, kPeriod});
        uint32_t changed_at = kStart;
        for (int change = 0; change < 3; ++change) {
            const int before = w.row();
            w.tick(changed_at + 10);
            w.tick(changed_at + kPeriod - 1);
            EXPECT_EQ(w.row(), before) << "not yet due";
            // Has to be read just before the tick that changes the mode: the pick takes the next
            // draw of the window's own generator, which the mode's drawing has been moving on
            // since the last change.
            const int32_t draw = next_draw_from(w.generator());
            changed_at += kPeriod;
            const std::vector<std::string> lines = w.tick(changed_at);
            EXPECT_EQ(w.row(), pick_allowed_row_avoiding(draw, c.allowed, 1u << before)) << "change " << change;
            // With one row allowed the pick may land on the same mode again, yet the checks below
            // still expect the clear and a new start time.
            if (mode_set_size(c.allowed) > 1) {
                EXPECT_NE(w.row(), before) << "change " << change;
            }
            ASSERT_GE(lines.size(), 2u);
            // Stock object 4 is the black brush, fetched for the fill that follows. Both lines
            // have to come before anything the new mode draws, or its first picture would be
            // wiped.
            EXPECT_EQ(lines[0], "GetStockObject 4") << "change " << change << ": cleared first";
            EXPECT_EQ(lines[1], kClearLine) << "change " << change;
            // The next period counts from this tick, which is why the loop can add kPeriod to
            // changed_at for the following change.
            EXPECT_EQ(w.mode.started_ms, changed_at);
        }
    }
}

TEST_F(WindowModes, WindowsOfTheirOwnChangeEachAtItsTimeOffTheOthersRows)
{
    struct Case {
        const char* what;
        ModeSet allowed;
        bool third_row;  // a row neither window ran is left for each change
    } cases[] = {{"three allowed", rows({"qix", "deco", "lissie"}), true},
                 {"two allowed", rows({"qix", "deco"}), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_mode_driver();
        set_allowed_modes(c.allowed);
        Window leader, other;
        leader.lead(1766361600, 0, ModePlan{kMonitorsOwnMode, 2, 1000});
        // Joining half a second after the leader puts this window's change at 1500, so the two
        // changes can be told apart.
        other.join(500);
        const int a = leader.row(), b = other.row();
        ASSERT_NE(a, b);
        // With three rows allowed this is a single bit, the one row the leader can move to, so it
        // compares directly with 1u << row. With two allowed it is 0, and the leader has to take
        // the other window's row.
        const ModeSet neither = c.allowed & ~(1u << a) & ~(1u << b);

        leader.tick(999);
        other.tick(999);
        EXPECT_EQ(leader.row(), a);
        leader.tick(1000);
        if (c.third_row) {
            EXPECT_EQ(1u << leader.row(), neither) << "off its row before and the other's";
        } else {
            EXPECT_EQ(leader.row(), b) << "off its row before, the only one it must keep off";
        }
        other.tick(1000);
        EXPECT_EQ(other.row(), b) << "its time comes half a second later";
        other.tick(1500);
        // Both cases end on a. With three rows, b is the row before and the leader has taken the
        // third; with two, the leader has moved to b, the very row this window is leaving.
        EXPECT_EQ(other.row(), a) << "off its row before and the leader's new one";
    }
}

TEST_F(WindowModes, WindowsOnTheLeadersModeFollowItsChanges)
{
    set_allowed_modes(rows({"qix", "deco", "lissie"}));
    Window leader, first, second;
    leader.lead(1766361600, 0, ModePlan{kMonitorsSameMode, 3, 1000});
    first.join(0);
    second.join(400);
    const int before = leader.row();
    // Both ticks come 1100 ms after their window joined, past the period of 1000, so a timer of
    // their own would have changed the mode by now.
    first.tick(1100);
    second.tick(1500);
    EXPECT_EQ(first.row(), before) << "a window on the leader's mode does not change by itself";
    EXPECT_EQ(second.row(), before);
    // Emptied so that what follows is just what the leader's tick writes into this window: the
    // followers are released, cleared and restarted inside that call, without a tick of their own.
    first.log.clear();
    leader.tick(1600);
    EXPECT_NE(leader.row(), before);
    for (Window* w : {&first, &second}) {
        EXPECT_EQ(w->row(), leader.row()) << "it follows at once";
        EXPECT_EQ(w->mode.started_ms, 1600u);
    }
    ASSERT_GE(first.log.size(), 2u);
    EXPECT_EQ(first.log[1], kClearLine) << "the window following is cleared too";
}

TEST_F(WindowModes, ARowIsKeptOffOnlyWhileAWindowRunsIt)
{
    set_allowed_modes(rows({"qix", "deco"}));
    Window leader;
    leader.lead(1766361600, 0, ModePlan{kMonitorsOwnMode, 3, 0});
    EXPECT_EQ(current_mode_plan().monitors, kMonitorsOwnMode);
    int other_row;
    {
        Window other;
        other.join(0);
        other_row = other.row();
        EXPECT_NE(other_row, leader.row());
    }
    // The next window to join picks with the next draw, with only the leader's row kept off.
    Window next;
    next.join(0);
    // Two rows are allowed and the leader holds one, so the row just given back is the one choice
    // left, whatever the draw.
    EXPECT_EQ(next.row(), other_row);
    next.tick(10);
    end_window_mode(&leader.mode);
    // The mode was ended by hand, so the destructor must not end it a second time. The plan goes
    // back to black although another window is still running.
    leader.started = false;
    EXPECT_EQ(current_mode_plan().monitors, kMonitorsBlack) << "the leader's end ends the plan";
}

} // namespace

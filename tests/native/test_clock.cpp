// The clock mode: how many clocks a layout shows and how big, where they may
// stand, the geometry of the hands at given times, when hands and layouts are
// redrawn, and what erases them. The time comes from a test clock and the zone
// is fixed to UTC, so every fact below is the same on any machine.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "modes/clock.h"
#include "modes/modes.h"
#include "tests/native/call_log.h"
#include "tests/native/mode_stage.h"
#include "xdraw/utils.h"

namespace {

constexpr std::time_t kThreeOClock = 3 * 3600;  // 1970-01-01 03:00:00 UTC

// The test clock: answers `now`, or first the queued answers, one per read.
std::time_t now = kThreeOClock;
std::deque<std::time_t> queued;
std::time_t test_clock()
{
    if (!queued.empty()) {
        now = queued.front();
        queued.pop_front();
    }
    return now;
}

// The clock mode reads the test clock, at `start`, in UTC.
void use_test_clock(std::time_t start)
{
    setenv("TZ", "UTC0", 1);
    tzset();
    set_clock_time_source(test_clock);
    now = start;
    queued.clear();
}

// A face as the log shows it: the arc's box and the pen it was drawn with.
struct Face {
    int x, y, size, face_width;
    bool on;  // drawn in colour, not in black
};

std::vector<Face> faces(const std::vector<std::string>& log)
{
    std::vector<Face> out;
    LoggedCall pen;
    for (const std::string& line : log) {
        const LoggedCall c = read_call(line);
        if (c.name == "ExtCreatePen")
            pen = c;
        else if (c.name == "Arc") {
            const int size = static_cast<int>(c.args[2] - c.args[0]);
            out.push_back({static_cast<int>(c.args[0]) + size / 2, static_cast<int>(c.args[1]) + size / 2, size,
                           static_cast<int>(pen.args[1]), pen.args[2] != 0});
        }
    }
    return out;
}

std::vector<Face> faces_on(const std::vector<std::string>& log)
{
    std::vector<Face> out;
    for (const Face& f : faces(log))
        if (f.on)
            out.push_back(f);
    return out;
}

int count(const std::vector<std::string>& log, const std::string& name)
{
    int n = 0;
    for (const std::string& line : log)
        n += read_call(line).name == name;
    return n;
}

// The hands' lines in order: from the centre to the tip.
struct Stroke {
    int x, y, dx, dy;
};

std::vector<Stroke> strokes(const std::vector<std::string>& log)
{
    std::vector<Stroke> out;
    LoggedCall from;
    for (const std::string& line : log) {
        const LoggedCall c = read_call(line);
        if (c.name == "MoveToEx")
            from = c;
        else if (c.name == "LineTo")
            out.push_back({static_cast<int>(from.args[0]), static_cast<int>(from.args[1]),
                           static_cast<int>(c.args[0] - from.args[0]), static_cast<int>(c.args[1] - from.args[1])});
    }
    return out;
}

// The lines that say where something is drawn, without its colour.
std::vector<std::string> geometry(const std::vector<std::string>& log)
{
    std::vector<std::string> out;
    for (const std::string& line : log) {
        const LoggedCall c = read_call(line);
        if (c.name == "Arc" || c.name == "Pie" || c.name == "MoveToEx" || c.name == "LineTo")
            out.push_back(line);
        else if (c.name == "SetPixelV")
            out.push_back("SetPixelV " + std::to_string(c.args[0]) + " " + std::to_string(c.args[1]));
    }
    return out;
}

// Geometry lines one clock draws: face, dot, and per hand a disc, a line and a disc.
constexpr int kGeometryPerClock = 1 + 1 + 3 * 4;

// The clock hooks on a stage with row values of the test's choosing, reading
// the test clock; init has run.
class ClockWindow : public ModeStage {
public:
    ClockWindow(int width, int height, int batchcount, int cycles, int size, int seed = 4242,
                std::time_t start = kThreeOClock)
        : ModeStage("clock", width, height, seed)
    {
        use_test_clock(start);
        mi.batchcount = batchcount;
        mi.cycles = cycles;
        mi.size = size;
        init();
    }
    ~ClockWindow() { set_clock_time_source(nullptr); }
};

TEST(Clock, CatalogueRowHooks)
{
    const ModeEntry& row = mode_catalogue[find_mode("clock")];
    EXPECT_EQ(row.init, init_clock);
    EXPECT_EQ(row.draw, draw_clock);
    EXPECT_EQ(row.release, release_clock);
    EXPECT_EQ(row.refresh, refresh_clock);
    EXPECT_EQ(row.change, init_clock);
}

TEST(Clock, NumberOfClocksALayoutShows)
{
    // Small clocks in a large window: every clock the count asks for finds a place.
    struct Case {
        int batchcount, seed, expected;
    } cases[] = {
        {-1, 1, 1}, {0, 1, 1}, {1, 1, 1}, {5, 1, 5}, {16, 1, 16},
    };
    for (const Case& c : cases) {
        ClockWindow w(1920, 1080, c.batchcount, 200, 16, c.seed);
        EXPECT_EQ(faces_on(w.tick()).size(), static_cast<size_t>(c.expected)) << "batchcount " << c.batchcount;
    }
    // A negative count: 1..16 clocks, the first draw of init deciding.
    std::set<size_t> seen;
    for (int seed = 1; seed <= 24; ++seed) {
        seed_random(seed);
        const size_t expected = 1 + static_cast<size_t>(next_random() % 16);
        ClockWindow w(1920, 1080, -16, 200, 16, seed);
        EXPECT_EQ(faces_on(w.tick()).size(), expected) << "seed " << seed;
        seen.insert(expected);
    }
    EXPECT_GT(seen.size(), 8u);
}

TEST(Clock, FaceSizesByRowSizeAndWindow)
{
    struct Case {
        int width, height, size;
        int smallest, largest;  // bounds every face must keep
        bool varies;            // more than one size appears
    } cases[] = {
        {640, 480, -200, 16, 200, true}, {100, 60, -200, 16, 60, true}, {10, 10, -200, 16, 16, false},
        {640, 480, 0, 480, 480, false},  {20, 30, 0, 20, 20, false},    {5, 5, 0, 16, 16, false},
        {640, 480, 50, 50, 50, false},   {40, 30, 50, 30, 30, false},   {640, 480, -10, 16, 16, false},
        {640, 480, 10, 16, 16, false},   {640, 480, -16, 16, 16, false}, {640, 480, 16, 16, 16, false},
        {640, 480, -17, 16, 17, true},
    };
    for (const Case& c : cases) {
        // cycles 1: every tick lays the clocks out anew.
        ClockWindow w(c.width, c.height, 16, 1, c.size);
        std::set<int> sizes;
        for (int t = 0; t < 20; ++t)
            for (const Face& f : faces_on(w.tick()))
                sizes.insert(f.size);
        ASSERT_FALSE(sizes.empty());
        EXPECT_GE(*sizes.begin(), c.smallest) << c.width << "x" << c.height << " size " << c.size;
        EXPECT_LE(*sizes.rbegin(), c.largest) << c.width << "x" << c.height << " size " << c.size;
        EXPECT_EQ(sizes.size() > 1, c.varies) << c.width << "x" << c.height << " size " << c.size;
    }
}

TEST(Clock, LayoutKeepsClocksApartAndInsideTheWindow)
{
    ClockWindow w(640, 480, 16, 1, -200);
    size_t most = 0, fewest = 16;
    for (int t = 0; t < 60; ++t) {
        const std::vector<Face> shown = faces_on(w.tick());
        most = std::max(most, shown.size());
        fewest = std::min(fewest, shown.size());
        for (size_t j = 0; j < shown.size(); ++j) {
            const Face& c = shown[j];
            const int radius = c.face_width + c.size / 2 + 1;
            EXPECT_GE(c.x, radius);
            EXPECT_LE(c.x, 640 - radius);
            EXPECT_GE(c.y, radius);
            EXPECT_LE(c.y, 480 - radius);
            for (size_t i = 0; i < j; ++i) {
                const Face& e = shown[i];
                const int distance = static_cast<int>(std::sqrt((e.x - c.x) * (e.x - c.x) + (e.y - c.y) * (e.y - c.y)));
                EXPECT_GE(distance, (e.size + e.face_width + c.face_width + c.size) / 2)
                    << "tick " << t << " clocks " << i << " and " << j;
            }
        }
    }
    // Sixteen clocks of up to 200 pixels often find no room in 640x480: such layouts end early.
    EXPECT_GT(most, 1u);
    EXPECT_LT(fewest, 16u);
}

TEST(Clock, HandsOfA200PixelClockAtGivenTimes)
{
    struct Case {
        std::time_t at;
        Stroke hour, minute, second;  // only dx and dy are checked
    } cases[] = {
        {kThreeOClock, {0, 0, 50, 0}, {0, 0, 0, -75}, {0, 0, 0, -80}},
        {12 * 3600, {0, 0, 0, -50}, {0, 0, 0, -75}, {0, 0, 0, -80}},
        {9 * 3600 + 30 * 60 + 45, {0, 0, -48, -13}, {0, 0, -5, 74}, {0, 0, -80, 0}},
        {6 * 3600 + 15, {0, 0, 0, 49}, {0, 0, 1, -74}, {0, 0, 80, 0}},
        {45 * 60 + 30, {0, 0, 19, -46}, {0, 0, -74, -3}, {0, 0, 0, 80}},
    };
    for (const Case& c : cases) {
        ClockWindow w(640, 480, 1, 200, 200, 4242, c.at);
        // The first tick erases init's undrawn clock and draws the new layout: its hands come last.
        const std::vector<Stroke> s = strokes(w.tick());
        ASSERT_EQ(s.size(), 6u) << c.at;
        const Stroke expected[3] = {c.hour, c.minute, c.second};
        for (int h = 0; h < 3; ++h) {
            EXPECT_EQ(s[3 + h].dx, expected[h].dx) << c.at << " hand " << h;
            EXPECT_EQ(s[3 + h].dy, expected[h].dy) << c.at << " hand " << h;
        }
    }
}

TEST(Clock, PartsOfA200PixelClock)
{
    ClockWindow w(640, 480, 1, 200, 200);
    const std::vector<std::string> first = w.tick();
    const std::vector<Face> shown = faces_on(first);
    ASSERT_EQ(shown.size(), 1u);
    const Face& f = shown[0];
    EXPECT_EQ(f.size, 200);
    EXPECT_EQ(f.face_width, 9);

    // The tick erases init's clock, then draws the new one with the same calls: the
    // second half of its pens and discs belong to the clock in colour.
    std::vector<long long> pen_widths;
    std::vector<std::vector<long long>> boxes;
    for (const std::string& line : first) {
        const LoggedCall c = read_call(line);
        if (c.name == "ExtCreatePen")
            pen_widths.push_back(c.args[1]);
        if (c.name == "Pie")
            boxes.push_back({c.args[0], c.args[1], c.args[2], c.args[3]});
    }
    ASSERT_EQ(pen_widths.size(), 10u);
    ASSERT_EQ(boxes.size(), 14u);
    // Face 9, the dot's width 1, then the hour, minute and second hands.
    EXPECT_EQ(std::vector<long long>(pen_widths.begin() + 5, pen_widths.end()),
              (std::vector<long long>{9, 1, 10, 5, 2}));
    auto box = [](int l, int t, int d) { return std::vector<long long>{l, t, l + d, t + d}; };
    // The dot 9 wide, 90 above the centre; every hand a disc of its width at both ends (03:00:00).
    const std::vector<std::vector<long long>> expected = {
        box(f.x - 4, f.y - 90 - 4, 9),
        box(f.x - 5, f.y - 5, 10), box(f.x + 50 - 5, f.y - 5, 10),
        box(f.x - 2, f.y - 2, 5), box(f.x - 2, f.y - 75 - 2, 5),
        box(f.x - 1, f.y - 1, 2), box(f.x - 1, f.y - 80 - 1, 2),
    };
    EXPECT_EQ(std::vector<std::vector<long long>>(boxes.begin() + 7, boxes.end()), expected);
}

TEST(Clock, RandomDrawsOfALayout)
{
    // One clock of size 200 in 640x480 (radius 9 + 100 + 1): each layout draws the face,
    // dot, hour, minute and second colours, then x, then y. Init lays out once, undrawn.
    const int seed = 31337;
    ClockWindow w(640, 480, 1, 200, 200, seed);
    const std::vector<std::string> first = w.tick();

    seed_random(seed);
    for (int i = 0; i < 7; ++i)
        next_random();
    std::vector<long long> colours;
    for (int i = 0; i < 5; ++i) {
        const int slot = next_random() % 64;
        colours.push_back(table_colour(slot));
    }
    const int x = static_cast<int>(next_random() * (1.0 / 2147483648.0) * (640 - 110 - 110 + 1) + 110);
    const int y = static_cast<int>(next_random() * (1.0 / 2147483648.0) * (480 - 110 - 110 + 1) + 110);

    std::vector<long long> drawn_colours;
    for (const std::string& line : first) {
        const LoggedCall c = read_call(line);
        if (c.name == "CreatePen" && c.args[2] != 0)
            drawn_colours.push_back(c.args[2]);
    }
    EXPECT_EQ(drawn_colours, colours);
    const std::vector<Face> shown = faces_on(first);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].x, x);
    EXPECT_EQ(shown[0].y, y);
}

TEST(Clock, DiscsOrPointsByClockSize)
{
    struct Case {
        int size;
        int pies, points;  // per clock drawn
    } cases[] = {
        {16, 0, 7},   // every width 0: the dot and all hand ends are single points
        {100, 5, 2},  // dot 4, hour 5, minute 2 wide; the second hand 1 wide ends in points
        {200, 7, 0},
    };
    for (const Case& c : cases) {
        ClockWindow w(640, 480, 1, 200, c.size);
        const std::vector<std::string> first = w.tick();  // the undrawn layout erased, the new one drawn
        EXPECT_EQ(count(first, "Pie"), 2 * c.pies) << "size " << c.size;
        EXPECT_EQ(count(first, "SetPixelV"), 2 * c.points) << "size " << c.size;
    }
}

TEST(Clock, HandsMoveOnlyWhenTheSecondChanges)
{
    ClockWindow w(1920, 1080, 3, 200, 200);
    const size_t shown = faces_on(w.tick()).size();
    ASSERT_EQ(shown, 3u);
    const std::vector<Stroke> at_three = strokes(w.log);

    for (int t = 0; t < 5; ++t)
        EXPECT_TRUE(w.tick().empty()) << "same second, tick " << t;

    now = kThreeOClock + 1;
    const std::vector<std::string> moved = w.tick();
    EXPECT_EQ(count(moved, "Arc"), 0);  // faces and dots stay
    const std::vector<Stroke> s = strokes(moved);
    ASSERT_EQ(s.size(), 6 * shown);
    for (size_t c = 0; c < shown; ++c) {
        // Off at the old time, where the layout drew them (its last 3 strokes per clock).
        for (int h = 0; h < 3; ++h) {
            const Stroke& old_hand = at_three[at_three.size() - 3 * shown + 3 * c + h];
            EXPECT_EQ(s[6 * c + h].dx, old_hand.dx);
            EXPECT_EQ(s[6 * c + h].dy, old_hand.dy);
            EXPECT_EQ(s[6 * c + h].x, old_hand.x);
        }
        // The second hand one second on: 6 degrees clockwise from twelve.
        EXPECT_EQ(s[6 * c + 5].dx, 8);
        EXPECT_EQ(s[6 * c + 5].dy, -79);
    }
    EXPECT_TRUE(w.tick().empty());
}

TEST(Clock, LaterClocksShowTheNewerSecond)
{
    ClockWindow w(1920, 1080, 2, 200, 200);
    ASSERT_EQ(faces_on(w.tick()).size(), 2u);
    // The tick's check reads 03:00:01, the first clock's update 03:00:01, the second's 03:00:02.
    queued = {kThreeOClock + 1, kThreeOClock + 1, kThreeOClock + 2};
    const std::vector<Stroke> s = strokes(w.tick());
    ASSERT_EQ(s.size(), 12u);
    EXPECT_EQ((std::pair<int, int>{s[5].dx, s[5].dy}), (std::pair<int, int>{8, -79}));
    EXPECT_EQ((std::pair<int, int>{s[11].dx, s[11].dy}), (std::pair<int, int>{16, -78}));
    // The last read is what the next tick compares with.
    EXPECT_TRUE(w.tick().empty());
}

TEST(Clock, LayoutTicksByCycles)
{
    struct Case {
        int cycles;
        std::vector<int> layout_ticks;  // ticks that draw faces, within `ticks`
        int ticks;
    } cases[] = {
        {200, {1, 201, 401}, 450},  // init's tick 200 reaches cycles at once
        {10, {1, 11, 21, 31}, 35},  // raised to 50 at init: the first tick lays out
        {2000, {1000}, 1500},       // lowered to 1000 at init: the first layout waits
        {0, {1, 2, 3}, 3},          // every tick
    };
    for (const Case& c : cases) {
        ClockWindow w(640, 480, 4, c.cycles, -200);
        std::vector<int> seen;
        for (int t = 1; t <= c.ticks; ++t)
            if (count(w.tick(), "Arc") > 0)
                seen.push_back(t);
        EXPECT_EQ(seen, c.layout_ticks) << "cycles " << c.cycles;
    }
}

TEST(Clock, NewLayoutErasesTheOldOneInBlack)
{
    ClockWindow w(640, 480, 8, 10, -200);
    const std::vector<std::string> first = w.tick();
    const std::vector<std::string> first_geometry = geometry(first);
    const size_t first_shown = faces_on(first).size();
    const std::vector<std::string> drawn(first_geometry.end() - static_cast<long>(kGeometryPerClock * first_shown),
                                         first_geometry.end());
    for (int t = 2; t < 11; ++t)
        w.tick();
    const std::vector<std::string> second = w.tick();  // tick 11
    const std::vector<Face> all = faces(second);
    ASSERT_EQ(all.size(), first_shown + faces_on(second).size());
    for (size_t c = 0; c < first_shown; ++c)
        EXPECT_FALSE(all[c].on);
    const std::vector<std::string> second_geometry = geometry(second);
    const std::vector<std::string> erased(second_geometry.begin(),
                                          second_geometry.begin() + static_cast<long>(kGeometryPerClock * first_shown));
    EXPECT_EQ(erased, drawn);
    // No pixel of any kind is cleared between layouts.
    EXPECT_EQ(count(second, "FillRect"), 0);
}

TEST(Clock, RefreshRedrawsEveryClockOnce)
{
    ClockWindow w(1920, 1080, 3, 200, 100);
    const size_t shown = faces_on(w.tick()).size();
    w.refresh();
    const std::vector<std::string> redrawn = w.tick();
    EXPECT_EQ(faces_on(redrawn).size(), shown);
    EXPECT_EQ(faces(redrawn).size(), shown);  // nothing erased
    EXPECT_TRUE(w.tick().empty());
}

TEST(Clock, NothingDrawnWithoutState)
{
    ClockWindow w(640, 480, -16, 200, -200);
    w.release();
    EXPECT_TRUE(w.tick().empty());
    w.refresh();
    EXPECT_TRUE(w.tick().empty());
    // A later init starts afresh.
    w.init();
    EXPECT_GT(count(w.tick(), "Arc"), 0);
}

TEST(Clock, TinyWindowsDrawClocksOfSixteen)
{
    for (int side : {1, 2, 15}) {
        ClockWindow w(side, side, -16, 1, -200);
        for (int t = 0; t < 30; ++t)
            for (const Face& f : faces_on(w.tick()))
                ASSERT_EQ(f.size, 16) << side;
    }
}

TEST(Clock, CatalogueRowOverASaverRun)
{
    use_test_clock(kThreeOClock);
    {
        LoggedRun run(find_mode("clock"), 12345, 640, 480);
        const std::vector<std::string>& log = run.tick();
        const std::vector<Face> shown = faces_on(log);
        EXPECT_GE(shown.size(), 1u);
        EXPECT_LE(shown.size(), 16u);
        for (const Face& f : shown) {
            EXPECT_GE(f.size, 16);
            EXPECT_LE(f.size, 200);
        }
        // The clock shows 03:00:00: the minute and second hands point up.
        const std::vector<Stroke> s = strokes(log);
        const std::vector<Stroke> last(s.end() - 3, s.end());
        EXPECT_GE(last[0].dx, 0);
        EXPECT_EQ(last[0].dy, 0);
        EXPECT_EQ(last[1].dx, 0);
        EXPECT_LT(last[1].dy, 0);
        EXPECT_EQ(last[2].dx, 0);
        EXPECT_LT(last[2].dy, 0);
    }
    set_clock_time_source(nullptr);
}

} // namespace

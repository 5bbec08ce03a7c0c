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
#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

namespace {

using namespace marks;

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

// A face as the marks show it: the arc's box and the pen it was drawn with.
struct Face {
    int x, y, size, face_width;
    bool on;  // drawn in colour, not in black
};

std::vector<Face> faces(const std::vector<Mark>& drawn)
{
    std::vector<Face> out;
    for (const Mark& m : only(drawn, Kind::Arc)) {
        const int size = m[2] - m[0];
        out.push_back({m[0] + size / 2, m[1] + size / 2, size, m.pen.width, m.pen.colour != RGB(0, 0, 0)});
    }
    return out;
}

std::vector<Face> faces_on(const std::vector<Mark>& drawn)
{
    std::vector<Face> out;
    for (const Face& f : faces(drawn))
        if (f.on)
            out.push_back(f);
    return out;
}

// The hands' lines in order: from the centre to the tip.
struct Stroke {
    int x, y, dx, dy;
};

std::vector<Stroke> strokes(const std::vector<Mark>& drawn)
{
    std::vector<Stroke> out;
    for (const Mark& m : lines(drawn))
        out.push_back({m[0], m[1], m[2] - m[0], m[3] - m[1]});
    return out;
}

// Where each mark is drawn, without its colour.
std::vector<std::vector<int>> geometry(const std::vector<Mark>& drawn)
{
    std::vector<std::vector<int>> out;
    for (const Mark& m : drawn)
        if (m.kind != Kind::Clear)
            out.push_back(m.at);
    return out;
}

// Marks one clock draws: face, dot, and per hand a disc, a line and a disc.
constexpr int kMarksPerClock = 1 + 1 + 3 * 3;

// The clock row staged with values of the test's choosing, reading the test
// clock; init has run.
class ClockWindow {
public:
    ClockWindow(int width, int height, int batchcount, int cycles, int size, int seed = 4242,
                std::time_t start = kThreeOClock)
        : run_("clock", width, height, seed, Start::staged)
    {
        use_test_clock(start);
        run_.mi().batchcount = batchcount;
        run_.mi().cycles = cycles;
        run_.mi().size = size;
        init_marks = run_.init();
    }
    ~ClockWindow() { set_clock_time_source(nullptr); }

    const std::vector<Mark>& tick() { return run_.tick(); }
    const std::vector<Mark>& drawn() const { return run_.drawn(); }
    void init() { run_.init(); }
    void refresh() { run_.refresh(); }
    void release() { run_.release(); }

    std::vector<Mark> init_marks;  // what init drew

private:
    ModeRun run_;
};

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
        replay_start("clock", seed, Start::staged);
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
    const std::vector<Mark> first = w.tick();
    const std::vector<Face> shown = faces_on(first);
    ASSERT_EQ(shown.size(), 1u);
    const Face& f = shown[0];
    EXPECT_EQ(f.size, 200);
    EXPECT_EQ(f.face_width, 9);

    // The tick erases init's clock, then draws the new one with the same
    // marks: the second half belongs to the clock in colour. Face 9 wide, the
    // dot with the one-pixel pen of its colour, then the hour, minute and second hands
    // 10, 5 and 2 wide; the dot 9 wide, 90 above the centre; every hand a disc
    // of its width at both ends (03:00:00).
    ASSERT_EQ(first.size(), 2u * kMarksPerClock);
    const std::vector<Mark> drawn(first.begin() + kMarksPerClock, first.end());
    const unsigned wide = PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER;
    struct Part {
        Kind kind;
        std::vector<int> box;
        int pen_width;
    };
    auto box = [](int l, int t, int d) { return std::vector<int>{l, t, l + d, t + d}; };
    const Part parts[] = {
        {Kind::Arc, box(f.x - 100, f.y - 100, 200), 9},
        {Kind::Pie, box(f.x - 4, f.y - 90 - 4, 9), 0},
        {Kind::Pie, box(f.x - 5, f.y - 5, 10), 10},
        {Kind::Line, {f.x, f.y, f.x + 50, f.y}, 10},
        {Kind::Pie, box(f.x + 50 - 5, f.y - 5, 10), 10},
        {Kind::Pie, box(f.x - 2, f.y - 2, 5), 5},
        {Kind::Line, {f.x, f.y, f.x, f.y - 75}, 5},
        {Kind::Pie, box(f.x - 2, f.y - 75 - 2, 5), 5},
        {Kind::Pie, box(f.x - 1, f.y - 1, 2), 2},
        {Kind::Line, {f.x, f.y, f.x, f.y - 80}, 2},
        {Kind::Pie, box(f.x - 1, f.y - 80 - 1, 2), 2},
    };
    for (size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(to_string(drawn[i]));
        EXPECT_EQ(drawn[i].kind, parts[i].kind) << i;
        EXPECT_EQ(std::vector<int>(drawn[i].at.begin(), drawn[i].at.begin() + 4), parts[i].box) << i;
        EXPECT_EQ(drawn[i].pen.width, parts[i].pen_width) << i;
        EXPECT_EQ(drawn[i].pen.style, parts[i].pen_width ? wide : 0u) << i;
    }
}

TEST(Clock, RandomDrawsOfALayout)
{
    // One clock of size 200 in 640x480 (radius 9 + 100 + 1): each layout draws the face,
    // dot, hour, minute and second colours, then x, then y. Init lays out once, undrawn.
    const int seed = 31337;
    replay_start("clock", seed, Start::staged);
    for (int i = 0; i < 7; ++i)
        next_random();
    std::vector<COLORREF> colours;
    for (int i = 0; i < 5; ++i) {
        const int slot = next_random() % 64;
        colours.push_back(table_colour(slot));
    }
    const int x = static_cast<int>(next_random() * (1.0 / 2147483648.0) * (640 - 110 - 110 + 1) + 110);
    const int y = static_cast<int>(next_random() * (1.0 / 2147483648.0) * (480 - 110 - 110 + 1) + 110);

    ClockWindow w(640, 480, 1, 200, 200, seed);
    const std::vector<Mark> first = w.tick();

    // The clock in colour: its face, dot and the three hands' lines.
    ASSERT_EQ(first.size(), 2u * kMarksPerClock);
    const std::vector<Mark> drawn(first.begin() + kMarksPerClock, first.end());
    const std::vector<COLORREF> drawn_colours = {drawn[0].colour, drawn[1].colour, drawn[3].colour, drawn[6].colour,
                                                 drawn[9].colour};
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
        const std::vector<Mark> first = w.tick();  // the undrawn layout erased, the new one drawn
        EXPECT_EQ(count(first, Kind::Pie), 2u * c.pies) << "size " << c.size;
        EXPECT_EQ(count(first, Kind::Point), 2u * c.points) << "size " << c.size;
    }
}

TEST(Clock, HandsMoveOnlyWhenTheSecondChanges)
{
    ClockWindow w(1920, 1080, 3, 200, 200);
    const size_t shown = faces_on(w.tick()).size();
    ASSERT_EQ(shown, 3u);
    const std::vector<Stroke> at_three = strokes(w.drawn());

    for (int t = 0; t < 5; ++t)
        EXPECT_TRUE(w.tick().empty()) << "same second, tick " << t;

    now = kThreeOClock + 1;
    const std::vector<Mark> moved = w.tick();
    EXPECT_EQ(count(moved, Kind::Arc), 0u);  // faces and dots stay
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
            if (count(w.tick(), Kind::Arc) > 0)
                seen.push_back(t);
        EXPECT_EQ(seen, c.layout_ticks) << "cycles " << c.cycles;
    }
}

TEST(Clock, NewLayoutErasesTheOldOneInBlack)
{
    ClockWindow w(640, 480, 8, 10, -200);
    const std::vector<Mark> first = w.tick();
    const std::vector<std::vector<int>> first_geometry = geometry(first);
    const size_t first_shown = faces_on(first).size();
    const std::vector<std::vector<int>> drawn(first_geometry.end() - static_cast<long>(kMarksPerClock * first_shown),
                                              first_geometry.end());
    for (int t = 2; t < 11; ++t)
        w.tick();
    const std::vector<Mark> second = w.tick();  // tick 11
    const std::vector<Face> all = faces(second);
    ASSERT_EQ(all.size(), first_shown + faces_on(second).size());
    for (size_t c = 0; c < first_shown; ++c)
        EXPECT_FALSE(all[c].on);
    const std::vector<std::vector<int>> second_geometry = geometry(second);
    const std::vector<std::vector<int>> erased(
        second_geometry.begin(), second_geometry.begin() + static_cast<long>(kMarksPerClock * first_shown));
    EXPECT_EQ(erased, drawn);
    // Every mark of the erase is black: the lines' and arcs' pens, the discs' fill, the points.
    for (size_t i = 0; i < kMarksPerClock * first_shown; ++i)
        EXPECT_EQ(second[i].colour, RGB(0, 0, 0)) << to_string(second[i]);
    // No pixel of any kind is cleared between layouts.
    EXPECT_EQ(count(second, Kind::Clear), 0u);
}

TEST(Clock, RefreshRedrawsEveryClockOnce)
{
    ClockWindow w(1920, 1080, 3, 200, 100);
    const size_t shown = faces_on(w.tick()).size();
    w.refresh();
    const std::vector<Mark> redrawn = w.tick();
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
    EXPECT_GT(count(w.tick(), Kind::Arc), 0u);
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
        ModeRun run("clock", 640, 480, 12345);
        const std::vector<Mark>& log = run.tick();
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

// The layouts of a start worked out from the generator by the mode's rules,
// independently of the mode. Each clock has up to eight attempts; an attempt
// draws the size (a random size only), the face, dot, hour, minute and second
// colours, then x and y, and is thrown away whole when its centre is closer to
// an earlier clock's than half their sizes and face widths together.
struct PlacedClock {
    int x, y, size;
    COLORREF face, dot, hour, minute, second;
};

struct LayoutReplay {
    int width, height, count, row_size;
    int retries = 0;      // attempts thrown away before a clock found its place
    int near_misses = 0;  // clocks placed closer than their placing radii together

    std::vector<PlacedClock> lay_out()
    {
        std::vector<PlacedClock> placed;
        const int largest = std::max(16, std::min(width, height));
        for (int c = 0; c < count; ++c) {
            bool found = false;
            for (int attempt = 0; attempt < 8 && !found; ++attempt) {
                PlacedClock k{};
                k.size = row_size < -16 ? 16 + next_random() % (std::min(-row_size, largest) - 16 + 1)
                                        : std::min(std::max(row_size, 16), largest);
                for (COLORREF* colour : {&k.face, &k.dot, &k.hour, &k.minute, &k.second})
                    *colour = table_colour(next_random() % 64);
                const int r = radius(k);
                k.x = static_cast<int>(next_random() * (1.0 / 2147483648.0) * (width - 2 * r + 1) + r);
                k.y = static_cast<int>(next_random() * (1.0 / 2147483648.0) * (height - 2 * r + 1) + r);
                found = true;
                bool near = false;
                for (const PlacedClock& e : placed) {
                    const double d = std::sqrt(double(e.x - k.x) * (e.x - k.x) + double(e.y - k.y) * (e.y - k.y));
                    if (static_cast<int>(d) < (e.size + face_width(e) + face_width(k) + k.size) / 2)
                        found = false;
                    else if (d < radius(e) + radius(k))
                        near = true;
                }
                if (found) {
                    placed.push_back(k);
                    near_misses += near;
                } else {
                    ++retries;
                }
            }
            if (!found)
                break;  // this clock and the rest stay hidden
        }
        return placed;
    }

    static int face_width(const PlacedClock& k) { return k.size * 9 / 200; }
    static int radius(const PlacedClock& k) { return face_width(k) + k.size / 2 + 1; }
};

// A clock's face and dot as marks: the face circle in its width, the dot a
// disc 9/200 of the size wide, 90/200 above the centre, or a point.
std::vector<Mark> face_and_dot(const PlacedClock& k, bool on)
{
    const int fw = LayoutReplay::face_width(k), dot = k.size * 9 / 200, offset = k.size * 90 / 200;
    const COLORREF black = RGB(0, 0, 0);
    const Pen face_pen{PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER, fw, on ? k.face : black};
    const COLORREF dot_colour = on ? k.dot : black;
    Mark dot_mark = dot > 1 ? Mark{Kind::Pie, circle_numbers(k.x - dot / 2, k.y - offset - dot / 2, dot),
                                   Pen{0, 0, dot_colour}, dot_colour}
                            : Mark{Kind::Point, {k.x, k.y - offset}, Pen{}, dot_colour};
    return {arc(circle_numbers(k.x - k.size / 2, k.y - k.size / 2, k.size), face_pen), dot_mark};
}

TEST(Clock, LayoutsFollowFromTheSeed)
{
    // Random sizes, so that the size's draw before the colours shows, odd
    // sizes give their face boxes, crowded windows make clocks retry a place
    // with a new size and new colours, and some clocks stand closer than
    // their placing radii would allow. Init lays the clocks out undrawn; the
    // first tick erases that layout in black and draws a new one.
    struct Case {
        int width, height, batchcount, size, seed;
    } cases[] = {{400, 300, 6, -200, 4242}, {640, 480, 16, -200, 7}, {300, 300, 5, -150, 99},
                 {1920, 1080, 16, -400, 12}, {200, 120, 4, -121, 31337}};
    int retries = 0, near_misses = 0, odd = 0, shown = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " seed " + std::to_string(c.seed));
        replay_start("clock", c.seed, Start::staged);
        LayoutReplay replay{c.width, c.height, c.batchcount, c.size};
        const std::vector<PlacedClock> at_init = replay.lay_out();
        const std::vector<PlacedClock> first = replay.lay_out();

        ClockWindow w(c.width, c.height, c.batchcount, 200, c.size, c.seed);
        const std::vector<Mark> drawn = w.tick();
        ASSERT_EQ(drawn.size(), kMarksPerClock * (at_init.size() + first.size()));
        for (size_t i = 0; i < at_init.size() + first.size(); ++i) {
            const bool on = i >= at_init.size();
            const PlacedClock& k = on ? first[i - at_init.size()] : at_init[i];
            const std::vector<Mark> part(drawn.begin() + kMarksPerClock * i, drawn.begin() + kMarksPerClock * i + 2);
            EXPECT_TRUE(same_marks(part, face_and_dot(k, on))) << "clock " << i;
            if (on) {
                // The hands' lines in their colours.
                const std::vector<Mark> hands = lines(std::vector<Mark>(
                    drawn.begin() + kMarksPerClock * i, drawn.begin() + kMarksPerClock * (i + 1)));
                ASSERT_EQ(hands.size(), 3u);
                EXPECT_EQ((std::vector<COLORREF>{hands[0].colour, hands[1].colour, hands[2].colour}),
                          (std::vector<COLORREF>{k.hour, k.minute, k.second}))
                    << "clock " << i;
                odd += k.size % 2;
                ++shown;
            }
        }
        retries += replay.retries;
        near_misses += replay.near_misses;
    }
    // The cases hold each thing they are there for.
    EXPECT_GT(retries, 3);
    EXPECT_GT(near_misses, 3);
    EXPECT_GT(odd, 3);
    EXPECT_GT(shown, 20);
}

} // namespace

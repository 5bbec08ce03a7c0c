// The lisa mode: the first outlines of the catalogue row, the ten loop shapes,
// the erase-and-redraw of every frame and its colours, the drift and bounce of
// the centre, the morph schedule, and tiny or degenerate windows and loops.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "modes/modes.h"
#include "tests/native/call_log.h"
#include "tests/native/mode_stage.h"
#include "xdraw/utils.h"

namespace {

struct Pt {
    int x, y;
    bool operator==(const Pt& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Pt& o) const { return !(*this == o); }
};
std::ostream& operator<<(std::ostream& out, const Pt& p) { return out << "(" << p.x << ", " << p.y << ")"; }

// One line as drawn: its pen colour and its two ends.
struct Segment {
    long long colour;
    Pt from, to;
};

std::vector<Segment> segments(const std::vector<std::string>& log)
{
    std::vector<Segment> out;
    long long colour = -1;
    Pt from{};
    for (const std::string& line : log) {
        const LoggedCall call = read_call(line);
        if (call.name == "CreatePen")
            colour = call.args.at(2);
        else if (call.name == "MoveToEx")
            from = {call.arg(0), call.arg(1)};
        else if (call.name == "LineTo")
            out.push_back({colour, from, {call.arg(0), call.arg(1)}});
    }
    return out;
}

// A frame's new outline: the start points of its coloured segments (every second line).
std::vector<Pt> new_outline(const std::vector<Segment>& frame)
{
    std::vector<Pt> points;
    for (size_t i = 1; i < frame.size(); i += 2)
        points.push_back(frame[i].from);
    return points;
}

// Width and height of the box around an outline.
std::pair<int, int> extent(const std::vector<Pt>& points)
{
    int x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const Pt& p : points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x1 - x0, y1 - y0};
}

// The lisa hooks on a stage with row values of the test's choosing; init has run.
class LisaWindow : public ModeStage {
public:
    LisaWindow(int width, int height, int batchcount, int cycles, int size = -1, int seed = 4242)
        : ModeStage("lisa", width, height, seed)
    {
        mi.batchcount = batchcount;
        mi.cycles = cycles;
        mi.size = size;
        init();
    }

    // One frame; returns its lines.
    std::vector<Segment> frame() { return segments(tick()); }
};

TEST(Lisa, CatalogueRowHooks)
{
    const ModeEntry& row = mode_catalogue[find_mode("lisa")];
    EXPECT_EQ(row.init, init_lisa);
    EXPECT_EQ(row.draw, draw_lisa);
    EXPECT_EQ(row.release, release_lisa);
    EXPECT_EQ(row.refresh, refresh_lisa);
    EXPECT_EQ(row.change, change_lisa);
}

TEST(Lisa, FirstOutlinesOfTheCatalogueRowAt640x480)
{
    const int seed = 12345;
    LoggedRun run(find_mode("lisa"), seed, 640, 480);

    // Init: one loop of 256 points around (320, 240) with radius 180, drawn once in
    // successive ramp colours, then the window cleared.
    const std::vector<Segment> created = segments(run.log);
    ASSERT_EQ(created.size(), 256u);
    const std::vector<Pt> start = {{320, 240}, {321, 241}, {321, 241}, {322, 242}, {324, 244}};
    for (size_t i = 0; i + 1 < start.size(); ++i) {
        EXPECT_EQ(created[i].from, start[i]) << i;
        EXPECT_EQ(created[i].to, start[i + 1]) << i;
    }
    EXPECT_EQ(created.back().to, start[0]);  // the outline is closed
    for (size_t i = 0; i < created.size(); ++i)
        ASSERT_EQ(created[i].colour, table_colour(static_cast<int>(i % 64))) << i;
    EXPECT_EQ(run.log.back(), "FillRect 0 0 640 480");

    // The velocity: after the saver's pick, x is drawn first, then y, each 1..10.
    seed_random(seed);
    next_random();
    const int dx = 1 + next_random() % 10;
    const int dy = 1 + next_random() % 10;

    // Frame 1: every old segment is erased in black just before the new one is drawn,
    // whose points are at phase 2, around the moved centre.
    const std::vector<Segment> first = segments(run.tick());
    ASSERT_EQ(first.size(), 512u);
    for (size_t i = 0; i < 256; ++i) {
        ASSERT_EQ(first[2 * i].colour, 0) << i;
        ASSERT_EQ(first[2 * i].from, created[i].from) << i;
        ASSERT_EQ(first[2 * i].to, created[i].to) << i;
        ASSERT_EQ(first[2 * i + 1].colour, table_colour(static_cast<int>(i % 64))) << i;
    }
    const int cx = 320 + dx, cy = 240 + dy;
    const std::vector<Pt> moved = {{cx + 1, cy + 1}, {cx + 2, cy + 1}, {cx + 4, cy}, {cx + 6, cy + 1}};
    for (size_t i = 0; i < moved.size(); ++i)
        EXPECT_EQ(new_outline(first)[i], moved[i]) << i;
}

TEST(Lisa, TheTenLoopShapes)
{
    // Ten loops of 32 points with radius 180 at the centre of 640x480, loop k of shape k;
    // the eleventh starts the table again.
    const std::pair<int, int> expected[11] = {{277, 277}, {277, 180}, {279, 277}, {279, 279}, {255, 277}, {333, 279},
                                              {333, 333}, {326, 326}, {327, 327}, {360, 360}, {277, 277}};
    LisaWindow w(640, 480, 11, 32);
    const std::vector<Segment> created = segments(w.log);
    ASSERT_EQ(created.size(), 11u * 32u);
    for (int k = 0; k < 11; ++k) {
        std::vector<Pt> points;
        for (int i = 0; i < 32; ++i)
            points.push_back(created[32 * k + i].from);
        EXPECT_EQ(extent(points), expected[k]) << "loop " << k;
    }
}

TEST(Lisa, EachFrameErasesThePreviousOutlineAndContinuesTheColours)
{
    // 100 segments a loop: creation leaves the colour at slot 100 mod 64 = 36.
    LisaWindow w(320, 200, 2, 100);
    std::vector<Segment> previous = segments(w.log);
    ASSERT_EQ(previous.size(), 200u);
    int next_slot[2] = {36, 36};
    for (int f = 1; f <= 20; ++f) {
        const std::vector<Segment> frame = w.frame();
        ASSERT_EQ(frame.size(), 400u) << "frame " << f;
        for (int loop = 0; loop < 2; ++loop) {
            for (int i = 0; i < 100; ++i) {
                const Segment& erased = frame[200 * loop + 2 * i];
                const Segment& drawn = frame[200 * loop + 2 * i + 1];
                const Segment& old = f == 1 ? previous[100 * loop + i] : previous[200 * loop + 2 * i + 1];
                ASSERT_EQ(erased.colour, 0);
                ASSERT_EQ(erased.from, old.from) << "frame " << f << " loop " << loop << " segment " << i;
                ASSERT_EQ(erased.to, old.to) << "frame " << f << " loop " << loop << " segment " << i;
                ASSERT_EQ(drawn.colour, table_colour(next_slot[loop])) << "frame " << f << " segment " << i;
                next_slot[loop] = (next_slot[loop] + 1) % 64;
            }
        }
        previous = frame;
    }
}

TEST(Lisa, CentreDriftsAndBouncesOffTheWalls)
{
    // 160x120: radius 45, so the centre stays in 45..115 x 45..75. With 64 points the
    // outline point at x-phase 0 shows the centre's x, the one at y-phase 0 its y.
    LisaWindow w(160, 120, 1, 64);
    std::vector<Pt> centres = {{80, 60}};
    for (int f = 1; f <= 190; ++f) {  // before the first morph
        const std::vector<Pt> points = new_outline(w.frame());
        ASSERT_EQ(points.size(), 64u);
        const int o = (f + 1) % 64;  // the frame counter
        centres.push_back({points[(64 - o) % 64].x, points[o].y});
    }

    struct Axis {
        const char* name;
        int Pt::*coordinate;
        int low, high;
    } axes[] = {{"x", &Pt::x, 45, 115}, {"y", &Pt::y, 45, 75}};
    for (const Axis& a : axes) {
        int touches_low = 0, touches_high = 0;
        for (size_t f = 1; f < centres.size(); ++f) {
            const int c = centres[f].*a.coordinate;
            const int step = c - centres[f - 1].*a.coordinate;
            ASSERT_GE(c, a.low) << a.name << " frame " << f;
            ASSERT_LE(c, a.high) << a.name << " frame " << f;
            ASSERT_LE(std::abs(step), 10) << a.name << " frame " << f;
            if (f + 1 >= centres.size())
                continue;
            const int next = centres[f + 1].*a.coordinate;
            const int next_step = next - c;
            if (c == a.low) {
                ++touches_low;  // a bounce: the new velocity is 0..9 away from the wall
                EXPECT_GE(next_step, 0) << a.name << " frame " << f;
                EXPECT_LE(next_step, 9) << a.name << " frame " << f;
            } else if (c == a.high) {
                ++touches_high;
                EXPECT_LE(next_step, 0) << a.name << " frame " << f;
                EXPECT_GE(next_step, -9) << a.name << " frame " << f;
            } else if (next != a.low && next != a.high) {
                EXPECT_EQ(next_step, step) << a.name << " frame " << f << ": the velocity changes only at a wall";
            }
        }
        EXPECT_GT(touches_low, 0) << a.name;
        EXPECT_GT(touches_high, 0) << a.name;
    }
    // The first frame moves by the velocity init drew, 1..10 on each axis.
    EXPECT_GE(centres[1].x - centres[0].x, 1);
    EXPECT_GE(centres[1].y - centres[0].y, 1);
}

// The shape a frame shows, by its extent.
std::vector<std::pair<int, int>> extents_over(LisaWindow& w, int frames)
{
    std::vector<std::pair<int, int>> out(1);  // index = frame number
    for (int f = 1; f <= frames; ++f)
        out.push_back(extent(new_outline(w.frame())));
    return out;
}

TEST(Lisa, MorphsEveryThreeTimesTheStepsIntoTheNextShape)
{
    // 32 points: after init the counter is 1; a morph starts when it passes 95, at
    // frame 95, blends for 31 frames and leaves the next shape alone from frame 126.
    const std::pair<int, int> shape0{277, 277}, shape1{277, 180}, shape2{279, 277};
    LisaWindow w(640, 480, 1, 32);
    const auto e = extents_over(w, 260);
    for (int f = 1; f <= 94; ++f)
        ASSERT_EQ(e[f], shape0) << "frame " << f;
    // The blend starts with 31/32 of the old shape and ends with 31/32 of the new one:
    // the height shrinks from near the old shape's 277 to near the new one's 180.
    EXPECT_NE(e[95], shape0);
    EXPECT_GT(e[95].second, 260);
    EXPECT_NE(e[125], shape1);
    EXPECT_LT(e[125].second, 180);
    for (int f = 126; f <= 190; ++f)
        ASSERT_EQ(e[f], shape1) << "frame " << f;
    // The next morph starts 96 frames after the previous one.
    EXPECT_NE(e[191], shape1);
    for (int f = 222; f <= 260; ++f)
        ASSERT_EQ(e[f], shape2) << "frame " << f;
}

TEST(Lisa, ChangeStartsAMorphAtOnce)
{
    const std::pair<int, int> shape0{277, 277}, shape1{277, 180}, shape2{279, 277};
    LisaWindow w(640, 480, 1, 32);
    auto e = extents_over(w, 10);
    EXPECT_EQ(e[10], shape0);
    w.change();
    e = extents_over(w, 100);  // frames 11..110
    EXPECT_NE(e[1], shape0);
    EXPECT_NE(e[31], shape1);
    for (int f = 32; f <= 95; ++f)
        ASSERT_EQ(e[f], shape1) << "frame " << 10 + f;
    // The change restarted the counter: the next morph comes 96 frames after it.
    EXPECT_NE(e[96], shape1);
    e = extents_over(w, 40);  // frames 111..150
    EXPECT_EQ(e[40], shape2);
}

TEST(Lisa, CentreWalkInATinyWindowFollowsTheBounceRule)
{
    // A one-point loop in 2x2 has radius 0 and is drawn at its centre. The centre walks
    // by its velocity; at or past a wall it is put on the wall and, x before y, gets a
    // new speed of 0..9 pointing back inside.
    const int seed = 99;
    LisaWindow w(2, 2, 1, 1, -1, seed);
    std::vector<Pt> drawn;
    for (int f = 1; f <= 200; ++f) {
        const std::vector<Segment> frame = w.frame();
        ASSERT_EQ(frame.size(), 2u);
        drawn.push_back(frame[1].from);
    }

    seed_random(seed);
    Pt c{1, 1};
    Pt v{1 + next_random() % 10, 1 + next_random() % 10};
    auto bounce = [](int& centre, int& velocity) {
        if (centre <= 0) {
            centre = 0;
            velocity = next_random() % 10;
        } else if (centre >= 2) {
            centre = 2;
            velocity = -(next_random() % 10);
        }
    };
    int stops = 0;
    for (int f = 1; f <= 200; ++f) {
        c.x += v.x;
        c.y += v.y;
        bounce(c.x, v.x);
        bounce(c.y, v.y);
        stops += v.x == 0;
        ASSERT_EQ(drawn[f - 1], c) << "frame " << f;
    }
    EXPECT_GT(stops, 0);  // a velocity of 0 only pauses the loop on its wall
}

TEST(Lisa, OutlinesStayInsideTheWindow)
{
    struct Case {
        int width, height;
        bool single_point;  // radius 0: the whole outline sits on its centre
    } cases[] = {{1, 1, true}, {2, 2, true}, {3, 3, false}, {8, 5, false}, {152, 112, false}, {640, 480, false}};
    for (const Case& c : cases) {
        LisaWindow w(c.width, c.height, 2, 32);
        for (int f = 1; f <= 200; ++f) {  // morphs at frame 95 and 191
            const std::vector<Segment> frame = w.frame();
            ASSERT_EQ(frame.size(), 2u * 64u);
            for (const Segment& s : frame) {
                for (const Pt& p : {s.from, s.to}) {
                    ASSERT_GE(p.x, 0) << c.width << "x" << c.height << " frame " << f;
                    ASSERT_LE(p.x, c.width) << c.width << "x" << c.height << " frame " << f;
                    ASSERT_GE(p.y, 0) << c.width << "x" << c.height << " frame " << f;
                    ASSERT_LE(p.y, c.height) << c.width << "x" << c.height << " frame " << f;
                }
                if (c.single_point) {
                    ASSERT_EQ(s.from, s.to) << c.width << "x" << c.height;
                }
            }
        }
    }
}

TEST(Lisa, OnePointLoopWhenCyclesIsZero)
{
    // A loop of one point: each frame erases and draws one segment of no length. Its
    // morph (from frame 2 on) has no frames to run and keeps both shapes at half weight.
    LisaWindow w(640, 480, 1, 0);
    ASSERT_EQ(segments(w.log).size(), 1u);
    for (int f = 1; f <= 10; ++f) {
        const std::vector<Segment> frame = w.frame();
        ASSERT_EQ(frame.size(), 2u);
        EXPECT_EQ(frame[0].from, frame[0].to);
        EXPECT_EQ(frame[1].from, frame[1].to);
    }
}

TEST(Lisa, RefreshAndSecondInitMoveTheLoopsOn)
{
    LisaWindow w(640, 480, 2, 50);
    const std::vector<Segment> drawn = w.frame();
    // Refresh: one more erase and redraw of every loop, at the same phase, without a clear.
    w.log.clear();
    w.refresh();
    const std::vector<Segment> refreshed = segments(w.log);
    ASSERT_EQ(refreshed.size(), 2u * 100u);
    EXPECT_EQ(refreshed[0].from, drawn[1].from);
    EXPECT_EQ(refreshed[0].colour, 0);
    EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "FillRect 0 0 640 480"), 0);
    // A second init without release moves the loops on too (it creates none), then clears.
    w.log.clear();
    w.init();
    const std::vector<Segment> again = segments(w.log);
    ASSERT_EQ(again.size(), 2u * 100u);
    EXPECT_EQ(again[0].from, refreshed[1].from);
    EXPECT_EQ(again[0].colour, 0);
    EXPECT_EQ(w.log.back(), "FillRect 0 0 640 480");
}

TEST(Lisa, NothingDrawnWithoutState)
{
    LisaWindow w(640, 480, 1, 256);
    w.release();
    EXPECT_TRUE(w.frame().empty());
    w.refresh();
    w.change();
    EXPECT_TRUE(w.frame().empty());
    w.init();
    EXPECT_EQ(w.frame().size(), 512u);
}

} // namespace

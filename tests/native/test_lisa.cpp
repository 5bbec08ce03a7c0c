// The lisa mode: the first outlines of the catalogue row, the ten loop shapes,
// the erase-and-redraw of every frame and its colours, the drift and bounce of
// the centre, the morph schedule, and tiny or degenerate windows and loops;
// every mark of a start, its blended morph frames, odd window sizes and
// positive sizes replayed from the seed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "modes/modes.h"
#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

namespace {

using namespace marks;

struct Pt {
    int x, y;
    bool operator==(const Pt& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Pt& o) const { return !(*this == o); }
};
std::ostream& operator<<(std::ostream& out, const Pt& p) { return out << "(" << p.x << ", " << p.y << ")"; }

Pt from(const Mark& m) { return {m[0], m[1]}; }
Pt to(const Mark& m) { return {m[2], m[3]}; }

// The pen of every erase.
const Pen kBlackPen{0, 0, RGB(0, 0, 0)};

// A frame's new outline: the start points of its coloured segments (every second line).
std::vector<Pt> new_outline(const std::vector<Mark>& frame)
{
    std::vector<Pt> points;
    for (size_t i = 1; i < frame.size(); i += 2)
        points.push_back(from(frame[i]));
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

// The lisa hooks on a staged start with row values of the test's choosing; init has run.
class LisaWindow {
public:
    LisaWindow(int width, int height, int batchcount, int cycles, int size = -1, int seed = 4242)
        : run_("lisa", width, height, seed, Start::staged)
    {
        run_.mi().batchcount = batchcount;
        run_.mi().cycles = cycles;
        run_.mi().size = size;
        run_.init();
    }

    // What the last hook drew, its lines and all its marks.
    std::vector<Mark> drawn_lines() const { return lines(run_.drawn()); }
    const std::vector<Mark>& drawn() const { return run_.drawn(); }
    // One frame; returns its lines.
    std::vector<Mark> frame() { return lines(run_.tick()); }
    void init() { run_.init(); }
    void refresh() { run_.refresh(); }
    void change() { run_.change(); }
    void release() { run_.release(); }

private:
    ModeRun run_;
};

// The loops of one start worked out from the generator by the mode's rules,
// independently of the mode: init's draws, then each frame's marks.
class LisaReplay {
public:
    // The generator stands where init begins.
    LisaReplay(int width, int height, int nloops, int cycles, int size)
        : width_(width), height_(height), size_(size), loops_(static_cast<size_t>(nloops > 0 ? nloops : 1))
    {
        const int nsteps = cycles == 0 ? 1 : cycles;
        morph_after_ = 3 * nsteps - 1;
        for (size_t k = 0; k < loops_.size(); ++k) {
            Loop& l = loops_[k];
            l.nsteps = nsteps;
            l.cx = width / 2;
            l.cy = height / 2;
            l.radius = size;
            fit_radius(l);
            l.dx = 1 + next_random() % 10;
            l.dy = 1 + next_random() % 10;
            l.shape = static_cast<int>(k) % 10;
            l.points = outline(l, static_cast<int>(k) % nsteps);
            for (int i = 1; i <= nsteps; ++i)
                start_.push_back(segment(l.points, i, l.colour));
            ++counter_;
        }
        start_.push_back(clear(width, height));
    }

    const std::vector<Mark>& start() const { return start_; }
    // The radius of loop k as the last frame drew it.
    int radius(size_t k) const { return loops_.at(k).radius; }
    // Whether the last frame blended two shapes.
    bool blended() const { return blended_; }

    std::vector<Mark> frame()
    {
        if (++counter_ > morph_after_) {
            counter_ = 0;
            for (Loop& l : loops_) {
                l.morphing = true;
                l.next = (l.shape + 1) % 10;
                l.morph_left = l.nsteps - 1;
            }
        }
        std::vector<Mark> drawn;
        blended_ = false;
        for (Loop& l : loops_) {
            const int o = counter_ % l.nsteps;
            l.cx += l.dx;
            l.cy += l.dy;
            fit_radius(l);
            bounce(l.cx, l.dx, l.radius, width_);
            bounce(l.cy, l.dy, l.radius, height_);
            blended_ = blended_ || (l.morphing && l.morph_left > 0);
            const std::vector<Pt> fresh = outline(l, o);
            if (l.morph_left > 0 && --l.morph_left == 0) {
                l.morphing = false;
                l.shape = l.next;
            }
            for (int i = 1; i <= l.nsteps; ++i) {
                drawn.push_back(line(l.points[i - 1].x, l.points[i - 1].y, l.points[i % l.nsteps].x,
                                     l.points[i % l.nsteps].y, kBlackPen));
                drawn.push_back(segment(fresh, i, l.colour));
            }
            l.points = fresh;
        }
        return drawn;
    }

private:
    struct Loop {
        int nsteps = 1, radius = 0, colour = 0, dx = 0, dy = 0, cx = 0, cy = 0;
        int shape = 0, next = 0, morph_left = 0;
        bool morphing = false;  // two shapes in the loop
        std::vector<Pt> points;
    };

    // The ten shapes: the frequencies of the sines whose product makes x, and y.
    static double x_of(int shape, double angle)
    {
        static const double f[10][2] = {{1, 2}, {1, 2}, {1, 3}, {1, 3}, {2, 4}, {1, 4}, {1, 4}, {1, 5}, {2, 5}, {1, 0}};
        return shape == 9 ? std::sin(angle) : std::sin(f[shape][0] * angle) * std::sin(f[shape][1] * angle);
    }
    static double y_of(int shape, double angle)
    {
        static const double f[10][2] = {{1, 2}, {1, 1}, {1, 2}, {1, 3}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 5}, {1, 0}};
        return shape == 9 ? std::sin(angle) : std::sin(f[shape][0] * angle) * std::sin(f[shape][1] * angle);
    }

    // A size that fits both half sides is the radius; a radius below zero or
    // beyond the centre's coordinates becomes 3/8 of the short side.
    void fit_radius(Loop& l) const
    {
        if (height_ / 2 > size_ && width_ / 2 > size_)
            l.radius = size_;
        if (l.radius < 0 || l.radius > l.cx || l.radius > l.cy)
            l.radius = 3 * std::min(width_, height_) / 8;
    }

    static void bounce(int& centre, int& velocity, int radius, int limit)
    {
        if (centre - radius <= 0) {
            centre = radius;
            velocity = next_random() % 10;
        } else if (centre + radius >= limit) {
            centre = limit - radius;
            velocity = -(next_random() % 10);
        }
    }

    // The outline at phase o; while blending, the old shape weighs
    // radius * left / nsteps and the new one radius * (nsteps - left) / nsteps,
    // each in whole pixels; a blend with no frames to run halves the sum of both.
    std::vector<Pt> outline(const Loop& l, int o) const
    {
        const double step = 6.283185307179586 / l.nsteps;
        const bool blending = l.morphing && l.morph_left > 0;
        const double w_old = blending ? static_cast<int>(int64_t{l.radius} * l.morph_left / l.nsteps) : l.radius;
        const double w_new =
            blending ? static_cast<int>(int64_t{l.radius} * (l.nsteps - l.morph_left) / l.nsteps) : l.radius;
        std::vector<Pt> points;
        for (int i = 0; i < l.nsteps; ++i) {
            const double theta = (i + o) * step, phi = (i - o) * step;
            double x = w_old * x_of(l.shape, theta), y = w_old * y_of(l.shape, phi);
            if (l.morphing) {
                x += w_new * x_of(l.next, theta);
                y += w_new * y_of(l.next, phi);
                if (!blending) {
                    x /= 2;
                    y /= 2;
                }
            }
            points.push_back({static_cast<int>(std::ceil(l.cx + x)), static_cast<int>(std::ceil(l.cy + y))});
        }
        return points;
    }

    // Segment i of an outline (from point i - 1 to point i, closing at n) in the
    // loop's next ramp colour.
    static Mark segment(const std::vector<Pt>& points, int i, int& colour)
    {
        const Pt& a = points[static_cast<size_t>(i - 1)];
        const Pt& b = points[static_cast<size_t>(i) % points.size()];
        const Mark m = line(a.x, a.y, b.x, b.y, colour);
        colour = (colour + 1) % 64;
        return m;
    }

    int width_, height_, size_;
    int counter_ = 0, morph_after_ = 0;
    bool blended_ = false;
    std::vector<Loop> loops_;
    std::vector<Mark> start_;
};

TEST(Lisa, FirstOutlinesOfTheCatalogueRowAt640x480)
{
    const int seed = 12345;
    // The velocity: after the saver's pick, x is drawn first, then y, each 1..10.
    replay_start("lisa", seed);
    const int dx = 1 + next_random() % 10;
    const int dy = 1 + next_random() % 10;

    ModeRun run("lisa", 640, 480, seed);
    // Init: one loop of 256 points around (320, 240) with radius 180, drawn once in
    // successive ramp colours, then the window cleared.
    const std::vector<Mark> created = lines(run.drawn());
    ASSERT_EQ(created.size(), 256u);
    const std::vector<Pt> start = {{320, 240}, {321, 241}, {321, 241}, {322, 242}, {324, 244}};
    for (size_t i = 0; i + 1 < start.size(); ++i) {
        EXPECT_EQ(from(created[i]), start[i]) << i;
        EXPECT_EQ(to(created[i]), start[i + 1]) << i;
    }
    EXPECT_EQ(to(created.back()), start[0]);  // the outline is closed
    for (size_t i = 0; i < created.size(); ++i)
        ASSERT_EQ(created[i].pen, thin_pen(static_cast<int>(i % 64))) << i;
    ASSERT_FALSE(run.drawn().empty());
    EXPECT_EQ(run.drawn().back(), clear(640, 480));

    // Frame 1: every old segment is erased in black just before the new one is drawn,
    // whose points are at phase 2, around the moved centre.
    const std::vector<Mark> first = lines(run.tick());
    ASSERT_EQ(first.size(), 512u);
    for (size_t i = 0; i < 256; ++i) {
        ASSERT_EQ(first[2 * i], line(created[i][0], created[i][1], created[i][2], created[i][3], kBlackPen)) << i;
        ASSERT_EQ(first[2 * i + 1].pen, thin_pen(static_cast<int>(i % 64))) << i;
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
    const std::vector<Mark> created = w.drawn_lines();
    ASSERT_EQ(created.size(), 11u * 32u);
    for (int k = 0; k < 11; ++k) {
        std::vector<Pt> points;
        for (int i = 0; i < 32; ++i)
            points.push_back(from(created[32 * k + i]));
        EXPECT_EQ(extent(points), expected[k]) << "loop " << k;
    }
}

TEST(Lisa, EachFrameErasesThePreviousOutlineAndContinuesTheColours)
{
    // 100 segments a loop: creation leaves the colour at slot 100 mod 64 = 36.
    LisaWindow w(320, 200, 2, 100);
    std::vector<Mark> previous = w.drawn_lines();
    ASSERT_EQ(previous.size(), 200u);
    int next_slot[2] = {36, 36};
    for (int f = 1; f <= 20; ++f) {
        const std::vector<Mark> frame = w.frame();
        ASSERT_EQ(frame.size(), 400u) << "frame " << f;
        for (int loop = 0; loop < 2; ++loop) {
            for (int i = 0; i < 100; ++i) {
                const Mark& erased = frame[200 * loop + 2 * i];
                const Mark& drawn = frame[200 * loop + 2 * i + 1];
                const Mark& old = f == 1 ? previous[100 * loop + i] : previous[200 * loop + 2 * i + 1];
                ASSERT_EQ(erased, line(old[0], old[1], old[2], old[3], kBlackPen))
                    << "frame " << f << " loop " << loop << " segment " << i;
                ASSERT_EQ(drawn.pen, thin_pen(next_slot[loop])) << "frame " << f << " segment " << i;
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
    replay_start("lisa", seed, Start::staged);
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
    std::vector<Pt> expected;
    for (int f = 1; f <= 200; ++f) {
        c.x += v.x;
        c.y += v.y;
        bounce(c.x, v.x);
        bounce(c.y, v.y);
        stops += v.x == 0;
        expected.push_back(c);
    }

    LisaWindow w(2, 2, 1, 1, -1, seed);
    for (int f = 1; f <= 200; ++f) {
        const std::vector<Mark> frame = w.frame();
        ASSERT_EQ(frame.size(), 2u);
        ASSERT_EQ(from(frame[1]), expected[static_cast<size_t>(f - 1)]) << "frame " << f;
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
            const std::vector<Mark> frame = w.frame();
            ASSERT_EQ(frame.size(), 2u * 64u);
            for (const Mark& s : frame) {
                for (const Pt& p : {from(s), to(s)}) {
                    ASSERT_GE(p.x, 0) << c.width << "x" << c.height << " frame " << f;
                    ASSERT_LE(p.x, c.width) << c.width << "x" << c.height << " frame " << f;
                    ASSERT_GE(p.y, 0) << c.width << "x" << c.height << " frame " << f;
                    ASSERT_LE(p.y, c.height) << c.width << "x" << c.height << " frame " << f;
                }
                if (c.single_point) {
                    ASSERT_EQ(from(s), to(s)) << c.width << "x" << c.height;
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
    ASSERT_EQ(w.drawn_lines().size(), 1u);
    for (int f = 1; f <= 10; ++f) {
        const std::vector<Mark> frame = w.frame();
        ASSERT_EQ(frame.size(), 2u);
        EXPECT_EQ(from(frame[0]), to(frame[0]));
        EXPECT_EQ(from(frame[1]), to(frame[1]));
    }
}

TEST(Lisa, RefreshAndSecondInitMoveTheLoopsOn)
{
    LisaWindow w(640, 480, 2, 50);
    const std::vector<Mark> drawn = w.frame();
    // Refresh: one more erase and redraw of every loop, at the same phase, without a clear.
    w.refresh();
    const std::vector<Mark> refreshed = w.drawn_lines();
    ASSERT_EQ(refreshed.size(), 2u * 100u);
    EXPECT_EQ(from(refreshed[0]), from(drawn[1]));
    EXPECT_EQ(refreshed[0].pen, kBlackPen);
    EXPECT_EQ(count(w.drawn(), Kind::Clear), 0u);
    // A second init without release moves the loops on too (it creates none), then clears.
    w.init();
    const std::vector<Mark> again = w.drawn_lines();
    ASSERT_EQ(again.size(), 2u * 100u);
    EXPECT_EQ(from(again[0]), from(refreshed[1]));
    EXPECT_EQ(again[0].pen, kBlackPen);
    ASSERT_FALSE(w.drawn().empty());
    EXPECT_EQ(w.drawn().back(), clear(640, 480));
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

struct ReplayCase {
    const char* name;
    int width, height, batchcount, cycles, size, seed, frames;
};

// Runs the case's start and frames against the replay, mark by mark; returns
// the frames the replay blended two shapes in.
int expect_replayed(const ReplayCase& c)
{
    SCOPED_TRACE(c.name);
    replay_start("lisa", c.seed, Start::staged);
    LisaReplay replay(c.width, c.height, c.batchcount, c.cycles, c.size);
    const std::vector<Mark> start = replay.start();
    std::vector<std::vector<Mark>> expected;
    int blended = 0;
    for (int f = 1; f <= c.frames; ++f) {
        expected.push_back(replay.frame());
        blended += replay.blended();
    }

    LisaWindow w(c.width, c.height, c.batchcount, c.cycles, c.size, c.seed);
    EXPECT_TRUE(same_marks(w.drawn(), start)) << "start";
    for (int f = 1; f <= c.frames; ++f) {
        const std::vector<Mark> frame = w.frame();
        const auto same = same_marks(frame, expected[static_cast<size_t>(f - 1)]);
        EXPECT_TRUE(same) << "frame " << f;
        if (!same)
            break;
    }
    return blended;
}

TEST(Lisa, BlendedMorphFramesAreReplayedPointByPoint)
{
    // 32 points: the morph blends frames 95 to 125 with weights in whole pixels,
    // the second loop from shape 1 into shape 2.
    const ReplayCase cases[] = {
        {"640x480, two loops of 32", 640, 480, 2, 32, -1, 4242, 130},
        {"320x200, one loop of 20", 320, 200, 1, 20, -1, 777, 120},
    };
    for (const ReplayCase& c : cases)
        EXPECT_GE(expect_replayed(c), c.cycles - 1) << c.name;
}

TEST(Lisa, WindowsWhoseShortSideIsNoMultipleOfEightAreReplayed)
{
    // The radius is 3/8 of the short side in whole pixels, 3 * side / 8: 28 of 75, 43 of 117, 22 of 61.
    const ReplayCase cases[] = {
        {"100x75", 100, 75, 1, 64, -1, 31, 40},
        {"203x117", 203, 117, 2, 40, -1, 5, 40},
        {"61x90", 61, 90, 1, 16, -1, 8, 60},
        {"13x11", 13, 11, 1, 16, -1, 3, 60},
    };
    for (const ReplayCase& c : cases)
        expect_replayed(c);
    struct Radius {
        int width, height, radius;
    } radii[] = {{100, 75, 28}, {203, 117, 43}, {61, 90, 22}, {13, 11, 4}};
    for (const Radius& r : radii) {
        replay_start("lisa", 4242, Start::staged);
        const LisaReplay replay(r.width, r.height, 1, 64, -1);
        EXPECT_EQ(replay.radius(0), r.radius) << r.width << "x" << r.height;
    }
}

TEST(Lisa, PositiveSizesAreReplayed)
{
    // A size below both half sides is the radius; one that reaches a half side
    // keeps the radius until it passes the centre, then 3/8 of the short side.
    const ReplayCase cases[] = {
        {"size 50", 640, 480, 1, 64, 50, 11, 200},
        {"size 239, just below half the height", 640, 480, 1, 32, 239, 12, 120},
        {"size 240, half the height", 640, 480, 1, 32, 240, 13, 120},
        {"size 241, beyond the centre", 640, 480, 1, 32, 241, 14, 120},
        {"size 74 of 200x150, two loops", 200, 150, 2, 24, 74, 15, 100},
        {"size 75 of 200x150", 200, 150, 1, 24, 75, 16, 100},
    };
    for (const ReplayCase& c : cases)
        expect_replayed(c);
    // The first outline's extent shows the radius: shape 0 spans about 1.54 radii.
    struct Radius {
        int size, radius;
    } radii[] = {{50, 50}, {239, 239}, {241, 180}};
    for (const Radius& r : radii) {
        replay_start("lisa", 4242, Start::staged);
        LisaReplay replay(640, 480, 1, 256, r.size);
        EXPECT_EQ(replay.radius(0), r.radius) << "size " << r.size;
        LisaWindow w(640, 480, 1, 256, r.size);
        std::vector<Pt> outline;
        for (const Mark& m : w.drawn_lines())
            outline.push_back(from(m));
        EXPECT_NEAR(extent(outline).second, 1.54 * r.radius, 0.02 * r.radius + 2) << "size " << r.size;
    }
}

} // namespace

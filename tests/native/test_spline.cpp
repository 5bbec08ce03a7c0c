// Spline: the point count and the order of the random draws, the first
// frame's curve, the subdivision of small pieces, walls, the colour per frame,
// the restart after `cycles` frames and the refresh.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "modes/mode.h"
#include "modes/modes.h"
#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

namespace {

using namespace marks;

struct Point {
    int x, y;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

Point from(const Mark& m) { return {m[0], m[1]}; }
Point to(const Mark& m) { return {m[2], m[3]}; }

// What a frame drew: its lines, the colours they show in, and its clears.
struct Frame {
    std::vector<Mark> lines;
    std::vector<COLORREF> pens;
    Pen pen_after;  // the foreground the frame leaves selected
    int clears = 0;
    size_t lines_before_clear = 0;
};

// The spline row started as a saver would start it; restart() begins afresh
// on a staged start (the generator seeded, no pick) with another window size
// or batchcount.
class SplineRun {
public:
    SplineRun(int seed, int width, int height) : run_(std::make_unique<ModeRun>("spline", width, height, seed)) {}

    void restart(int seed, int width, int height, int batchcount)
    {
        run_.reset();  // released before the next start
        // A window without width or height still draws on a canvas of one pixel.
        run_ = std::make_unique<ModeRun>("spline", std::max(width, 1), std::max(height, 1), seed, Start::staged);
        run_->mi().width = width;
        run_->mi().height = height;
        run_->mi().batchcount = batchcount;
        run_->init();
    }
    Frame frame()
    {
        const std::vector<Mark>& drawn = run_->tick();
        Frame f;
        f.lines = lines(drawn);
        f.pens = colour_changes(f.lines);
        f.pen_after = run_->pen();
        for (const Mark& m : drawn)
            if (m.is(Kind::Clear) && f.clears++ == 0)
                f.lines_before_clear = static_cast<size_t>(&m - drawn.data());
        return f;
    }
    ModeRun& run() { return *run_; }

private:
    std::unique_ptr<ModeRun> run_;
};

// How many draws the generator moved on from `seed` to reach the value `next`.
int draws_since(int seed, int32_t next)
{
    seed_random(seed);
    for (int k = 0; k < 1000; ++k)
        if (next_random() == next)
            return k;
    return -1;
}

TEST(Spline, RefreshClearsAndDoesNotRedrawTheCurvesSoFar)
{
    SplineRun run(3, 64, 48);
    EXPECT_EQ(run.frame().lines.size() > 0, true);
    EXPECT_TRUE(same_marks(run.run().refresh(), {clear(64, 48)}));
}

TEST(Spline, PointCountFromBatchcount)
{
    // init spends one draw on a random count (batchcount below -3), four per
    // point (x, y, dx, dy) and one on the colour.
    struct Case {
        int batchcount, fewest, most;
    } cases[] = {
        {-6, 3, 6}, {-4, 3, 4}, {-3, 3, 3}, {0, 3, 3}, {2, 3, 3}, {3, 3, 3}, {7, 7, 7},
    };
    for (const Case& c : cases) {
        SplineRun run(1, 64, 48);
        int fewest = 99, most = 0;
        for (int seed = 1; seed <= 40; ++seed) {
            run.restart(seed, 640, 480, c.batchcount);
            const int spent = draws_since(seed, next_random()) - 1 - (c.batchcount < -3 ? 1 : 0);
            ASSERT_EQ(spent % 4, 0) << c.batchcount;
            fewest = std::min(fewest, spent / 4);
            most = std::max(most, spent / 4);
        }
        EXPECT_EQ(fewest, c.fewest) << c.batchcount;
        EXPECT_EQ(most, c.most) << c.batchcount;
    }
}

TEST(Spline, FirstFrameIsTheClosedCurveThroughTheMovedPoints)
{
    // The velocity a draw gives with speed 3: draw modulo 6 picks one of these.
    const int velocity[6] = {-4, -3, -2, -1, 1, 2};
    const int w = 640, h = 480;
    // Worked out by hand for these seeds: the line count of the first frame
    // and its first line, from the subdivision rule.
    struct Case {
        int seed;
        size_t lines;
        Point first_from, first_to;
    } cases[] = {
        {17, 36, {344, 213}, {377, 248}},
        {4242, 44, {326, 430}, {360, 420}},
        {90001, 36, {429, 105}, {392, 116}},
    };
    for (const Case& c : cases) {
        const int seed = c.seed;
        // The saver's pick, the count, then x, y, dx, dy per point, then the colour.
        replay_start("spline", seed);
        const int n = 3 + next_random() % 4;
        std::vector<Point> p(n);
        for (Point& q : p) {
            const int x = next_random() % w;
            const int y = next_random() % h;
            const int dx = velocity[next_random() % 6];
            const int dy = velocity[next_random() % 6];
            ASSERT_TRUE(x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h) << "pick a seed without a wall";
            q = {x + dx, y + dy};
        }
        const int colour = next_random() % 64;
        auto mid = [](Point a, Point b) { return Point{(a.x + b.x) / 2, (a.y + b.y) / 2}; };

        SplineRun run(seed, w, h);
        const Frame f = run.frame();
        ASSERT_FALSE(f.lines.empty());
        for (const Mark& l : f.lines)
            ASSERT_EQ(l.pen, thin_pen(colour)) << seed;
        // Closed: from the midpoint of the last and first points round to it again.
        const Point start = mid(p[n - 1], p[0]);
        EXPECT_EQ(from(f.lines.front()), start) << seed;
        EXPECT_EQ(to(f.lines.back()), start) << seed;
        // In order along the curve, through the midpoint of every edge of the control polygon.
        size_t next_line = 0;
        for (int i = 0; i + 1 < n; ++i) {
            const Point m = mid(p[i], p[i + 1]);
            while (next_line < f.lines.size() && !(to(f.lines[next_line]) == m))
                ++next_line;
            EXPECT_LT(next_line, f.lines.size()) << "seed " << seed << " midpoint " << i;
        }
        for (size_t i = 1; i < f.lines.size(); ++i)
            EXPECT_EQ(from(f.lines[i]), to(f.lines[i - 1])) << "seed " << seed << " line " << i;
        EXPECT_EQ(f.lines.size(), c.lines) << seed;
        EXPECT_EQ(from(f.lines.front()), c.first_from) << seed;
        EXPECT_EQ(to(f.lines.front()), c.first_to) << seed;
    }
}

TEST(Spline, PiecesOfAFewPixelsAreTwoLinesEach)
{
    // In a 6 x 6 window no half's control point is more than 5 from its chord's
    // midpoint: every piece is drawn as U to M and M to W.
    SplineRun run(8, 6, 6);
    const size_t lines = run.frame().lines.size();
    EXPECT_TRUE(lines == 6 || lines == 8 || lines == 10 || lines == 12) << lines;
    for (int t = 0; t < 50; ++t)
        ASSERT_EQ(run.frame().lines.size(), lines);
    run.restart(5, 6, 6, 7);
    for (int t = 0; t < 50; ++t)
        ASSERT_EQ(run.frame().lines.size(), 14u);
    // A large window needs finer pieces.
    run.restart(5, 1920, 1080, 7);
    size_t most = 0;
    for (int t = 0; t < 20; ++t)
        most = std::max(most, run.frame().lines.size());
    EXPECT_GT(most, 14u * 3);
}

TEST(Spline, PointsNeverLeaveTheWindow)
{
    struct Size {
        int width, height;
    } sizes[] = {{1, 1}, {1, 40}, {40, 1}, {2, 2}, {3, 2}, {40, 30}};
    for (const Size& s : sizes) {
        SplineRun run(11, s.width, s.height);
        for (int t = 0; t < 2200; ++t) {  // past the restart at frame 2049
            for (const Mark& l : run.frame().lines)
                for (const Point& q : {from(l), to(l)})
                    ASSERT_TRUE(q.x >= 0 && q.x < s.width && q.y >= 0 && q.y < s.height)
                        << s.width << "x" << s.height << " frame " << t << ": " << q.x << "," << q.y;
        }
    }
}

TEST(Spline, AnEmptyAxisLeavesThePointsStillOnIt)
{
    // A window without width (or height) has no inside on that axis; the
    // points stay at 0 there instead of drawing velocities for ever.
    for (auto [w, h] : {std::pair{0, 50}, std::pair{50, 0}}) {
        SplineRun run(1, 64, 48);
        run.restart(6, w, h, -6);
        for (int t = 0; t < 100; ++t)
            for (const Mark& l : run.frame().lines)
                for (const Point& q : {from(l), to(l)}) {
                    ASSERT_EQ(w ? q.y : q.x, 0);
                    ASSERT_TRUE((w ? q.x : q.y) >= 0 && (w ? q.x : q.y) < 50);
                }
    }
}

TEST(Spline, ColourAdvancesOneSlotPerFrameAndWraps)
{
    SplineRun run(29, 160, 120);
    int previous = -1, wraps = 0;
    for (int t = 0; t < 130; ++t) {
        const Frame f = run.frame();
        ASSERT_EQ(f.pens.size(), 1u);
        const int slot = ramp_slot_of(f.pens[0]);
        ASSERT_GE(slot, 0);
        ASSERT_EQ(f.pen_after, thin_pen(slot)) << t;
        for (const Mark& l : f.lines)
            ASSERT_EQ(l.pen, thin_pen(slot)) << t;
        if (previous >= 0) {
            EXPECT_EQ(slot, (previous + 1) % 64) << t;
        }
        wraps += previous == 63 && slot == 0;
        previous = slot;
    }
    EXPECT_GE(wraps, 2);
}

TEST(Spline, NewPointsOnAClearedWindowAfterCyclesFrames)
{
    SplineRun run(31, 40, 30);
    for (int t = 1; t <= 2048; ++t)
        ASSERT_EQ(run.frame().clears, 0) << t;
    const Frame last = run.frame();  // the 2049th: drawn, then the restart clears it
    EXPECT_EQ(last.clears, 1);
    EXPECT_GT(last.lines.size(), 0u);
    EXPECT_EQ(last.lines_before_clear, last.lines.size());
    EXPECT_EQ(run.frame().clears, 0);
}

} // namespace

// Turtle: the fitted square, the first order of each curve for every start
// direction, lines per order and the number of orders per window, the restart
// after cycles ticks, refresh, release and tiny windows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modes/modes.h"
#include "saver/velm.h"
#include "tests/native/call_log.h"
#include "tools/canvas_run.h"
#include "xdraw/utils.h"

namespace {

const int kTurtleRow = find_mode("turtle");
enum { kHilbert, kTickedFolds, kDragon };

// What a start at calendar second `seed` draws, in drawing order: the driver's
// pick, the curve, two draws (curve 0: the square's origin; curves 1 and 2:
// the start direction o, then the orientation curve 0 would use), and the
// first tick's colour slot.
struct TurtleStart {
    int curve;
    int origin_x, origin_y;  // curve 0 only
    int o;                   // curves 1 and 2 only
    int orientation;         // curve 0 only
    int first_colour;
};

TurtleStart replay_start(int seed, int width, int height, int size)
{
    seed_random(seed);
    next_random();
    TurtleStart s{};
    s.curve = next_random() % 3;
    if (s.curve == kHilbert) {
        s.origin_x = random_below(width - size);
        s.origin_y = random_below(height - size);
    } else {
        s.o = next_random() % 4;
    }
    s.orientation = next_random() % 4;
    s.first_colour = next_random() % 64;
    return s;
}

// The first seed from 1 on whose start draws this curve with this direction
// (orientation for curve 0, o for the others; -1 for any).
int seed_for(int curve, int direction, int width, int height, int size)
{
    for (int seed = 1; seed < 1000000; ++seed) {
        const TurtleStart s = replay_start(seed, width, height, size);
        const int d = s.curve == kHilbert ? s.orientation : s.o;
        if (s.curve == curve && (direction < 0 || d == direction))
            return seed;
    }
    ADD_FAILURE() << "no seed draws curve " << curve;
    return 1;
}

struct Line {
    int x1, y1, x2, y2;
    bool operator==(const Line& other) const
    {
        return x1 == other.x1 && y1 == other.y1 && x2 == other.x2 && y2 == other.y2;
    }
};

std::ostream& operator<<(std::ostream& out, const Line& l)
{
    return out << "(" << l.x1 << "," << l.y1 << ")-(" << l.x2 << "," << l.y2 << ")";
}

// The XDrawLine calls of a log: each is a MoveToEx followed by a LineTo.
std::vector<Line> lines_of(const std::vector<std::string>& log)
{
    std::vector<Line> lines;
    Line current{};
    for (const std::string& entry : log) {
        const LoggedCall call = read_call(entry);
        if (call.name == "MoveToEx") {
            current.x1 = call.arg(0);
            current.y1 = call.arg(1);
        } else if (call.name == "LineTo") {
            current.x2 = call.arg(0);
            current.y2 = call.arg(1);
            lines.push_back(current);
        }
    }
    return lines;
}

int count_of(const std::vector<std::string>& log, const std::string& prefix)
{
    int n = 0;
    for (const std::string& entry : log)
        n += entry.compare(0, prefix.size(), prefix) == 0;
    return n;
}

class Turtle : public ::testing::Test {
protected:
    void SetUp() override { xdraw::set_call_log(&log); }
    void TearDown() override { xdraw::set_call_log(nullptr); }
    std::vector<std::string> log;
};

TEST_F(Turtle, OrderOneOfTheHilbertCurveIsAUThroughTheQuadrantCentres)
{
    // 640x480: a 384 square, moves of 192 from the centre of a quadrant (96 in).
    struct Case {
        int orientation;
        std::vector<Line> lines;  // relative to the square's corner
    } cases[] = {
        {0, {{96, 96, 96, 288}, {96, 288, 288, 288}, {288, 288, 288, 96}}},    // down, right, up
        {1, {{288, 288, 288, 96}, {288, 96, 96, 96}, {96, 96, 96, 288}}},      // up, left, down
        {2, {{288, 288, 96, 288}, {96, 288, 96, 96}, {96, 96, 288, 96}}},      // left, up, right
        {3, {{96, 96, 288, 96}, {288, 96, 288, 288}, {288, 288, 96, 288}}},    // right, down, left
    };
    for (const Case& c : cases) {
        const int seed = seed_for(kHilbert, c.orientation, 640, 480, 384);
        const TurtleStart s = replay_start(seed, 640, 480, 384);
        CanvasRun run(kTurtleRow, seed, 640, 480);
        log.clear();
        run.tick();
        std::vector<Line> expected;
        for (const Line& l : c.lines)
            expected.push_back({l.x1 + s.origin_x, l.y1 + s.origin_y, l.x2 + s.origin_x, l.y2 + s.origin_y});
        EXPECT_EQ(lines_of(log), expected) << "orientation " << c.orientation;
        EXPECT_EQ(count_of(log, "CreatePen 0 0 " + std::to_string(table_colour(s.first_colour))), 1);
    }
}

TEST_F(Turtle, TheSquareIsFittedToTheSmallerSide)
{
    // Order 1 is a U whose side is half the square, a quarter of it in from the corner.
    struct Case {
        int width, height, size;
    } cases[] = {
        {640, 480, 384}, {480, 640, 384}, {800, 600, 512}, {152, 112, 96},
        {1920, 1080, 1024}, {9, 9, 8}, {7, 30, 6}, {4, 4, 4},
    };
    for (const Case& c : cases) {
        const int seed = seed_for(kHilbert, 0, c.width, c.height, c.size);
        const TurtleStart s = replay_start(seed, c.width, c.height, c.size);
        CanvasRun run(kTurtleRow, seed, c.width, c.height);
        log.clear();
        run.tick();
        const int s2 = c.size / 2, q = s2 / 2, x = s.origin_x, y = s.origin_y;
        const std::vector<Line> expected = {
            {x + q, y + q, x + q, y + q + s2}, {x + q, y + q + s2, x + q + s2, y + q + s2},
            {x + q + s2, y + q + s2, x + q + s2, y + q}};
        EXPECT_EQ(lines_of(log), expected) << c.width << "x" << c.height;
        // The square never reaches past the window, and fills it when it is as wide.
        EXPECT_LE(s.origin_x + c.size, c.width);
        EXPECT_LE(s.origin_y + c.size, c.height);
    }
}

TEST_F(Turtle, OrderOneOfTheFoldedCurvesAtEveryStartDirection)
{
    // 640x480: a 288 segment (h 144, k 24, shift 48) about (320, 240). Curve 1 is
    // the segment and a tick of half its length from its middle; curve 2 the two
    // legs of the right isosceles triangle on it. Coordinates are truncated toward
    // zero, so an apex a hair short of 120 lands on 119 (or -119).
    struct Case {
        int curve, o;
        std::vector<Line> lines;
    } cases[] = {
        {kTickedFolds, 0, {{176, 192, 464, 192}, {320, 336, 320, 192}}},
        {kTickedFolds, 1, {{368, 96, 368, 384}, {224, 240, 368, 240}}},
        {kTickedFolds, 2, {{464, 288, 176, 288}, {320, 145, 320, 288}}},
        {kTickedFolds, 3, {{272, 384, 272, 96}, {415, 240, 272, 240}}},
        {kDragon, 0, {{176, 216, 320, 359}, {320, 359, 464, 216}}},
        {kDragon, 1, {{344, 96, 201, 240}, {201, 240, 344, 384}}},
        {kDragon, 2, {{464, 264, 320, 121}, {320, 121, 176, 264}}},
        {kDragon, 3, {{296, 384, 439, 240}, {439, 240, 296, 96}}},
    };
    for (const Case& c : cases) {
        const int seed = seed_for(c.curve, c.o, 640, 480, 384);
        CanvasRun run(kTurtleRow, seed, 640, 480);
        log.clear();
        run.tick();
        EXPECT_EQ(lines_of(log), c.lines) << "curve " << c.curve << " o " << c.o;
    }
}

TEST_F(Turtle, OrderTwoOfEachCurve)
{
    // 640x480, tick 2. Hilbert (orientation 0): moves of 96 through the centres
    // of the 4x4 cells, 48 in. Curve 1: both halves fold to the other side, each
    // with its tick pointing back to the fold. Dragon: the first half folds to
    // the other side, the second to the same side.
    const int hilbert_seed = seed_for(kHilbert, 0, 640, 480, 384);
    const TurtleStart hs = replay_start(hilbert_seed, 640, 480, 384);
    const int cells[16][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {1, 2},
                              {2, 2}, {2, 3}, {3, 3}, {3, 2}, {3, 1}, {2, 1}, {2, 0}, {3, 0}};
    std::vector<Line> hilbert;
    for (int i = 0; i + 1 < 16; ++i)
        hilbert.push_back({hs.origin_x + 48 + 96 * cells[i][0], hs.origin_y + 48 + 96 * cells[i][1],
                           hs.origin_x + 48 + 96 * cells[i + 1][0], hs.origin_y + 48 + 96 * cells[i + 1][1]});

    struct Case {
        int seed;
        const char* name;
        std::vector<Line> lines;
    } cases[] = {
        {hilbert_seed, "Hilbert", hilbert},
        {seed_for(kTickedFolds, 0, 640, 480, 384), "curve 1, o 0",
         {{176, 192, 320, 336}, {320, 192, 248, 263}, {320, 336, 464, 192}, {320, 192, 392, 264}}},
        {seed_for(kDragon, 0, 640, 480, 384), "dragon, o 0",
         {{176, 216, 320, 216}, {320, 216, 320, 359}, {320, 359, 464, 359}, {464, 359, 464, 216}}},
    };
    for (const Case& c : cases) {
        CanvasRun run(kTurtleRow, c.seed, 640, 480);
        run.tick();
        log.clear();
        run.tick();
        EXPECT_EQ(lines_of(log), c.lines) << c.name;
    }
}

TEST_F(Turtle, LinesPerOrderAndTheOrdersAWindowAllows)
{
    // Every tick picks a colour; ticks 1..last draw orders 1..last, the rest nothing.
    struct Case {
        int curve, width, height, size;
        int last_order;
    } cases[] = {
        {kHilbert, 640, 480, 384, 7},  {kTickedFolds, 640, 480, 384, 13}, {kDragon, 640, 480, 384, 13},
        {kHilbert, 800, 600, 512, 8},  {kDragon, 800, 600, 512, 14},      {kTickedFolds, 7, 7, 6, 7},
        {kHilbert, 7, 7, 6, 1},        // a step of 3 halves to 1: order 2 draws nothing
        {kHilbert, 3, 3, 3, 0},        {kDragon, 1, 1, 1, 5},
    };
    for (const Case& c : cases) {
        const int seed = seed_for(c.curve, -1, c.width, c.height, c.size);
        CanvasRun run(kTurtleRow, seed, c.width, c.height);
        for (int tick = 1; tick <= 20; ++tick) {
            log.clear();
            run.tick();
            int expected = 0;
            if (tick <= c.last_order)
                expected = c.curve == kHilbert ? (1 << (2 * tick)) - 1 : 1 << tick;
            ASSERT_EQ(count_of(log, "LineTo"), expected) << "curve " << c.curve << " " << c.width << "x" << c.height
                                                          << " tick " << tick;
            ASSERT_EQ(count_of(log, "CreatePen"), 1) << "tick " << tick;
            if (c.curve == kHilbert) {
                for (const Line& l : lines_of(log)) {
                    ASSERT_TRUE(l.x1 >= 0 && l.x2 >= 0 && l.x1 < c.width && l.x2 < c.width) << l;
                    ASSERT_TRUE(l.y1 >= 0 && l.y2 >= 0 && l.y1 < c.height && l.y2 < c.height) << l;
                }
            }
        }
    }
}

TEST_F(Turtle, ANewCurveEveryCyclesTicksDrawnFromOrderOne)
{
    // The driver's start counts as the first init: 20 ticks for the first curve,
    // then the 21st tick of each curve clears, starts anew and draws order 1.
    CanvasRun run(kTurtleRow, 1700000000, 640, 480);
    log.clear();
    std::vector<int> clearing_ticks;
    for (int tick = 1; tick <= 64; ++tick) {
        log.clear();
        run.tick();
        if (count_of(log, "FillRect") == 0)
            continue;
        clearing_ticks.push_back(tick);
        ASSERT_EQ(log[1].rfind("FillRect", 0), 0u) << "the clear comes before the tick's colour";
        const int order1 = count_of(log, "LineTo");
        log.clear();
        run.tick();
        ++tick;
        const int order2 = count_of(log, "LineTo");
        EXPECT_TRUE((order1 == 3 && order2 == 15) || (order1 == 2 && order2 == 4)) << order1 << " " << order2;
    }
    EXPECT_EQ(clearing_ticks, (std::vector<int>{21, 42, 63}));
}

TEST_F(Turtle, RefreshAndChangeStartANewCurve)
{
    const ModeEntry& row = mode_catalogue[kTurtleRow];
    EXPECT_EQ(row.refresh, row.init);
    EXPECT_EQ(row.change, row.init);

    const int seed = seed_for(kHilbert, -1, 640, 480, 384);
    CanvasRun run(kTurtleRow, seed, 640, 480);
    run.ticks(5);
    log.clear();
    row.refresh(get_mode_info(0, drawing_surface.window, false));
    EXPECT_EQ(count_of(log, "FillRect"), 1);
    log.clear();
    run.tick();
    const int order1 = count_of(log, "LineTo");
    EXPECT_TRUE(order1 == 3 || order1 == 2) << order1;
}

TEST_F(Turtle, DrawAfterReleaseDoesNothing)
{
    CanvasRun run(kTurtleRow, 12345, 640, 480);
    run.tick();
    release_turtle(get_mode_info(0, drawing_surface.window, false));
    log.clear();
    run.ticks(3);
    EXPECT_TRUE(log.empty());
}

TEST_F(Turtle, EveryCurveRunsInTinyWindows)
{
    // A square of 0 to 4 pixels: empty origin ranges, zero-length segments.
    for (int curve : {kHilbert, kTickedFolds, kDragon}) {
        for (int side : {1, 2, 3, 4}) {
            const int seed = seed_for(curve, -1, side, side, side);
            CanvasRun run(kTurtleRow, seed, side, side);
            for (int tick = 1; tick <= 45; ++tick) {
                log.clear();
                run.tick();
                ASSERT_EQ(count_of(log, "CreatePen"), 1) << "curve " << curve << " side " << side;
            }
        }
    }
}

} // namespace

// Turtle: the fitted square, the first order of each curve for every start
// direction, lines per order and the number of orders per window, the restart
// after cycles ticks, refresh and tiny windows; the draws of a 4x4
// start and every order of the folded curves replayed line by line.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "modes/modes.h"
#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

namespace {

using namespace marks;

enum { kHilbert, kTickedFolds, kDragon };
constexpr int kCycles = 20;  // the catalogue's

// What a start at calendar second `seed` draws, in drawing order after the
// driver's pick: the curve, two draws (curve 0: the square's origin, drawn
// even from an empty range; curves 1 and 2: the start direction o, then the
// orientation curve 0 would use), then each tick's colour slot, with a new
// curve's draws before the colour of every tick past `cycles`.
struct TurtleStart {
    int curve;
    int origin_x, origin_y;  // curve 0 only
    int o;                   // curves 1 and 2 only
    int orientation;         // curve 0 only
    std::vector<int> colours;  // of ticks 1, 2, ...
    int first_colour() const { return colours.at(0); }
};

// The curve's draws; `spend_empty` false skips the origin draws of a square
// as wide and high as the window (what the mode must not do).
void draw_curve(TurtleStart& s, int width, int height, int size, bool spend_empty = true)
{
    s.curve = next_random() % 3;
    if (s.curve == kHilbert) {
        s.origin_x = s.origin_y = 0;
        if (spend_empty || width > size)
            s.origin_x = random_below(width - size);
        if (spend_empty || height > size)
            s.origin_y = random_below(height - size);
    } else {
        s.o = next_random() % 4;
    }
    s.orientation = next_random() % 4;
}

TurtleStart turtle_start(int seed, int width, int height, int size, int ticks = 1, bool spend_empty = true)
{
    replay_start("turtle", seed);
    TurtleStart s{};
    draw_curve(s, width, height, size, spend_empty);
    for (int tick = 1, since_init = 0; tick <= ticks; ++tick) {
        if (++since_init > kCycles) {
            TurtleStart again{};
            draw_curve(again, width, height, size, spend_empty);
            since_init = 0;
        }
        s.colours.push_back(next_random() % 64);
    }
    return s;
}

// The first seed from 1 on whose start draws this curve with this direction
// (orientation for curve 0, o for the others; -1 for any).
int seed_for(int curve, int direction, int width, int height, int size)
{
    for (int seed = 1; seed < 1000000; ++seed) {
        const TurtleStart s = turtle_start(seed, width, height, size);
        const int d = s.curve == kHilbert ? s.orientation : s.o;
        if (s.curve == curve && (direction < 0 || d == direction))
            return seed;
    }
    ADD_FAILURE() << "no seed draws curve " << curve;
    return 1;
}

struct Ends {
    int x1, y1, x2, y2;
};

// Lines in one colour slot.
std::vector<Mark> lines_in(int slot, const std::vector<Ends>& ends)
{
    std::vector<Mark> out;
    for (const Ends& e : ends)
        out.push_back(line(e.x1, e.y1, e.x2, e.y2, slot));
    return out;
}

TEST(Turtle, OrderOneOfTheHilbertCurveIsAUThroughTheQuadrantCentres)
{
    // 640x480: a 384 square, moves of 192 from the centre of a quadrant (96 in).
    struct Case {
        int orientation;
        std::vector<Ends> lines;  // relative to the square's corner
    } cases[] = {
        {0, {{96, 96, 96, 288}, {96, 288, 288, 288}, {288, 288, 288, 96}}},    // down, right, up
        {1, {{288, 288, 288, 96}, {288, 96, 96, 96}, {96, 96, 96, 288}}},      // up, left, down
        {2, {{288, 288, 96, 288}, {96, 288, 96, 96}, {96, 96, 288, 96}}},      // left, up, right
        {3, {{96, 96, 288, 96}, {288, 96, 288, 288}, {288, 288, 96, 288}}},    // right, down, left
    };
    for (const Case& c : cases) {
        const int seed = seed_for(kHilbert, c.orientation, 640, 480, 384);
        const TurtleStart s = turtle_start(seed, 640, 480, 384);
        std::vector<Ends> expected;
        for (const Ends& l : c.lines)
            expected.push_back({l.x1 + s.origin_x, l.y1 + s.origin_y, l.x2 + s.origin_x, l.y2 + s.origin_y});
        ModeRun run("turtle", 640, 480, seed);
        EXPECT_TRUE(same_marks(run.tick(), lines_in(s.first_colour(), expected))) << "orientation " << c.orientation;
    }
}

TEST(Turtle, TheSquareIsFittedToTheSmallerSide)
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
        const TurtleStart s = turtle_start(seed, c.width, c.height, c.size);
        const int s2 = c.size / 2, q = s2 / 2, x = s.origin_x, y = s.origin_y;
        const std::vector<Ends> expected = {
            {x + q, y + q, x + q, y + q + s2}, {x + q, y + q + s2, x + q + s2, y + q + s2},
            {x + q + s2, y + q + s2, x + q + s2, y + q}};
        ModeRun run("turtle", c.width, c.height, seed);
        EXPECT_TRUE(same_marks(run.tick(), lines_in(s.first_colour(), expected))) << c.width << "x" << c.height;
        // The square never reaches past the window, and fills it when it is as wide.
        EXPECT_LE(s.origin_x + c.size, c.width);
        EXPECT_LE(s.origin_y + c.size, c.height);
    }
}

TEST(Turtle, OrderOneOfTheFoldedCurvesAtEveryStartDirection)
{
    // 640x480: a 288 segment (h 144, k 24, shift 48) about (320, 240). Curve 1 is
    // the segment and a tick of half its length from its middle; curve 2 the two
    // legs of the right isosceles triangle on it. Coordinates are truncated toward
    // zero, so an apex a hair short of 120 lands on 119 (or -119).
    struct Case {
        int curve, o;
        std::vector<Ends> lines;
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
        const TurtleStart s = turtle_start(seed, 640, 480, 384);
        ModeRun run("turtle", 640, 480, seed);
        EXPECT_TRUE(same_marks(run.tick(), lines_in(s.first_colour(), c.lines))) << "curve " << c.curve << " o " << c.o;
    }
}

TEST(Turtle, OrderTwoOfEachCurve)
{
    // 640x480, tick 2. Hilbert (orientation 0): moves of 96 through the centres
    // of the 4x4 cells, 48 in. Curve 1: both halves fold to the other side, each
    // with its tick pointing back to the fold. Dragon: the first half folds to
    // the other side, the second to the same side.
    const int hilbert_seed = seed_for(kHilbert, 0, 640, 480, 384);
    const TurtleStart hs = turtle_start(hilbert_seed, 640, 480, 384);
    const int cells[16][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {1, 2},
                              {2, 2}, {2, 3}, {3, 3}, {3, 2}, {3, 1}, {2, 1}, {2, 0}, {3, 0}};
    std::vector<Ends> hilbert;
    for (int i = 0; i + 1 < 16; ++i)
        hilbert.push_back({hs.origin_x + 48 + 96 * cells[i][0], hs.origin_y + 48 + 96 * cells[i][1],
                           hs.origin_x + 48 + 96 * cells[i + 1][0], hs.origin_y + 48 + 96 * cells[i + 1][1]});

    struct Case {
        int seed;
        const char* name;
        std::vector<Ends> lines;
    } cases[] = {
        {hilbert_seed, "Hilbert", hilbert},
        {seed_for(kTickedFolds, 0, 640, 480, 384), "curve 1, o 0",
         {{176, 192, 320, 336}, {320, 192, 248, 263}, {320, 336, 464, 192}, {320, 192, 392, 264}}},
        {seed_for(kDragon, 0, 640, 480, 384), "dragon, o 0",
         {{176, 216, 320, 216}, {320, 216, 320, 359}, {320, 359, 464, 359}, {464, 359, 464, 216}}},
    };
    for (const Case& c : cases) {
        const TurtleStart s = turtle_start(c.seed, 640, 480, 384, 2);
        ModeRun run("turtle", 640, 480, c.seed);
        run.tick();
        EXPECT_TRUE(same_marks(run.tick(), lines_in(s.colours[1], c.lines))) << c.name;
    }
}

TEST(Turtle, LinesPerOrderAndTheOrdersAWindowAllows)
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
        const TurtleStart s = turtle_start(seed, c.width, c.height, c.size, 20);
        ModeRun run("turtle", c.width, c.height, seed);
        for (int tick = 1; tick <= 20; ++tick) {
            const std::vector<Mark>& drawn = run.tick();
            const std::string where = "curve " + std::to_string(c.curve) + " " + std::to_string(c.width) + "x" +
                                      std::to_string(c.height) + " tick " + std::to_string(tick);
            size_t expected = 0;
            if (tick <= c.last_order)
                expected = c.curve == kHilbert ? (1u << (2 * tick)) - 1 : 1u << tick;
            ASSERT_EQ(drawn.size(), expected) << where;
            ASSERT_EQ(lines(drawn).size(), expected) << where;
            // The tick's colour, drawn or not.
            ASSERT_EQ(run.pen(), thin_pen(s.colours[static_cast<size_t>(tick - 1)])) << where;
            for (const Mark& l : drawn) {
                ASSERT_EQ(l.pen, run.pen()) << where;
                if (c.curve == kHilbert) {
                    ASSERT_TRUE(l[0] >= 0 && l[2] >= 0 && l[0] < c.width && l[2] < c.width) << l;
                    ASSERT_TRUE(l[1] >= 0 && l[3] >= 0 && l[1] < c.height && l[3] < c.height) << l;
                }
            }
        }
    }
}

TEST(Turtle, ANewCurveEveryCyclesTicksDrawnFromOrderOne)
{
    // The driver's start counts as the first init: 20 ticks for the first curve,
    // then the 21st tick of each curve clears, draws the new curve, then the
    // tick's colour, and draws order 1.
    const int seed = 1700000000;
    const TurtleStart s = turtle_start(seed, 640, 480, 384, 64);
    ModeRun run("turtle", 640, 480, seed);
    std::vector<int> clearing_ticks;
    for (int tick = 1; tick <= 64; ++tick) {
        const std::vector<Mark> drawn = run.tick();
        ASSERT_EQ(run.pen(), thin_pen(s.colours[static_cast<size_t>(tick - 1)])) << "tick " << tick;
        if (count(drawn, Kind::Clear) == 0)
            continue;
        clearing_ticks.push_back(tick);
        ASSERT_EQ(drawn[0], clear(640, 480)) << "the clear comes before the tick's lines";
        ASSERT_EQ(count(drawn, Kind::Clear), 1u);
        const size_t order1 = lines(drawn).size();
        ASSERT_EQ(order1 + 1, drawn.size());
        const size_t order2 = lines(run.tick()).size();
        ++tick;
        ASSERT_EQ(run.pen(), thin_pen(s.colours[static_cast<size_t>(tick - 1)])) << "tick " << tick;
        EXPECT_TRUE((order1 == 3 && order2 == 15) || (order1 == 2 && order2 == 4)) << order1 << " " << order2;
    }
    EXPECT_EQ(clearing_ticks, (std::vector<int>{21, 42, 63}));
}

TEST(Turtle, RefreshAndChangeStartANewCurve)
{
    const int seed = seed_for(kHilbert, -1, 640, 480, 384);
    ModeRun run("turtle", 640, 480, seed);
    run.ticks(5);
    EXPECT_TRUE(same_marks(run.refresh(), {clear(640, 480)}));
    const size_t order1 = lines(run.tick()).size();
    EXPECT_TRUE(order1 == 3 || order1 == 2) << order1;
}

TEST(Turtle, EveryCurveRunsInTinyWindows)
{
    // A square of 0 to 4 pixels: empty origin ranges, zero-length segments;
    // every tick sets its colour, new curves included.
    for (int curve : {kHilbert, kTickedFolds, kDragon}) {
        for (int side : {1, 2, 3, 4}) {
            const int seed = seed_for(curve, -1, side, side, side);
            const TurtleStart s = turtle_start(seed, side, side, side, 45);
            ModeRun run("turtle", side, side, seed);
            for (int tick = 1; tick <= 45; ++tick) {
                for (const Mark& m : run.tick())
                    ASSERT_TRUE(m.is(Kind::Clear) || m.pen == run.pen()) << m;
                ASSERT_EQ(run.pen(), thin_pen(s.colours[static_cast<size_t>(tick - 1)]))
                    << "curve " << curve << " side " << side << " tick " << tick;
            }
        }
    }
}

// The draws of a 4x4 start: the square is as wide and high as the window, so
// its origin ranges are empty; the two origin draws are spent all the same and
// the orientation and the colours come after them.
TEST(Turtle, AFourByFourStartSpendsTheEmptyOriginDraws)
{
    // A Hilbert start whose orientation and first colours differ with the
    // origin draws spent and without them.
    int seed = 0;
    TurtleStart spent{}, skipped{};
    for (int candidate = 1; candidate < 100000 && seed == 0; ++candidate) {
        spent = turtle_start(candidate, 4, 4, 4, 2);
        skipped = turtle_start(candidate, 4, 4, 4, 2, false);
        if (spent.curve == kHilbert && skipped.curve == kHilbert && spent.orientation != skipped.orientation &&
            spent.colours != skipped.colours)
            seed = candidate;
    }
    ASSERT_NE(seed, 0);
    // A square of 4 and a step of 2: order 1 is the U through (1, 1), (3, 1), (3, 3) and (1, 3).
    const std::vector<Ends> u[4] = {
        {{1, 1, 1, 3}, {1, 3, 3, 3}, {3, 3, 3, 1}},
        {{3, 3, 3, 1}, {3, 1, 1, 1}, {1, 1, 1, 3}},
        {{3, 3, 1, 3}, {1, 3, 1, 1}, {1, 1, 3, 1}},
        {{1, 1, 3, 1}, {3, 1, 3, 3}, {3, 3, 1, 3}},
    };
    ModeRun run("turtle", 4, 4, seed);
    EXPECT_TRUE(same_marks(run.tick(), lines_in(spent.colours[0], u[spent.orientation]))) << "seed " << seed;
    // Order 2 has a step of 1 and draws nothing, in the second colour.
    EXPECT_TRUE(run.tick().empty());
    EXPECT_EQ(run.pen(), thin_pen(spent.colours[1]));
}

// The folded curves worked out independently of the mode: the segment of
// direction o, halved and folded at a right angle order by order. Curve 1
// replaces a segment by the two legs of the right isosceles triangle on it,
// both folding to the other side from then on, and draws the finest segments
// with a tick from their middle towards the apex; curve 2 (the dragon) folds
// the first leg to the other side and the second to the same side.
class FoldReplay {
public:
    FoldReplay(int curve, int o, int width, int height) : curve_(curve)
    {
        int m = std::min(width, height), q = m, e = 0;  // the fitted square: q 2^e
        while ((m - 1) / (2 << e) > 1) {
            q = (m - 1) / (2 << e);
            ++e;
        }
        const int size = 3 * (q << e) / 4, h = size / 2, k = size / 12, shift = size / 6;
        ox_ = width / 2;
        oy_ = height / 2;
        struct Layout {
            int ax, ay, bx, by, shift_x, shift_y;
        };
        const Layout ticked[4] = {{-h, 0, h, 0, 0, -shift}, {0, -h, 0, h, shift, 0},
                                  {h, 0, -h, 0, 0, shift}, {0, h, 0, -h, -shift, 0}};
        const Layout dragon[4] = {{-h, -k, h, -k, 0, 0}, {k, -h, k, h, 0, 0},
                                  {h, k, -h, k, 0, 0}, {-k, h, -k, -h, 0, 0}};
        const Layout& l = curve == kTickedFolds ? ticked[o] : dragon[o];
        a_ = {static_cast<double>(l.ax), static_cast<double>(l.ay)};
        b_ = {static_cast<double>(l.bx), static_cast<double>(l.by)};
        ox_ += l.shift_x;
        oy_ += l.shift_y;
    }

    // The whole curve of this order, line by line, in colour slot `slot`.
    std::vector<Mark> curve(int order, int slot) const
    {
        std::vector<Mark> out;
        fold(a_, b_, order, 1, slot, out);
        return out;
    }

private:
    struct V {
        double x, y;
    };

    void fold(V a, V b, int order, int side, int slot, std::vector<Mark>& out) const
    {
        const double to_radians = 0.017453292519943295;
        // The segment's direction in degrees, from the arctangent of its slope.
        double theta;
        if (b.x == a.x)
            theta = b.y > a.y ? 90.0 : 270.0;
        else
            theta = std::atan((b.y - a.y) / (b.x - a.x)) * 57.29577951308232 + (b.x < a.x ? 180.0 : 0.0);
        const double dx = b.x - a.x, dy = b.y - a.y;
        V apex, middle{};
        if (curve_ == kTickedFolds) {
            const double r = std::sqrt(dx * dx + dy * dy) * 0.5;
            middle = {a.x + r * std::cos(theta * to_radians), a.y + r * std::sin(theta * to_radians)};
            apex = {middle.x + r * std::cos((theta + side * 90) * to_radians),
                    middle.y + r * std::sin((theta + side * 90) * to_radians)};
        } else {
            const double leg = std::sqrt((dx * dx + dy * dy) * 0.5);
            apex = {a.x + leg * std::cos((theta + side * 45) * to_radians),
                    a.y + leg * std::sin((theta + side * 45) * to_radians)};
        }
        if (order > 1) {
            fold(a, apex, order - 1, -1, slot, out);
            fold(apex, b, order - 1, curve_ == kTickedFolds ? -1 : 1, slot, out);
        } else if (curve_ == kTickedFolds) {
            out.push_back(segment(a, b, slot));
            out.push_back(segment(apex, middle, slot));
        } else {
            out.push_back(segment(a, apex, slot));
            out.push_back(segment(apex, b, slot));
        }
    }

    // Coordinates truncated toward zero, then moved to the origin.
    Mark segment(V from, V to, int slot) const
    {
        return line(static_cast<int>(from.x) + ox_, static_cast<int>(from.y) + oy_, static_cast<int>(to.x) + ox_,
                    static_cast<int>(to.y) + oy_, slot);
    }

    int curve_;
    int ox_ = 0, oy_ = 0;
    V a_{}, b_{};
};

TEST(Turtle, EveryOrderOfTheFoldedCurvesIsReplayedLineByLine)
{
    // 640x480 draws orders 1 to 13; 800x600 to 14 (a 512 square, 384 segment).
    struct Case {
        int curve, o, width, height, orders;
    } cases[] = {
        {kTickedFolds, 0, 640, 480, 11}, {kTickedFolds, 1, 640, 480, 11}, {kTickedFolds, 2, 640, 480, 11},
        {kTickedFolds, 3, 640, 480, 11}, {kDragon, 0, 640, 480, 11},      {kDragon, 1, 640, 480, 11},
        {kDragon, 2, 640, 480, 11},      {kDragon, 3, 640, 480, 11},      {kDragon, 2, 800, 600, 13},
        {kTickedFolds, 1, 151, 97, 9},
    };
    for (const Case& c : cases) {
        const int size = [&] {
            int m = std::min(c.width, c.height), q = m, e = 0;
            while ((m - 1) / (2 << e) > 1) {
                q = (m - 1) / (2 << e);
                ++e;
            }
            return q << e;
        }();
        const int seed = seed_for(c.curve, c.o, c.width, c.height, size);
        const TurtleStart s = turtle_start(seed, c.width, c.height, size, c.orders);
        const FoldReplay replay(c.curve, c.o, c.width, c.height);
        ModeRun run("turtle", c.width, c.height, seed);
        for (int order = 1; order <= c.orders; ++order) {
            const auto same = same_marks(run.tick(), replay.curve(order, s.colours[static_cast<size_t>(order - 1)]));
            EXPECT_TRUE(same) << "curve " << c.curve << " o " << c.o << " " << c.width << "x" << c.height
                              << " order " << order;
            if (!same)
                break;
        }
    }
}

} // namespace

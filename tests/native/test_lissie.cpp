// Lissie mode: a replay of the worms' dots from a model of their paths, over a
// whole cycle and its restart; dot sizes and worm counts; the window's edges
// on tiny windows; the trail replay a refresh starts; the restart.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

namespace {

using namespace marks;

constexpr int kBlack = 65;

// A dot as it shows on the window: a pixel (size 1) or a circle outline of a
// box size x size around (x, y), in a colour.
struct Dot {
    int x, y, size;
    COLORREF colour;
    bool operator==(const Dot& o) const { return x == o.x && y == o.y && size == o.size && colour == o.colour; }
};

std::ostream& operator<<(std::ostream& out, const Dot& d)
{
    return out << "dot " << d.x << "," << d.y << " size " << d.size << " in " << colour_text(d.colour);
}

// The dots of a hook's marks, and whether a clear came first; anything else is reported.
std::vector<Dot> dots(const std::vector<Mark>& drawn, bool* cleared = nullptr)
{
    std::vector<Dot> out;
    if (cleared)
        *cleared = false;
    for (const Mark& m : drawn) {
        if (m.is(Kind::Point)) {
            out.push_back({m[0], m[1], 1, m.colour});
        } else if (m.is(Kind::Arc)) {
            const int size = m[2] - m[0];
            EXPECT_EQ(m[3] - m[1], size) << "a dot is round: " << m;
            out.push_back({m[0] + size / 2, m[1] + size / 2, size, m.colour});
        } else if (m.is(Kind::Clear) && out.empty()) {
            if (cleared)
                *cleared = true;
        } else {
            ADD_FAILURE() << "unexpected mark " << m;
        }
    }
    return out;
}

// The mode as its rules read, every random integer next_random modulo its range.
struct Model {
    struct Worm {
        double angle_x, angle_y, step_x, step_y;
        int centre_x, centre_y, dot_size, amp_x, amp_y, length, head, colour;
        int trail_x[100], trail_y[100];
    };
    int width, height, size, npixels, cycles, nworms, frames = 0;
    std::vector<Worm> worms;
    int held_low = 0, held_high = 0;  // times a step was held at 0.01, at 0.15

    static double fraction() { return next_random() * (1.0 / 2147483648.0); }

    Model(int w, int h, int batchcount, int s, int c, int np)
        : width(w), height(h), size(s), npixels(np), cycles(c)
    {
        nworms = batchcount < -1 ? 1 + next_random() % -batchcount : batchcount < 1 ? 1 : batchcount;
    }

    void show(std::vector<Dot>& out, const Worm& w, int x, int y, int index) const
    {
        if (x > 0 && x <= width && y > 0 && y <= height)
            out.push_back({x, y, w.dot_size < 2 ? 1 : w.dot_size, table_colour(index)});
    }

    double drifted(double step)
    {
        step *= 0.99 + 0.020000000000000018 * fraction();
        held_low += step < 0.01;
        held_high += step > 0.15;
        return step < 0.01 ? 0.01 : step > 0.15 ? 0.15 : step;
    }

    void advance(std::vector<Dot>& out, Worm& w)
    {
        w.head += 1;
        const int cur = w.head % 100, tail = (w.head - w.length + 100) % 100;
        w.angle_x += w.step_x;
        w.angle_y += w.step_y;
        if (w.angle_x > 6.283185307179586)
            w.angle_x -= 6.283185307179586;
        if (w.angle_y > 6.283185307179586)
            w.angle_y -= 6.283185307179586;
        w.step_x = drifted(w.step_x);
        w.step_y = drifted(w.step_y);
        w.trail_x[cur] = static_cast<int>(std::sin(w.angle_x) * w.amp_x) + w.centre_x;
        w.trail_y[cur] = static_cast<int>(std::sin(w.angle_y) * w.amp_y) + w.centre_y;
        show(out, w, w.trail_x[tail], w.trail_y[tail], kBlack);
        show(out, w, w.trail_x[cur], w.trail_y[cur], w.colour);
        w.colour = (w.colour + 1) % npixels;
    }

    std::vector<Dot> start()
    {
        worms.assign(nworms, Worm{});
        frames = 0;
        std::vector<Dot> out;
        for (Worm& w : worms) {
            w.colour = next_random() % npixels;
            const int q = std::max(std::min(width, height) / 4, 1);
            w.dot_size = size < -1 ? 1 + next_random() % std::min(-size, q) : size == -1 ? 1 : size == 0 ? q : std::min(size, q);
            w.centre_x = width / 4 + w.dot_size + next_random() % ((3 * width) / 4 - width / 4 - 2 * w.dot_size + 1);
            w.centre_y = height / 4 + w.dot_size + next_random() % ((3 * height) / 4 - height / 4 - 2 * w.dot_size + 1);
            w.amp_x = width / 4 - 2 * w.dot_size + next_random() % (std::min(w.centre_x, width - w.centre_x) - width / 4 + 1);
            w.amp_y = height / 4 - 2 * w.dot_size + next_random() % (std::min(w.centre_y, height - w.centre_y) - height / 4 + 1);
            w.length = 10 + next_random() % 90;
            w.angle_x = fraction() * 6.283185307179586;
            w.angle_y = fraction() * 6.283185307179586;
            w.step_x = 0.01 + 0.13999999999999999 * fraction();
            w.step_y = 0.01 + 0.13999999999999999 * fraction();
            advance(out, w);
        }
        return out;
    }

    // One draw: the dots, and whether it restarted.
    std::vector<Dot> frame(bool* restarted)
    {
        *restarted = ++frames > cycles;
        if (*restarted)
            return start();
        std::vector<Dot> out;
        for (Worm& w : worms)
            advance(out, w);
        return out;
    }
};

struct ReplayCase {
    int width, height, seed;
    int batchcount, size;  // 0, 0: the catalogue's
};

// The case as a test name and in messages: 640x480_seed1766361600, with
// _batchcount4_sizeminus1 for a case with values of its own.
std::string case_name(const ReplayCase& c)
{
    auto number = [](int n) { return n < 0 ? "minus" + std::to_string(-n) : std::to_string(n); };
    std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + "_seed" + std::to_string(c.seed);
    if (c.batchcount != 0 || c.size != 0)
        name += "_batchcount" + number(c.batchcount) + "_size" + number(c.size);
    return name;
}
void PrintTo(const ReplayCase& c, std::ostream* out) { *out << case_name(c); }

class LissieReplay : public ::testing::TestWithParam<ReplayCase> {};

// A whole cycle and the restart after it, dot for dot.
TEST_P(LissieReplay, DotsFollowTheWormsThroughACycleAndItsRestart)
{
    const ReplayCase c = GetParam();
    const ModeEntry& row = mode_catalogue[find_mode("lissie")];
    const bool own_values = c.batchcount != 0 || c.size != 0;
    const int batchcount = own_values ? c.batchcount : row.batchcount;
    const int size = own_values ? c.size : row.size;
    const int cycles = row.cycles;

    // The model takes its numbers first, with the ramp the driver builds for
    // the row; then the mode the same ones.
    replay_start("lissie", c.seed, Start::staged);
    const int npixels = colour_table.ramp_count;
    Model model(c.width, c.height, batchcount, size, cycles, npixels);
    const std::vector<Dot> first = model.start();
    std::vector<std::vector<Dot>> frames;
    std::vector<bool> restarts;
    for (int t = 0; t <= cycles; ++t) {
        bool restarted = false;
        frames.push_back(model.frame(&restarted));
        restarts.push_back(restarted);
    }
    ASSERT_TRUE(restarts.back());

    ModeRun run("lissie", c.width, c.height, c.seed, Start::staged);
    if (own_values) {
        run.mi().batchcount = c.batchcount;
        run.mi().size = c.size;
    }
    ASSERT_EQ(run.mi().batchcount, batchcount);
    ASSERT_EQ(run.mi().size, size);
    ASSERT_EQ(run.mi().cycles, cycles);
    ASSERT_EQ(mode_npixels(&run.mi()), npixels);
    bool cleared = false;
    ASSERT_EQ(dots(run.init(), &cleared), first);
    EXPECT_TRUE(cleared);
    for (size_t t = 0; t < frames.size(); ++t) {
        ASSERT_EQ(dots(run.tick(), &cleared), frames[t]) << "tick " << t + 1;
        ASSERT_EQ(cleared, restarts[t]) << "tick " << t + 1;
    }
    // The runs at 152x112 are meant to hold a step at a bound.
    if (c.width == 152) {
        EXPECT_GT(model.held_low + model.held_high, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, LissieReplay,
                         ::testing::Values(ReplayCase{640, 480, 1766361600, 0, 0}, ReplayCase{152, 112, 4, 0, 0},
                                           ReplayCase{152, 112, 56, 0, 0},
                                           ReplayCase{1920, 1080, 5150, 4, -1}, ReplayCase{300, 200, 8, 2, 0}),
                         [](const ::testing::TestParamInfo<ReplayCase>& info) { return case_name(info.param); });

TEST(Lissie, SizeSetsTheDotDiameter)
{
    const struct {
        int width, height, size, diameter;  // diameter 1: single pixels
    } cases[] = {
        {640, 480, -1, 1}, {640, 480, 0, 120}, {640, 480, 1, 1},   {640, 480, 5, 5}, {640, 480, 500, 120},
        {2, 2, 0, 1},      {7, 9, 0, 1},       {12, 40, 0, 3},     {12, 40, 9, 3},   {3840, 2160, 0, 540},
    };
    for (const auto& c : cases) {
        ModeRun run("lissie", c.width, c.height, 12, Start::staged);
        run.mi().size = c.size;
        const std::vector<Dot> first = dots(run.init());
        ASSERT_EQ(first.size(), 1u) << c.width << "x" << c.height << " size " << c.size;
        EXPECT_EQ(first[0].size, c.diameter) << c.width << "x" << c.height << " size " << c.size;
    }
}

TEST(Lissie, TheCatalogueSizeGivesRandomDotsUpToAQuarterOfTheShortSide)
{
    std::set<int> seen;
    for (int seed = 1; seed <= 400; ++seed) {
        ModeRun run("lissie", 640, 480, seed);
        const std::vector<Dot> first = dots(run.drawn());
        ASSERT_EQ(first.size(), 1u);
        ASSERT_GE(first[0].size, 1);
        ASSERT_LE(first[0].size, 120);
        seen.insert(first[0].size);
    }
    EXPECT_TRUE(seen.count(1) && *seen.rbegin() > 110) << "sizes from " << *seen.begin() << " to " << *seen.rbegin();
}

TEST(Lissie, BatchcountSetsTheNumberOfWorms)
{
    const struct {
        int batchcount, worms;
    } cases[] = {{1, 1}, {3, 3}, {0, 1}, {-1, 1}, {255, 255}, {300, 255}};
    for (const auto& c : cases) {
        ModeRun run("lissie", 640, 480, 3, Start::staged);
        run.mi().batchcount = c.batchcount;
        EXPECT_EQ(dots(run.init()).size(), static_cast<size_t>(c.worms)) << "batchcount " << c.batchcount;
        EXPECT_EQ(dots(run.tick()).size(), static_cast<size_t>(c.worms)) << "batchcount " << c.batchcount;
    }
    std::set<size_t> seen;
    for (int seed = 1; seed <= 60; ++seed) {
        ModeRun run("lissie", 640, 480, seed, Start::staged);
        run.mi().batchcount = -5;
        seen.insert(dots(run.init()).size());
    }
    EXPECT_EQ(seen, (std::set<size_t>{1, 2, 3, 4, 5}));
}

// A kept array grows when a later init asks for more worms than it holds.
TEST(Lissie, AKeptArrayGrowsForMoreWorms)
{
    ModeRun run("lissie", 640, 480, 3, Start::staged);
    run.mi().batchcount = 2;
    EXPECT_EQ(dots(run.init()).size(), 2u);
    run.mi().batchcount = 30;
    EXPECT_EQ(dots(run.init()).size(), 30u);
    EXPECT_EQ(dots(run.tick()).size(), 30u);
}

TEST(Lissie, CyclesSetsTheFramesBeforeARestart)
{
    for (int cycles : {0, 1, 5}) {
        ModeRun run("lissie", 320, 240, 7, Start::staged);
        run.mi().cycles = cycles;
        run.init();
        for (int t = 1; t <= 2 * (cycles + 1); ++t) {
            bool cleared = false;
            dots(run.tick(), &cleared);
            EXPECT_EQ(cleared, t % (cycles + 1) == 0) << "cycles " << cycles << " tick " << t;
        }
    }
}

// Dots on the right and bottom edges are drawn, those on the left and top
// edges are not: on a 1x1 window every dot drawn is the one pixel (1, 1).
TEST(Lissie, TinyWindowsDrawOnlyInsideTheirEdges)
{
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {2, 2}, {3, 3}, {1, 500}, {3840, 2160}};
    for (const auto& s : sizes) {
        ModeRun run("lissie", s.width, s.height, 21);
        size_t drawn = 0;
        for (int t = 0; t < 2500; ++t)
            for (const Dot& d : dots(run.tick())) {
                ASSERT_TRUE(d.x > 0 && d.x <= s.width && d.y > 0 && d.y <= s.height)
                    << s.width << "x" << s.height << " tick " << t << ": " << d;
                if (s.width == 1 && s.height == 1) {
                    ASSERT_TRUE(d.x == 1 && d.y == 1 && d.size == 1) << d;
                }
                ++drawn;
            }
        EXPECT_GT(drawn, 0u) << s.width << "x" << s.height;
    }
}

// After a refresh the worm redraws its live trail from the head backwards,
// three dots a frame in the new dot's colour, and stops at the oldest dot still
// shown: never a dot already erased, and on no later frame.
TEST(Lissie, RefreshReplaysTheLiveTrailOnce)
{
    // Trail lengths 83, 32, 90, 21 and 53: each remainder of the length by the
    // four trail steps a frame of replay covers.
    for (int seed : {1766361600, 1, 99, 21, 24}) {
        ModeRun run("lissie", 640, 480, seed, Start::staged);
        run.mi().size = -1;
        std::vector<Dot> made = {{0, 0, 0, 0}};  // made[h]: the dot made when the head reached h
        made.push_back(dots(run.init()).at(0));
        int length = 0;
        for (int head = 2; head <= 250; ++head) {
            const std::vector<Dot> d = dots(run.tick());
            const bool erases = d.size() == 2;
            if (erases && length == 0)
                length = head - 1;
            if (length != 0) {
                ASSERT_EQ(d.at(0), (Dot{made[head - length].x, made[head - length].y, 1, table_colour(kBlack)}));
            }
            made.push_back(d.back());
        }
        ASSERT_GT(length, 0);

        EXPECT_TRUE(run.refresh().empty());
        const int refreshed_at = static_cast<int>(made.size());  // head of the first frame after the refresh
        int replayed = 0, head = refreshed_at;
        for (;; ++head) {
            const std::vector<Dot> d = dots(run.tick());
            ASSERT_EQ(d.size() >= 2, true);
            made.push_back(d[1]);
            if (d.size() == 2)
                break;  // the replay is over
            ASSERT_LE(d.size(), 5u) << "at most three replay dots a frame";
            for (size_t i = 2; i < d.size(); ++i) {
                const int from = refreshed_at - 1 - replayed;
                ASSERT_GT(from, head - length) << "a replayed dot must still be on the trail";
                EXPECT_EQ(d[i], (Dot{made[from].x, made[from].y, 1, d[1].colour})) << "replay dot " << replayed;
                ++replayed;
            }
            ASSERT_LT(head, refreshed_at + length) << "the replay does not end";
        }
        // Nothing still shown was left out: the next older dot is gone.
        EXPECT_LE(refreshed_at - 1 - replayed, head - length) << "seed " << seed << " length " << length;
        for (int t = 0; t < 5; ++t)
            EXPECT_EQ(dots(run.tick()).size(), 2u);
    }
}

} // namespace

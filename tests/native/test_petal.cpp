// Petal: each flower replayed from the seed (the divisions, the rejected
// frequency and step pairs, every vertex and the colour), the batchcount
// rules for the number of divisions, the life of a flower over its cycles,
// the vertex counts a division count allows, refresh, and tiny to very large
// windows.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

namespace {

using namespace marks;

constexpr int kCycles = 400;  // the row's ticks per flower

int euclid(int x, int y)
{
    while (y) {
        const int r = x % y;
        x = y;
        y = r;
    }
    return x;
}

// The flowers of one run worked out from the generator by the mode's rules,
// independently of the mode, from where a replayed start leaves the generator
// and the colour table.
struct PetalModel {
    int width, height, batchcount;
    int rejected = 0;  // pairs drawn again for giving fewer than 5 vertices

    // The divisions of the next flower, drawing from the generator as the mode does.
    int divisions()
    {
        if (batchcount > 16384)
            return 16384;
        if (batchcount < -5) {
            const long long bound = std::min(16384LL, -static_cast<long long>(batchcount));
            return 5 + next_random() % static_cast<int>(bound - 4);
        }
        return batchcount < 5 ? 5 : batchcount;
    }

    // The marks of an init: the clear, then the flower in its random colour.
    std::vector<Mark> flower()
    {
        const int n = divisions();
        int a, b, c;
        for (;;) {
            a = 1 + next_random() % (n - 1);
            b = 1 + next_random() % (n - 1);
            if (a % 2 && b % 2 && n % 2 == 0)
                c = n / 2 / euclid(n / 2, b);
            else
                c = n / euclid(n, b);
            if (c >= 5)
                break;
            ++rejected;
        }
        const int cx = width / 2, cy = height / 2;
        std::vector<int> xy;
        for (int i = 0, f = 0; i < c; ++i, f = (f + b) % n) {
            const double r = std::sin(f * a * 6.283185307179586 / n);
            const double theta = f * 6.283185307179586 / n;
            xy.push_back(static_cast<int>(cx * (std::sin(theta) * r + 1)));
            xy.push_back(static_cast<int>(cy * (std::cos(theta) * r + 1)));
        }
        const int colour = next_random() % 64;
        return {clear(width, height), polygon(xy, colour)};
    }
};

struct Window {
    int width, height;
};

TEST(Petal, EveryFlowerIsReplayedFromTheSeedAndStaysItsCycles)
{
    // Three flowers of the row (batchcount -500, cycles 400) at each size.
    const Window windows[] = {{640, 480}, {1920, 1080}, {152, 112}, {1, 1}, {2, 2}, {3840, 2160}, {7, 300}};
    for (const Window& w : windows) {
        SCOPED_TRACE(std::to_string(w.width) + "x" + std::to_string(w.height));
        const int seed = 1766361600 + w.width;
        replay_start("petal", seed);
        PetalModel model{w.width, w.height, -500};
        std::vector<std::vector<Mark>> flowers;
        for (int k = 0; k < 3; ++k)
            flowers.push_back(model.flower());

        ModeRun run("petal", w.width, w.height, seed);
        ASSERT_TRUE(same_marks(run.drawn(), flowers[0]));
        for (int k = 1; k < 3; ++k) {
            for (int t = 1; t <= kCycles; ++t)
                ASSERT_TRUE(same_marks(run.tick(), {})) << "flower " << k - 1 << " tick " << t;
            ASSERT_TRUE(same_marks(run.tick(), flowers[k])) << "flower " << k;
        }
    }
}

TEST(Petal, BatchcountGivesTheDivisions)
{
    // Fixed counts keep the batchcount, held between 5 and 16384; below -5 a
    // new count in 5..-batchcount for each flower, held at 16384 too (which
    // also keeps the vertex angle's integer product from overflowing).
    struct Case {
        int batchcount;
        int seed;
        const char* why;
    };
    const Case cases[] = {
        {3, 11, "below 5 gives 5"},
        {-5, 12, "-5 gives 5"},
        {4, 13, "4 gives 5"},
        {5, 14, "5 itself"},
        {6, 15, "6: a and b odd give 3 vertices and are drawn again"},
        {8, 23, "8: most pairs give 4 or 2 vertices and are drawn again"},
        {97, 16, "a prime count"},
        {16385, 17, "above 16384 gives 16384"},
        {INT_MAX, 18, "the largest batchcount gives 16384"},
        {-6, 19, "5 or 6 at random"},
        {-500, 20, "the row's value"},
        {-20000, 21, "a random count up to 16384"},
        {INT_MIN, 22, "the smallest batchcount: a random count up to 16384"},
    };
    int rejections = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        replay_start("petal", c.seed, Start::staged);
        PetalModel model{300, 200, c.batchcount};
        const std::vector<Mark> first = model.flower(), second = model.flower();
        rejections += model.rejected;

        ModeRun run("petal", 300, 200, c.seed, Start::staged);
        run.mi().batchcount = c.batchcount;
        EXPECT_TRUE(same_marks(run.init(), first));
        EXPECT_TRUE(same_marks(run.change(), second)) << "change starts the next flower";
    }
    EXPECT_GT(rejections, 0) << "no case drew a pair again";
}

TEST(Petal, AFlowerHasTheVertexCountsItsDivisionsAllow)
{
    // Worked out by hand from the rule, c = n / gcd(n, b), or h / gcd(h, b)
    // with h = n / 2 for a and b odd and n even, and a pair drawn again
    // while c < 5: the counts a flower of n divisions can have, each of which
    // some of these flowers shows. Every flower starts at the centre (f = 0
    // puts r = sin 0 = 0).
    struct Case {
        int lines;
        std::set<size_t> counts;
    };
    const Case cases[] = {
        {5, {5}},        // n odd and prime: always n
        {6, {6}},        // 3 and 2 are drawn again
        {7, {7}},
        {8, {8}},        // 4 (b even, or a and b odd) and 2 are drawn again
        {12, {6, 12}},   // 4, 3 and 2 are drawn again
        {9, {9}},        // 3 is drawn again
        {10, {5, 10}},   // 2 is drawn again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        ModeRun run("petal", 200, 100, 4242 + c.lines, Start::staged);
        run.mi().batchcount = c.lines;
        run.mi().cycles = 0;  // a new flower every tick
        std::vector<Mark> drawn = run.init();
        std::set<size_t> seen;
        for (int flower = 0; flower < 60; ++flower, drawn = run.tick()) {
            const std::vector<Mark> polygons = fills(drawn);
            ASSERT_EQ(polygons.size(), 1u);
            const size_t count = polygons[0].at.size() / 2;
            EXPECT_EQ(c.counts.count(count), 1u) << "flower " << flower << " has " << count << " vertices";
            EXPECT_EQ(polygons[0][0], 100);
            EXPECT_EQ(polygons[0][1], 50);
            seen.insert(count);
        }
        EXPECT_EQ(seen, c.counts);
    }
}

TEST(Petal, FixedCountsSmallerAndLargerOnChange)
{
    // A kept vertex buffer serves only the count it was made for: a larger
    // count on a later init gets a buffer of its own (ASan sees an overrun).
    replay_start("petal", 5, Start::staged);
    PetalModel small{400, 300, 5}, large{400, 300, 4000};
    const std::vector<Mark> first = small.flower(), second = large.flower(), third = small.flower();
    ModeRun run("petal", 400, 300, 5, Start::staged);
    run.mi().batchcount = 5;
    EXPECT_TRUE(same_marks(run.init(), first));
    run.mi().batchcount = 4000;
    EXPECT_TRUE(same_marks(run.change(), second));
    run.mi().batchcount = 5;
    EXPECT_TRUE(same_marks(run.change(), third));
}

TEST(Petal, EveryVertexLiesInTheWindow)
{
    const Window windows[] = {{640, 480}, {101, 57}, {3, 2}, {1920, 1080}};
    for (const Window& w : windows) {
        ModeRun run("petal", w.width, w.height, 777 + w.height, Start::staged);
        run.mi().cycles = 0;  // a new flower every tick
        std::vector<Mark> drawn = run.init();
        for (int t = 0; t < 40; ++t) {
            const std::vector<Mark> polygons = fills(drawn);
            ASSERT_EQ(polygons.size(), 1u);
            for (size_t k = 0; k < polygons[0].at.size(); k += 2) {
                EXPECT_GE(polygons[0][k], 0);
                EXPECT_LE(polygons[0][k], w.width / 2 * 2);
                EXPECT_GE(polygons[0][k + 1], 0);
                EXPECT_LE(polygons[0][k + 1], w.height / 2 * 2);
            }
            drawn = run.tick();
        }
    }
}

TEST(Petal, RefreshRepaintsTheFlowerAtTheNextTickOnly)
{
    ModeRun run("petal", 320, 240, 4321);
    const std::vector<Mark> flower = fills(run.drawn());
    run.ticks(10);
    EXPECT_TRUE(same_marks(run.refresh(), {})) << "refresh itself draws nothing";
    EXPECT_TRUE(same_marks(run.tick(), flower));
    EXPECT_TRUE(same_marks(run.tick(), {}));
}

} // namespace

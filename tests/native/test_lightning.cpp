// Lightning: the storm's tick timeline and its restart, a lone bolt's strike,
// thickening and dark gap, a lone bolt's every vertex replayed from the
// generator, the shape of every drawn bolt (a connected main stroke from its
// fixed top, branches attached to it, side lines offset by the polyline
// rule), tiny windows, and the bolt-count and branch-depth rules.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "modes/mode.h"
#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

// Defined by the mode.
int lightning_bolt_count(int r);
int lightning_branch_depth(int root_index, XPoint root, XPoint end);

namespace {

using namespace marks;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kStormTicks = 191;  // new storm, 21 x (strike, 7 holds, clear), restart

struct Pt {
    int x, y;
    bool operator==(const Pt& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Pt& o) const { return !(*this == o); }
    bool operator<(const Pt& o) const { return x != o.x ? x < o.x : y < o.y; }
};

Pt from(const Mark& m) { return {m[0], m[1]}; }
Pt to(const Mark& m) { return {m[2], m[3]}; }
Mark segment(Pt p, Pt q, COLORREF colour) { return line(p.x, p.y, q.x, q.y, Pen{0, 0, colour}); }

// The lines of one pass over a bolt: its white core, or one pair of side lines
// in the storm's colour.
struct Pass {
    COLORREF pen;
    std::vector<Mark> lines;
};

// A strike tick seen as the bolts' passes.
struct Tick {
    bool cleared = false;
    size_t calls = 0;  // GDI calls of any kind
    std::vector<Pass> passes;
    size_t line_count() const
    {
        size_t n = 0;
        for (const Pass& p : passes)
            n += p.lines.size();
        return n;
    }
};

// Whether a white core starting at line i of a run of white lines begins a
// new bolt: its main stroke, 16 connected lines from the top edge, where a
// branch (at most 8 lines, from a vertex of its stroke) goes on no further.
bool starts_bolt(const std::vector<Mark>& white, size_t i)
{
    if (i + 16 > white.size() || from(white[i]).y != 0 || from(white[i]) == to(white[i - 1]))
        return false;
    for (size_t j = i + 1; j < i + 16; ++j)
        if (from(white[j]) != to(white[j - 1]))
            return false;
    return true;
}

// Each bolt draws its side passes, outer first, each twice as many lines as
// its core, then its core in white; the lines are read as runs of one colour,
// a coloured run split into passes by the size of the core after it and a run
// of white split into the cores of bolts drawn one after the other.
Tick read_tick(const std::vector<Mark>& drawn, size_t calls)
{
    Tick t;
    t.calls = calls;
    std::vector<Pass> runs;
    for (const Mark& m : drawn) {
        if (m.is(Kind::Clear)) {
            t.cleared = true;
            continue;
        }
        EXPECT_EQ(m.kind, Kind::Line) << m;
        EXPECT_EQ(m.pen, (Pen{0, 0, m.pen.colour})) << "every line in a one-pixel pen: " << m;
        if (runs.empty() || runs.back().pen != m.pen.colour)
            runs.push_back({m.pen.colour, {}});
        runs.back().lines.push_back(m);
    }
    std::vector<Mark> sides;
    for (const Pass& run : runs) {
        if (run.pen != kWhite) {
            EXPECT_TRUE(sides.empty()) << "two colours of side lines before a core";
            sides = run.lines;
            continue;
        }
        std::vector<std::vector<Mark>> cores(1);
        for (size_t i = 0; i < run.lines.size(); ++i) {
            if (i > 0 && cores.back().size() >= 16 && starts_bolt(run.lines, i))
                cores.emplace_back();
            cores.back().push_back(run.lines[i]);
        }
        const size_t per_side = 2 * cores[0].size();
        EXPECT_EQ(sides.size() % per_side, 0u) << "side lines in passes of twice the core";
        for (size_t k = 0; k + per_side <= sides.size(); k += per_side) {
            const auto first = sides.begin() + static_cast<std::ptrdiff_t>(k);
            const auto last = first + static_cast<std::ptrdiff_t>(per_side);
            t.passes.push_back({first->pen.colour, std::vector<Mark>(first, last)});
        }
        sides.clear();
        for (const std::vector<Mark>& core : cores)
            t.passes.push_back({kWhite, core});
    }
    EXPECT_TRUE(sides.empty()) << "side lines without a white core after them";
    return t;
}

std::vector<Tick> run_lightning(int width, int height, int ticks, int seed)
{
    ModeRun run("lightning", width, height, seed);
    std::vector<Tick> drawn;
    for (int t = 0; t < ticks; ++t) {
        run.tick();
        drawn.push_back(read_tick(run.drawn(), run.calls().size()));
    }
    return drawn;
}

enum class Step { NewStorm, Strike, Hold, Clear, Restart };

// What tick n (from 1) of a run does, storm after storm.
Step step_of_tick(int n)
{
    const int p = (n - 1) % kStormTicks;
    if (p == 0)
        return Step::NewStorm;
    if (p == kStormTicks - 1)
        return Step::Restart;
    const int in_frame = (p - 1) % 9;  // strike, seven holds, clear
    return in_frame == 0 ? Step::Strike : in_frame == 8 ? Step::Clear : Step::Hold;
}

// Strike frame t of the storm that tick n belongs to.
int frame_of_tick(int n) { return ((n - 1) % kStormTicks - 1) / 9; }

void expect_timeline(const std::vector<Tick>& ticks, const std::string& what)
{
    int storms_with_lines = 0;
    bool lines_in_storm = false;
    for (size_t i = 0; i < ticks.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        const Tick& t = ticks[i];
        switch (step_of_tick(n)) {
        case Step::NewStorm:
        case Step::Clear:
            EXPECT_TRUE(t.cleared) << what << " tick " << n;
            EXPECT_EQ(t.line_count(), 0u) << what << " tick " << n;
            break;
        case Step::Strike:
            EXPECT_FALSE(t.cleared) << what << " tick " << n;
            EXPECT_LE(t.line_count(), 640u) << what << " tick " << n;
            if (frame_of_tick(n) == 0) {
                EXPECT_EQ(t.calls, 0u) << what << " tick " << n << ": nothing is drawn at strike frame 0";
            }
            lines_in_storm |= t.line_count() > 0;
            break;
        case Step::Hold:
            EXPECT_EQ(t.calls, 0u) << what << " tick " << n;
            break;
        case Step::Restart:
            EXPECT_EQ(t.calls, 0u) << what << " tick " << n;
            storms_with_lines += lines_in_storm;
            lines_in_storm = false;
            break;
        }
    }
    EXPECT_EQ(storms_with_lines, static_cast<int>(ticks.size()) / kStormTicks) << what;
}

// One bolt as a strike tick drew it: its side-line passes and its white core.
struct BoltPicture {
    std::vector<Pass> sides;
    std::vector<Mark> core;
};

std::vector<BoltPicture> bolts_of(const Tick& t)
{
    std::vector<BoltPicture> bolts;
    BoltPicture current;
    for (const Pass& p : t.passes) {
        if (p.pen == kWhite) {
            current.core = p.lines;
            bolts.push_back(current);
            current = BoltPicture{};
        } else {
            current.sides.push_back(p);
        }
    }
    EXPECT_TRUE(current.sides.empty()) << "side lines without a white core after them";
    return bolts;
}

// A core split into its main stroke (top, 15 vertices, bottom) and branches.
struct Core {
    std::vector<Pt> main;
    std::vector<std::vector<Pt>> branches;
    std::vector<int> roots;  // vertex index of each branch's first point
};

Core split_core(const std::vector<Mark>& lines, const std::string& what)
{
    Core c;
    EXPECT_GE(lines.size(), 16u) << what;
    if (lines.size() < 16)
        return c;
    c.main.push_back(from(lines[0]));
    for (size_t i = 0; i < 16; ++i) {
        if (i > 0) {
            EXPECT_EQ(from(lines[i]), to(lines[i - 1])) << what << ": main stroke broken at segment " << i;
        }
        c.main.push_back(to(lines[i]));
    }
    for (size_t i = 16; i < lines.size(); ++i) {
        if (i == 16 || from(lines[i]) != to(lines[i - 1]))
            c.branches.push_back({from(lines[i])});
        c.branches.back().push_back(to(lines[i]));
    }
    for (const std::vector<Pt>& b : c.branches) {
        int root = -1;
        for (int j = 0; j < 15; ++j)
            if (c.main[j + 1] == b[0])
                root = j;
        c.roots.push_back(root);
    }
    return c;
}

Mark offset_segment(Pt p, Pt q, int o, COLORREF colour)
{
    if (p.y <= q.y)
        return segment({p.x + o, p.y}, {q.x + o, q.y}, colour);
    if (p.x < q.x)
        return segment({p.x + o, p.y + o}, {q.x + o, q.y + o}, colour);
    return segment({p.x - o, p.y + o}, {q.x - o, q.y + o}, colour);
}

// The side lines at distance o of a core, in a colour: main stroke at -o then
// +o (its end segments shifted in x only), then each branch at -o and +o.
std::vector<Mark> side_lines(const Core& c, int o, COLORREF colour)
{
    std::vector<Mark> lines;
    for (int sign : {-1, 1}) {
        const int d = sign * o;
        for (size_t i = 0; i + 1 < c.main.size(); ++i) {
            const Pt p = c.main[i], q = c.main[i + 1];
            const bool end_segment = i == 0 || i + 2 == c.main.size();
            lines.push_back(end_segment ? segment({p.x + d, p.y}, {q.x + d, q.y}, colour)
                                        : offset_segment(p, q, d, colour));
        }
    }
    for (const std::vector<Pt>& b : c.branches)
        for (int sign : {-1, 1})
            for (size_t i = 0; i + 1 < b.size(); ++i)
                lines.push_back(offset_segment(b[i], b[i + 1], sign * o, colour));
    return lines;
}

// A bolt rebuilt from the generator's numbers, with its polylines as the
// white core draws them: the main stroke from the top through the 15 path
// vertices to the bottom, then each branch from its root to its end.
struct ReplayedBolt {
    Pt top, bottom;
    std::vector<Pt> path;
    std::vector<int> roots;
    std::vector<std::vector<Pt>> branches;
    int strike_frame;
    int jitter = 14;
};

// The midpoint moved by -15..14 in x, then -7..7 in y.
Pt displaced_midpoint(Pt a, Pt b)
{
    const int shift_x = random_below(30);
    const int shift_y = random_below(15);
    return {(a.x + b.x) / 2 + shift_x - 15, (a.y + b.y) / 2 + shift_y - 7};
}

// Only the deepest midpoints are kept: 2^depth of them, in order from a to b.
void subdivide(Pt a, Pt b, int depth, std::vector<Pt>& out)
{
    const Pt m = displaced_midpoint(a, b);
    if (depth == 0) {
        out.push_back(m);
        return;
    }
    subdivide(a, m, depth - 1, out);
    subdivide(m, b, depth - 1, out);
}

// The first bolt of a storm, from the draws after the bolt count.
ReplayedBolt first_bolt_from_generator(int width, int height)
{
    ReplayedBolt b;
    b.top = {random_below(width), 0};
    b.bottom = {random_below(width), height};
    const int energy = 8 + random_below(16);
    random_below(energy / 2);  // the dark gap
    b.strike_frame = random_below(15);
    subdivide(b.top, b.bottom, 4, b.path);
    b.path.pop_back();  // 16 midpoints, 15 vertices
    for (int j = 0; j < 15 && b.branches.size() < 2; ++j) {
        if (random_below(100) >= 4)
            continue;
        const Pt root = b.path[j];
        const Pt end = {random_below(width), height};
        const double length = std::sqrt(static_cast<double>((end.x - root.x) * (end.x - root.x) +
                                                            (end.y - root.y) * (end.y - root.y)));
        const int depth = j <= 6 ? 3 : j <= 11 ? 2 : static_cast<int>(length) > 100 ? 2 : 1;
        std::vector<Pt> branch = {root};
        subdivide(root, end, depth, branch);
        branch.back() = end;  // the last midpoint gives way to the end
        b.roots.push_back(j);
        b.branches.push_back(branch);
    }
    return b;
}

// One strike frame's trembling at the bolt's amplitude a: every path vertex,
// the bottom, every branch point, each moved by 0..a-1 less a/2, x then y;
// the branches are put back on their roots. Then the amplitude shrinks by
// one, and grows by one on every third frame.
void tremble(ReplayedBolt& b, int frame)
{
    const int a = b.jitter;
    const auto move = [a](Pt& p) {
        p.x += random_below(a) - a / 2;
        p.y += random_below(a) - a / 2;
    };
    for (Pt& p : b.path)
        move(p);
    move(b.bottom);
    for (size_t k = 0; k < b.branches.size(); ++k) {
        for (Pt& p : b.branches[k])
            move(p);
        b.branches[k][0] = b.path[b.roots[k]];
    }
    b.jitter = b.jitter <= 1 ? 0 : b.jitter - 1;
    if (frame % 3 == 0)
        b.jitter += 1;
}

// The white core's lines.
std::vector<Mark> core_lines(const ReplayedBolt& b)
{
    std::vector<Mark> lines = {segment(b.top, b.path[0], kWhite)};
    for (size_t i = 0; i + 1 < b.path.size(); ++i)
        lines.push_back(segment(b.path[i], b.path[i + 1], kWhite));
    lines.push_back(segment(b.path.back(), b.bottom, kWhite));
    for (const std::vector<Pt>& branch : b.branches)
        for (size_t i = 0; i + 1 < branch.size(); ++i)
            lines.push_back(segment(branch[i], branch[i + 1], kWhite));
    return lines;
}

TEST(LightningRules, BoltCountByTheDrawOutOfAHundred)
{
    const std::pair<int, int> cases[] = {{0, 1},  {49, 1}, {50, 4}, {51, 2}, {74, 2},
                                         {75, 4}, {76, 3}, {91, 3}, {92, 4}, {99, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(lightning_bolt_count(c.first), c.second) << "draw " << c.first;
}

TEST(LightningRules, BranchDepthByRootVertexAndLength)
{
    struct Case {
        int root_index;
        XPoint root, end;
        int depth;
    } cases[] = {
        {0, {0, 0}, {0, 5}, 3},
        {6, {10, 10}, {10, 11}, 3},
        {7, {0, 0}, {0, 900}, 2},
        {11, {0, 0}, {0, 2}, 2},
        {12, {0, 0}, {0, 100}, 1},
        {12, {0, 0}, {60, 80}, 1},   // exactly 100
        {13, {0, 0}, {71, 71}, 1},   // 100.4 truncates to 100
        {14, {0, 0}, {0, 101}, 2},
        {14, {5, 379}, {5, 480}, 2},
        {13, {-50, 0}, {50, 0}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lightning_branch_depth(c.root_index, c.root, c.end), c.depth)
            << "vertex " << c.root_index << " from (" << c.root.x << "," << c.root.y << ") to (" << c.end.x << ","
            << c.end.y << ")";
}

TEST(Lightning, EveryStormRunsNewStormThen21StrikeFramesOf9TicksThenRestarts)
{
    const std::pair<int, int> sizes[] = {{640, 480}, {152, 112}, {1, 1}, {2, 2}, {1, 3}};
    for (const auto& size : sizes)
        for (int seed : {1, 2, 3, 12345}) {
            const std::vector<Tick> ticks = run_lightning(size.first, size.second, 3 * kStormTicks, seed);
            expect_timeline(ticks, std::to_string(size.first) + "x" + std::to_string(size.second) + " seed " +
                                       std::to_string(seed));
        }
}

TEST(Lightning, OneColumnWindowStartsEveryBoltAtTheOrigin)
{
    for (int seed : {4, 5, 6}) {
        const std::vector<Tick> ticks = run_lightning(1, 40, kStormTicks, seed);
        for (const Tick& t : ticks)
            for (const BoltPicture& b : bolts_of(t))
                EXPECT_EQ(from(b.core.front()), (Pt{0, 0})) << "seed " << seed;
    }
}

// A seed whose storm has one bolt of energy 8 with the given dark-gap half
// width d, striking at a frame s <= 4, so its whole flicker falls in the storm.
struct LoneBolt {
    int seed, strike_frame;
};

LoneBolt find_lone_bolt(int d)
{
    for (int seed = 1; seed < 2000000; ++seed) {
        replay_start("lightning", seed);
        if (next_random() % 100 >= 50)
            continue;  // more than one bolt
        next_random();  // top x
        next_random();  // bottom x
        if (next_random() % 16 != 0)
            continue;  // energy above 8
        if (next_random() % 4 / 2 != d)
            continue;
        const int s = next_random() % 15;
        if (s <= 4)
            return {seed, s};
    }
    return {0, 0};
}

TEST(Lightning, LoneBoltStrikesThinThickensGoesDarkAndReturns)
{
    // Thickness of the picture for the state settled at s + offset, from the
    // strike frame s on (-1: dark); later offsets are all thickness 2.
    // Energy 8 gives half 4: d = 0 is the gap (4, 4), d = 1 the gap (3, 5).
    const std::vector<int> gap_4_4 = {0, 1, 2, 1, -1, 1, 2};
    const std::vector<int> gap_3_5 = {0, 1, 1, -1, -1, -1, 1, 2};
    for (int d : {0, 1}) {
        const LoneBolt lone = find_lone_bolt(d);
        ASSERT_NE(lone.seed, 0) << "d " << d;
        const std::vector<int>& pattern = d == 0 ? gap_4_4 : gap_3_5;
        const std::vector<Tick> ticks = run_lightning(640, 480, kStormTicks, lone.seed);

        size_t core_lines = 0;
        COLORREF storm_colour = 0;
        for (int t = 0; t <= 20; ++t) {
            const Tick& tick = ticks[1 + 9 * t];  // tick 2 + 9t
            // Drawing precedes the update, so strike t shows the state of t - 1.
            const int settled = t - 1 - lone.strike_frame;
            const int expected = settled < 0 ? -1 : settled < static_cast<int>(pattern.size()) ? pattern[settled] : 2;
            const std::string what = "d " + std::to_string(d) + " seed " + std::to_string(lone.seed) + " s " +
                                     std::to_string(lone.strike_frame) + " frame " + std::to_string(t);
            const std::vector<BoltPicture> bolts = bolts_of(tick);
            if (expected < 0) {
                EXPECT_TRUE(bolts.empty()) << what;
                EXPECT_EQ(tick.line_count(), 0u) << what;
                continue;
            }
            ASSERT_EQ(bolts.size(), 1u) << what;
            const BoltPicture& b = bolts[0];
            EXPECT_EQ(static_cast<int>(b.sides.size()), expected) << what;
            if (core_lines == 0) {
                EXPECT_EQ(expected, 0) << what << ": the first picture is the thin white core alone";
                core_lines = b.core.size();
            }
            EXPECT_EQ(b.core.size(), core_lines) << what;
            EXPECT_EQ(tick.line_count(), (2 * b.sides.size() + 1) * core_lines) << what;
            for (const Pass& side : b.sides) {
                if (storm_colour == 0)
                    storm_colour = side.pen;
                EXPECT_EQ(side.pen, storm_colour) << what << ": one ramp colour per storm";
                EXPECT_NE(side.pen, kWhite) << what;
            }
        }
        EXPECT_NE(core_lines, 0u) << "d " << d;
    }
}

TEST(Lightning, ALoneBoltWithTwoBranchesIsReplayedFromTheGeneratorFrameByFrame)
{
    // A saver second whose storm has one bolt with two branches, striking by
    // frame 4. After the bolt, the storm's colour is drawn; then each strike
    // frame draws the bolt as trembled so far and trembles it once more.
    const int w = 640, h = 480;
    // The storm a saver second starts; false for more than one bolt.
    const auto lone_storm = [](int seed, ReplayedBolt* bolt) {
        replay_start("lightning", seed);
        if (random_below(100) >= 50)
            return false;
        *bolt = first_bolt_from_generator(w, h);
        return true;
    };
    int seed = 1;
    ReplayedBolt bolt;
    while (!lone_storm(seed, &bolt) || bolt.branches.size() < 2 || bolt.strike_frame > 4)
        ++seed;
    const std::vector<Tick> ticks = run_lightning(w, h, kStormTicks, seed);
    lone_storm(seed, &bolt);  // the generator as the run had it
    const int colour = random_below(64);

    int pictures = 0, side_passes = 0;
    for (int t = 0; t <= 20; ++t) {
        const std::string what = "seed " + std::to_string(seed) + " frame " + std::to_string(t);
        const std::vector<BoltPicture> drawn = bolts_of(ticks[1 + 9 * t]);
        ASSERT_LE(drawn.size(), 1u) << what;
        if (!drawn.empty()) {
            ++pictures;
            EXPECT_TRUE(same_marks(drawn[0].core, core_lines(bolt))) << what;
            for (const Pass& side : drawn[0].sides) {
                EXPECT_EQ(side.pen, table_colour(colour)) << what;
                ++side_passes;
            }
        }
        tremble(bolt, t);
    }
    EXPECT_GE(pictures, 12);
    EXPECT_GT(side_passes, 0);
}

TEST(Lightning, BoltsAreConnectedStrokesWithAttachedBranchesAndOffsetSideLines)
{
    int branches_seen = 0, side_passes_checked = 0;
    for (int seed : {1, 2, 3, 4, 5, 6, 7, 8}) {
        const int w = 640, h = 480;
        const std::vector<Tick> ticks = run_lightning(w, h, kStormTicks, seed);
        std::set<Pt> tops;
        std::set<std::pair<Pt, Pt>> branch_ends;  // (top of its bolt, branch end)
        for (int t = 0; t <= 20; ++t) {
            for (const BoltPicture& b : bolts_of(ticks[1 + 9 * t])) {
                const std::string what = "seed " + std::to_string(seed) + " frame " + std::to_string(t);
                const Core c = split_core(b.core, what);
                ASSERT_EQ(c.main.size(), 17u) << what;

                // The top end stays where it was made: on the top edge.
                EXPECT_EQ(c.main[0].y, 0) << what;
                EXPECT_GE(c.main[0].x, 0) << what;
                EXPECT_LT(c.main[0].x, w) << what;
                tops.insert(c.main[0]);

                ASSERT_LE(c.branches.size(), 2u) << what;
                for (size_t k = 0; k < c.branches.size(); ++k) {
                    const int root = c.roots[k];
                    ASSERT_GE(root, 0) << what << ": branch " << k << " is not attached to the main stroke";
                    const size_t segments = c.branches[k].size() - 1;
                    const size_t expected = root <= 6 ? 8 : root <= 11 ? 4 : segments == 2 ? 2 : 4;
                    EXPECT_EQ(segments, expected) << what << " branch rooted at vertex " << root;
                    if (k > 0) {
                        EXPECT_GT(root, c.roots[k - 1]) << what;
                    }
                    branch_ends.insert({c.main[0], c.branches[k].back()});
                    ++branches_seen;
                }

                ASSERT_LE(b.sides.size(), 2u) << what;
                for (size_t i = 0; i < b.sides.size(); ++i) {
                    const int o = static_cast<int>(b.sides.size() - i);  // outer lines first
                    EXPECT_TRUE(same_marks(b.sides[i].lines, side_lines(c, o, b.sides[i].pen)))
                        << what << " offset " << o;
                    ++side_passes_checked;
                }
            }
        }
        EXPECT_LE(tops.size(), 4u) << "seed " << seed << ": a bolt's top moved";
        // A branch's bottom end wanders: pictures of the same branch differ.
        std::set<Pt> tops_with_branches;
        for (const auto& e : branch_ends)
            tops_with_branches.insert(e.first);
        if (!tops_with_branches.empty()) {
            EXPECT_GT(branch_ends.size(), tops_with_branches.size()) << "seed " << seed;
        }
    }
    EXPECT_GT(branches_seen, 0);
    EXPECT_GT(side_passes_checked, 0);
}

TEST(Lightning, ChangeStartsANewStorm)
{
    ModeRun run("lightning", 320, 240, 77);
    run.ticks(40);  // inside the first storm
    run.change();
    std::vector<Tick> ticks;
    for (int t = 0; t < 2 * kStormTicks; ++t) {
        run.tick();
        ticks.push_back(read_tick(run.drawn(), run.calls().size()));
    }
    expect_timeline(ticks, "after change");
}

} // namespace

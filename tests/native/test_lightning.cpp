// Lightning: the storm's tick timeline and its restart, a lone bolt's strike,
// thickening and dark gap, a lone bolt's every vertex replayed from the
// generator, the shape of every drawn bolt (a connected main stroke from its
// fixed top, branches attached to it, side lines offset by the polyline
// rule), tiny windows, and the bolt-count and branch-depth rules.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "modes/mode.h"
#include "tests/native/call_log.h"
#include "tests/native/mode_stage.h"
#include "xdraw/utils.h"

// Defined by the mode.
int lightning_bolt_count(int r);
int lightning_branch_depth(int root_index, XPoint root, XPoint end);

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kStormTicks = 191;  // new storm, 21 x (strike, 7 holds, clear), restart

struct Pt {
    int x, y;
    bool operator==(const Pt& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Pt& o) const { return !(*this == o); }
    bool operator<(const Pt& o) const { return x != o.x ? x < o.x : y < o.y; }
};

struct Line {
    Pt from, to;
    bool operator==(const Line& o) const { return from == o.from && to == o.to; }
};

std::ostream& operator<<(std::ostream& os, const Line& l)
{
    return os << "(" << l.from.x << "," << l.from.y << ")-(" << l.to.x << "," << l.to.y << ")";
}

// The lines drawn with one pen.
struct Pass {
    COLORREF pen;
    std::vector<Line> lines;
};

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

Tick read_tick(const std::vector<std::string>& log)
{
    Tick t;
    t.calls = log.size();
    Pt move{0, 0};
    for (const std::string& line : log) {
        const LoggedCall call = read_call(line);
        if (call.name == "FillRect")
            t.cleared = true;
        else if (call.name == "CreatePen")
            t.passes.push_back({static_cast<COLORREF>(call.arg(2)), {}});
        else if (call.name == "MoveToEx")
            move = {call.arg(0), call.arg(1)};
        else if (call.name == "LineTo") {
            if (t.passes.empty())
                t.passes.push_back({0xFFFFFFFF, {}});
            t.passes.back().lines.push_back({move, {call.arg(0), call.arg(1)}});
        }
    }
    return t;
}

int lightning_row() { return find_mode("lightning"); }

std::vector<Tick> run_lightning(int width, int height, int ticks, int seed)
{
    LoggedRun run(lightning_row(), seed, width, height);
    std::vector<Tick> drawn;
    for (int t = 0; t < ticks; ++t)
        drawn.push_back(read_tick(run.tick()));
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
    std::vector<Line> core;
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

Core split_core(const std::vector<Line>& lines, const std::string& what)
{
    Core c;
    EXPECT_GE(lines.size(), 16u) << what;
    if (lines.size() < 16)
        return c;
    c.main.push_back(lines[0].from);
    for (size_t i = 0; i < 16; ++i) {
        if (i > 0) {
            EXPECT_EQ(lines[i].from, lines[i - 1].to) << what << ": main stroke broken at segment " << i;
        }
        c.main.push_back(lines[i].to);
    }
    for (size_t i = 16; i < lines.size(); ++i) {
        if (i == 16 || lines[i].from != lines[i - 1].to)
            c.branches.push_back({lines[i].from});
        c.branches.back().push_back(lines[i].to);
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

Line offset_segment(Pt p, Pt q, int o)
{
    if (p.y <= q.y)
        return {{p.x + o, p.y}, {q.x + o, q.y}};
    if (p.x < q.x)
        return {{p.x + o, p.y + o}, {q.x + o, q.y + o}};
    return {{p.x - o, p.y + o}, {q.x - o, q.y + o}};
}

// The side lines at distance o of a core: main stroke at -o then +o (its end
// segments shifted in x only), then each branch at -o and +o.
std::vector<Line> side_lines(const Core& c, int o)
{
    std::vector<Line> lines;
    for (int sign : {-1, 1}) {
        const int d = sign * o;
        for (size_t i = 0; i + 1 < c.main.size(); ++i) {
            const Pt p = c.main[i], q = c.main[i + 1];
            const bool end_segment = i == 0 || i + 2 == c.main.size();
            lines.push_back(end_segment ? Line{{p.x + d, p.y}, {q.x + d, q.y}} : offset_segment(p, q, d));
        }
    }
    for (const std::vector<Pt>& b : c.branches)
        for (int sign : {-1, 1})
            for (size_t i = 0; i + 1 < b.size(); ++i)
                lines.push_back(offset_segment(b[i], b[i + 1], sign * o));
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

std::vector<Line> core_lines(const ReplayedBolt& b)
{
    std::vector<Line> lines = {{b.top, b.path[0]}};
    for (size_t i = 0; i + 1 < b.path.size(); ++i)
        lines.push_back({b.path[i], b.path[i + 1]});
    lines.push_back({b.path.back(), b.bottom});
    for (const std::vector<Pt>& branch : b.branches)
        for (size_t i = 0; i + 1 < branch.size(); ++i)
            lines.push_back({branch[i], branch[i + 1]});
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
                EXPECT_EQ(b.core.front().from, (Pt{0, 0})) << "seed " << seed;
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
        seed_random(seed);
        next_random();  // the mode pick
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
        seed_random(seed);
        next_random();  // the mode pick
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
            EXPECT_EQ(drawn[0].core, core_lines(bolt)) << what;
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
                    EXPECT_EQ(b.sides[i].lines, side_lines(c, o)) << what << " offset " << o;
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

TEST(Lightning, ChangeStartsANewStormAndReleaseStopsDrawing)
{
    LoggedRun run(lightning_row(), 77, 320, 240);
    run.ticks(40);  // inside the first storm
    ModeInfo* mi = get_mode_info(0, drawing_surface.window, false);
    mode_catalogue[lightning_row()].change(mi);
    std::vector<Tick> ticks;
    for (int t = 0; t < 2 * kStormTicks; ++t)
        ticks.push_back(read_tick(run.tick()));
    expect_timeline(ticks, "after change");

    stop_mode();
    const uint64_t before = xdraw::gdi_calls;
    run.ticks(kStormTicks);
    EXPECT_EQ(xdraw::gdi_calls, before) << "a tick after release drew";
}

} // namespace

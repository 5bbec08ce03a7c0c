// Braid: the strand count and the word read back from the drawn geometry, the
// over- and under-crossings, the component colours and their flow, the ring's
// bounds, the restart after `cycles` + 1 ticks and the small-batchcount rule.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "modes/mode.h"
#include "modes/modes.h"
#include "driver/velm.h"
#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kAngleStep = 0.012566370889544487;  // one segment's arc

using namespace marks;

struct Tick {
    std::vector<Mark> lines;
    int clears = 0;  // XClearWindow calls
    size_t lines_before_clear = 0;
};

Tick read_tick(const std::vector<Mark>& drawn)
{
    Tick tick;
    for (const Mark& m : drawn) {
        if (m.is(Kind::Line)) {
            tick.lines.push_back(m);
        } else if (m.is(Kind::Clear)) {
            if (tick.clears++ == 0)
                tick.lines_before_clear = tick.lines.size();
        } else {
            ADD_FAILURE() << "braid draws only lines: " << m;
        }
    }
    return tick;
}

// The braid row started as a saver would start it, or staged with another
// window size or batchcount (drawing beyond the canvas only shows in the
// marks) and the generator seeded without the pick's draw.
class BraidRun {
public:
    BraidRun(int seed, int width, int height) : run_("braid", width, height, seed) {}
    BraidRun(int seed, int width, int height, int batchcount) : run_("braid", 64, 48, seed, Start::staged)
    {
        run_.mi().width = width;
        run_.mi().height = height;
        run_.mi().batchcount = batchcount;
        run_.init();
    }

    Tick tick() { return read_tick(run_.tick()); }
    const ModeInfo& mode_info() { return run_.mi(); }

private:
    ModeRun run_;
};

double radius_of(BraidRun& run, int x, int y)
{
    return std::hypot(x - run.mode_info().width / 2, y - run.mode_info().height / 2);
}

// The strand count: the segments of the first step of the first letter lie on
// one ray, one per strand position, innermost first.
int strand_count(BraidRun& run, const Tick& tick)
{
    size_t n = 1;
    while (n < tick.lines.size() && radius_of(run, tick.lines[n][0], tick.lines[n][1]) >
                                        radius_of(run, tick.lines[n - 1][0], tick.lines[n - 1][1]))
        ++n;
    return static_cast<int>(n);
}

// A braid read back from one tick in a window of side 2 m with m large enough
// for exact angles: strand count, word and per-letter crossing geometry.
struct DecodedBraid {
    int strands = 0;
    std::vector<int> word;
    bool gaps_ok = true;  // every crossing drawn with both strands outside its gap, one inside
};

DecodedBraid decode(BraidRun& run, const Tick& tick)
{
    DecodedBraid d;
    const double cx = run.mode_info().width / 2, cy = run.mode_info().height / 2;
    const double m = std::min(cx, cy);
    d.strands = strand_count(run, tick);
    const double min_r = 0.3 * m;
    const double r_diff = 0.6 * m / d.strands;

    // Letter 0 starts at angle theta = 2 pi / word length.
    const double theta0 = std::atan2(tick.lines[0][1] - cy, tick.lines[0][0] - cx);
    const int length = static_cast<int>(std::lround(kTwoPi / theta0));
    const double theta = kTwoPi / length;

    struct Sample {
        double f, r;  // fraction of the letter's arc, start radius
    };
    std::vector<std::vector<Sample>> letters(length);
    for (const Mark& line : tick.lines) {
        double a = std::atan2(line[1] - cy, line[0] - cx);
        if (a < 0)
            a += kTwoPi;
        const double u = a / theta;
        int letter = static_cast<int>(std::floor(u + 0.004)) - 1;
        if (letter < 0)
            letter += length;
        double f = u - (letter + 1);
        if (f < -0.5)
            f += length;
        // Steps are t_inc = theta x length / 500 apart: snap to the step.
        f = std::lround(f * 500 / length) * length / 500.0;
        letters[letter].push_back({f, std::hypot(line[0] - cx, line[1] - cy)});
    }
    for (const std::vector<Sample>& samples : letters) {
        // Mid-crossing segments lie between two strand levels.
        int g = 0;
        for (const Sample& s : samples)
            if (s.f > 0.3005 && s.f < 0.7005)
                for (int k = 0; k + 1 < d.strands; ++k)
                    if (s.r > min_r + r_diff * (k + 0.2) && s.r < min_r + r_diff * (k + 0.8))
                        g = k + 1;
        const double middle = min_r + r_diff * (g - 0.5);
        // Just past the middle of the crossing only the upper strand is drawn:
        // above the middle radius the outward one (a positive letter). Before
        // the gap both strands are drawn, one on each side of the middle.
        int above = 0, below = 0, before_gap_above = 0, before_gap_below = 0;
        for (const Sample& s : samples) {
            const bool crossing = std::fabs(s.r - middle) < r_diff * 0.45;
            if (!crossing)
                continue;
            if (s.f > 0.5105 && s.f < 0.6355)
                (s.r > middle ? above : below) += 1;
            if (s.f > 0.2205 && s.f < 0.3405)
                (s.r > middle ? before_gap_above : before_gap_below) += 1;
        }
        if ((above > 0) == (below > 0) || before_gap_above == 0 || before_gap_above != before_gap_below)
            d.gaps_ok = false;
        d.word.push_back(above > 0 ? g : -g);
    }
    return d;
}

bool uses_every_generator(const std::vector<int>& word, int strands, size_t length)
{
    std::set<int> seen;
    for (size_t k = 0; k < length; ++k)
        seen.insert(std::abs(word[k]));
    for (int g = 1; g < strands; ++g)
        if (!seen.count(g))
            return false;
    return true;
}

// A braid worked out from the generator by the mode's rules, independently of
// the mode: what init makes, then what each tick draws. The quantities the mode
// keeps in single precision are floats here too; all arithmetic on them is
// double precision, rounded only where a float is stored.
class BraidReplay {
public:
    // The generator stands where init begins.
    BraidReplay(int width, int height, int batchcount) : centre_x_(width / 2), centre_y_(height / 2)
    {
        direction_ = (next_random() & 1) ? 1 : -1;
        const int m = std::min(centre_x_, centre_y_);
        min_radius_ = static_cast<float>(m * 0.3);
        max_radius_ = static_cast<float>(m * 0.9);
        strands_ = 3;
        if (batchcount >= 3) {
            const int room = static_cast<int>((m * 0.9 - m * 0.3) * 0.2);
            const int most = std::max(3, std::min({batchcount, 15, room}));
            strands_ = 3 + next_random() % (most - 2);
        }
        const int length = 8 + next_random() % (std::min(6 * strands_, 50) - 7);
        for (int k = 0; k < length; ++k) {
            int letter;
            do
                letter = random_letter();
            while (k > 0 && letter == -word_.back());
            word_.push_back(letter);
        }
        while (word_.front() == -word_.back())
            word_.back() = random_letter();
        for (;;) {
            std::set<int> used;
            for (int letter : word_)
                used.insert(std::abs(letter));
            if (static_cast<int>(used.size()) == strands_ - 1 || word_.size() == 50)
                break;
            int letter;
            do
                letter = random_letter();
            while (letter == -word_.back() && word_.front() == -letter);
            word_.push_back(letter);
        }
        start_colour_ = static_cast<float>(next_random() % 64);
        label_components();
    }

    // The lines of the next tick, each with its pen.
    std::vector<Mark> tick()
    {
        start_colour_ = static_cast<float>(start_colour_ + 12 * (64 * static_cast<double>(0.002f) * direction_));
        if (!(start_colour_ < 64))
            start_colour_ = 0;
        const int length = static_cast<int>(word_.size());
        const float theta = static_cast<float>(kTwoPi / length);
        const float r_diff = static_cast<float>((static_cast<double>(max_radius_) - min_radius_) / strands_);
        float psi = 0;
        std::vector<Mark> lines;
        for (int i = 0; i < length; ++i) {
            psi += theta;
            const int g = std::abs(word_[static_cast<size_t>(i)]);
            for (float t = 0; t < theta; t += kStep) {
                const bool outside_gap = std::fabs(static_cast<double>(t) - theta / 2.0) > theta * 0.14285714285714285;
                for (int s = 0; s < strands_; ++s) {
                    const float r1 = static_cast<float>(min_radius_ + static_cast<double>(r_diff) * s);
                    const float r2 = static_cast<float>(min_radius_ + static_cast<double>(r_diff) * (s + 1));
                    const Arc arc{i, t, psi, theta};
                    if (s == g) {
                        continue;
                    } else if (s == g - 1) {
                        const auto outward = [&](double v) {
                            return 0.5 * (rising(v, theta) * r2 + falling(v, theta) * r1);
                        };
                        const auto inward = [&](double v) {
                            return 0.5 * (rising(v, theta) * r1 + falling(v, theta) * r2);
                        };
                        segment(lines, arc, s, outward, word_[static_cast<size_t>(i)] > 0 || outside_gap);
                        segment(lines, arc, s + 1, inward, word_[static_cast<size_t>(i)] < 0 || outside_gap);
                    } else {
                        segment(lines, arc, s, [&](double) { return static_cast<double>(r1); }, true);
                    }
                }
            }
        }
        return lines;
    }

private:
    static constexpr float kStep = 0.012566370889544487f;

    // Where one step of one letter's arc lies.
    struct Arc {
        int letter;
        float t, psi, theta;
    };

    // 1 + sin(...) from 0 to 2 across the arc, and its mirror: a crossing strand's weights of its two radii.
    static double rising(double v, float theta)
    {
        return 1 + std::sin(v / theta * 3.141592653589793 - 1.5707963267948966);
    }
    static double falling(double v, float theta)
    {
        return 1 + std::sin((theta - v) / theta * 3.141592653589793 - 1.5707963267948966);
    }

    int random_letter()
    {
        const int g = 1 + next_random() % (strands_ - 1);
        return (next_random() & 1) ? g : -g;
    }

    // Letter +-g swaps the strands at positions g - 1 and g.
    static int cross(int p, int letter)
    {
        const int g = std::abs(letter);
        return p == g ? g - 1 : p == g - 1 ? g : p;
    }

    void label_components()
    {
        std::fill(std::begin(components_), std::end(components_), 0);
        int number = 1;
        components_[0] = 1;
        for (int p0 = 0;;) {
            int p = p0;
            do {
                for (int letter : word_)
                    p = cross(p, letter);
                components_[p] = components_[p0];
            } while (p != p0);
            p0 = static_cast<int>(std::find(components_, components_ + strands_, 0) - components_);
            if (p0 == strands_)
                break;
            components_[p0] = ++number;
        }
        for (int p = 0; p < strands_; ++p)
            if (components_[p] % 2 == 0)
                components_[p] = -components_[p];
    }

    // The component of the strand at position p during letter i.
    int component_at(int p, int i) const
    {
        for (int k = i - 1; k >= 0; --k)
            p = cross(p, word_[static_cast<size_t>(k)]);
        return components_[p];
    }

    // One segment of the strand at position p, whose radius at v is radius(v).
    template <typename Radius>
    void segment(std::vector<Mark>& lines, const Arc& arc, int p, Radius radius, bool shown) const
    {
        double colour = (static_cast<double>(start_colour_) + 12 * component_at(p, arc.letter)) -
                        ((static_cast<double>(arc.t) + arc.psi) * 64) * -0.15915494309189535;
        while (colour >= 64)
            colour -= 64;
        while (colour < 0)
            colour += 64;
        // A tiny negative colour wrapped up by 64 may round to 64 itself: that is slot 0.
        const int slot = static_cast<int>(colour) % 64;
        if (!shown)
            return;
        const double v = arc.t, v_next = static_cast<double>(arc.t) + kStep;
        const double angle = static_cast<double>(arc.t) + arc.psi, angle_next = angle + kStep;
        auto coordinate = [](int centre, double offset) {
            return static_cast<int>(static_cast<float>(centre + offset));  // stored as a float, then truncated
        };
        lines.push_back(line(coordinate(centre_x_, radius(v) * std::cos(angle)),
                             coordinate(centre_y_, radius(v) * std::sin(angle)),
                             coordinate(centre_x_, radius(v_next) * std::cos(angle_next)),
                             coordinate(centre_y_, radius(v_next) * std::sin(angle_next)), slot));
    }

    int centre_x_, centre_y_;
    int direction_;
    float min_radius_, max_radius_;
    int strands_;
    std::vector<int> word_;
    float start_colour_;
    int components_[15];
};

TEST(Braid, StrandCountBounds)
{
    struct Case {
        int side, batchcount, fewest, most;
    } cases[] = {
        {4000, 15, 3, 15},  // the catalogue value in a large window
        {4000, 99, 3, 15},  // never more than 15 strands
        {4000, 5, 3, 5},
        {4000, 2, 3, 3},    // below 3: always 3
        {112, 15, 3, 6},     // m = 56: the ring's width allows 6
    };
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int seed = 1; seed <= 40; ++seed) {
            BraidRun run(seed, c.side, c.side, c.batchcount);
            seen.insert(strand_count(run, run.tick()));
        }
        EXPECT_EQ(*seen.begin(), c.fewest) << "side " << c.side << " batchcount " << c.batchcount;
        EXPECT_EQ(*seen.rbegin(), c.most) << "side " << c.side << " batchcount " << c.batchcount;
    }
}

TEST(Braid, FixedSeedsGiveTheirBraids)
{
    // Worked out by hand from the generator: three strands (batchcount 2), the
    // flow's sense, the word (odd second draw: positive letter, outward strand
    // on top), the start colour; then the first segment, the outward strand of
    // letter 0 leaving the inner radius 6000 at angle 2 pi / word length.
    struct Case {
        int seed;
        std::vector<int> word;
        int first_slot;  // start colour - 1.536 + 12 (component 1) + 64 / word length
        std::vector<int> first;  // the line's ends
    } cases[] = {
        {39, {-1, 2, 1, 2, 1, 2, 1, -1}, 16, {24242, 24242, 24190, 24297}},      // start 62, flowing back
        {123, {1, 2, 1, -2, -1, 2, 1, -2, -2, -2, -2, -2, 1}, 42, {25312, 22788, 25283, 22858}},  // start 27
    };
    for (const Case& c : cases) {
        BraidRun run(c.seed, 40000, 40000, 2);
        const Tick tick = run.tick();
        EXPECT_EQ(decode(run, tick).word, c.word) << c.seed;
        ASSERT_FALSE(tick.lines.empty());
        EXPECT_EQ(tick.lines[0], line(c.first[0], c.first[1], c.first[2], c.first[3], c.first_slot)) << c.seed;
    }
}

TEST(Braid, EveryLineAndPenFollowsFromTheSeed)
{
    // Each start's ticks replayed from the seed, line for line. Colours, angles,
    // radii and the colour flow are worked out in double precision from the
    // single-precision t, psi, theta and start colour: in single precision some
    // segments of these runs would get a pen one slot off or an end a pixel off
    // (at 152 x 112 seed 27 on the first tick and, through the colour flow, on the
    // fifteenth; at 1280 x 1024 seed 6 through a crossing's radius).
    struct Case {
        int width, height, seed, ticks;
    } cases[] = {{152, 112, 27, 15}, {640, 480, 10, 2}, {1280, 1024, 6, 1}, {1920, 1080, 13, 1}, {60, 50, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " seed " + std::to_string(c.seed));
        // The replay runs ahead of the mode: both draw from the one generator.
        replay_start("braid", c.seed);
        BraidReplay replay(c.width, c.height, 15);
        std::vector<std::vector<Mark>> expected;
        for (int t = 0; t < c.ticks; ++t)
            expected.push_back(replay.tick());
        ModeRun run("braid", c.width, c.height, c.seed);
        for (int t = 0; t < c.ticks; ++t)
            ASSERT_TRUE(same_marks(run.tick(), expected[static_cast<size_t>(t)])) << "tick " << t;
    }
}

TEST(Braid, WordRules)
{
    // Word lengths dividing 500 put a letter's last step on the next letter's
    // first angle, which this decoding cannot tell apart; those braids are skipped.
    int decoded = 0, extended = 0;
    for (int batchcount : {15, 2}) {
        for (int seed = 1; seed <= 40; ++seed) {
            BraidRun run(seed, 40000, 40000, batchcount);
            const DecodedBraid d = decode(run, run.tick());
            const std::vector<int>& w = d.word;
            const size_t n = w.size();
            ASSERT_GE(n, 8u) << seed;
            ASSERT_LE(n, 50u) << seed;
            if (500 % n == 0)
                continue;
            ++decoded;
            EXPECT_TRUE(d.gaps_ok) << seed;
            for (int g : w)
                ASSERT_TRUE(g != 0 && std::abs(g) < d.strands) << seed;
            // Every generator occurs, or the word is full.
            EXPECT_TRUE(uses_every_generator(w, d.strands, n)) << seed;
            // The first seven letters are never redrawn later: none follows its inverse.
            for (size_t k = 1; k < 7; ++k)
                EXPECT_NE(w[k], -w[k - 1]) << "seed " << seed << " letter " << k;
            if (uses_every_generator(w, d.strands, n - 1)) {
                // Not extended: no inverse pair up to the last letter, and the
                // last (redrawn without looking at the one before it) is not the
                // inverse of the first.
                for (size_t k = 1; k + 1 < n; ++k)
                    EXPECT_NE(w[k], -w[k - 1]) << "seed " << seed << " letter " << k;
                EXPECT_NE(w[0], -w[n - 1]) << seed;
            } else {
                // The last letter was appended: never the inverse of both neighbours round the ring.
                ++extended;
                EXPECT_FALSE(w[n - 1] == -w[n - 2] && w[n - 1] == -w[0]) << seed;
            }
        }
    }
    EXPECT_GT(decoded, 50);
    EXPECT_GT(extended, 3);
}

TEST(Braid, WordsFollowFromTheSeed)
{
    // The draws of init replayed from the seed up to the word: the flow's
    // sense, the strand count, the length, each letter (generator, then sign)
    // redrawn while it undoes the letter before it, the last redrawn while it
    // undoes the first, then letters appended until every generator occurs,
    // each redrawn only while it would undo both its neighbours round the ring.
    int compared = 0, appended = 0;
    for (int seed = 1; seed <= 80; ++seed) {
        replay_start("braid", seed, Start::staged);
        next_random();  // the flow's sense
        const int strands = 3 + next_random() % 13;
        const int longest = std::min(6 * strands, 50);
        const int length = 8 + next_random() % (longest - 8 + 1);
        auto letter = [&] {
            const int g = 1 + next_random() % (strands - 1);
            return (next_random() & 1) ? g : -g;
        };
        std::vector<int> word(static_cast<size_t>(length));
        for (size_t k = 0; k < word.size(); ++k)
            do
                word[k] = letter();
            while (k > 0 && word[k] == -word[k - 1]);
        while (word[0] == -word.back())
            word.back() = letter();
        while (!uses_every_generator(word, strands, word.size()) && word.size() < 50) {
            int next;
            do
                next = letter();
            while (next == -word.back() && word[0] == -next);
            word.push_back(next);
            ++appended;
        }

        BraidRun run(seed, 40000, 40000, 15);
        const DecodedBraid d = decode(run, run.tick());
        EXPECT_EQ(d.strands, strands) << "seed " << seed;
        if (500 % word.size() == 0)
            continue;  // a word this long cannot be read back from the picture
        ++compared;
        EXPECT_EQ(d.word, word) << "seed " << seed;
    }
    EXPECT_GT(compared, 60);
    EXPECT_GT(appended, 20);
}

TEST(Braid, ComponentsGetColourOffsetsOfTwelveSlots)
{
    int linked = 0;
    for (int seed = 1; seed <= 40; ++seed) {
        BraidRun run(seed, 40000, 40000, 15);
        const Tick tick = run.tick();
        const DecodedBraid d = decode(run, tick);
        if (500 % d.word.size() == 0)
            continue;
        // The word's permutation of start positions; its cycles are the components,
        // numbered 1, 2, ... from position 0 upward, the even ones negated.
        std::vector<int> number(d.strands, 0);
        int next = 0;
        for (int p0 = 0; p0 < d.strands; ++p0) {
            if (number[p0])
                continue;
            ++next;
            int p = p0;
            do {
                number[p] = next;
                for (int letter : d.word) {
                    const int g = std::abs(letter);
                    p = p == g ? g - 1 : p == g - 1 ? g : p;
                }
            } while (p != p0);
        }
        linked += next > 1;
        // The first step of letter 0 holds one segment per start position.
        const int slot0 = ramp_slot_of(tick.lines[0].pen.colour);
        ASSERT_GE(slot0, 0);
        for (int p = 0; p < d.strands; ++p) {
            const int label = number[p] % 2 == 0 ? -number[p] : number[p];
            const int expected = ((slot0 + 12 * (label - 1)) % 64 + 64) % 64;
            EXPECT_EQ(ramp_slot_of(tick.lines[p].pen.colour), expected) << "seed " << seed << " position " << p;
        }
    }
    EXPECT_GT(linked, 5);
}

TEST(Braid, ColoursFlowAboutOneAndAHalfSlotsPerTickInOneSense)
{
    std::set<int> senses;
    for (int seed = 1001; seed <= 6001; seed += 1000) {
        BraidRun run(seed, 40, 40);
        int previous = ramp_slot_of(run.tick().lines[0].pen.colour);
        int total = 0, forward = 0, backward = 0;
        for (int t = 0; t < 30; ++t) {
            const int slot = ramp_slot_of(run.tick().lines[0].pen.colour);
            ASSERT_GE(slot, 0);
            const int step = ((slot - previous) % 64 + 96) % 64 - 32;  // -32..31
            forward += step > 0;
            backward += step < 0;
            total += step;
            previous = slot;
        }
        // 30 x 1.536 slots; a forward flow may lose up to one step where it restarts at 0.
        EXPECT_TRUE(forward == 0 || backward == 0) << seed;
        EXPECT_GE(std::abs(total), 44) << seed;
        EXPECT_LE(std::abs(total), 47) << seed;
        senses.insert(total > 0 ? 1 : -1);
    }
    EXPECT_EQ(senses.size(), 2u);
}

TEST(Braid, EveryLineLiesInTheRingWithItsOwnPen)
{
    struct Size {
        int width, height;
    } sizes[] = {{1, 1}, {2, 2}, {3, 3}, {152, 112}, {640, 480}, {1921, 1080}};
    for (const Size& s : sizes) {
        BraidRun run(7, s.width, s.height);
        const double m = std::min(s.width / 2, s.height / 2);
        for (int t = 0; t < 3; ++t) {
            const Tick tick = run.tick();
            for (const Mark& line : tick.lines) {
                for (auto [x, y] : {std::pair{line[0], line[1]}, std::pair{line[2], line[3]}}) {
                    ASSERT_TRUE(x >= 0 && x < std::max(s.width, 1) && y >= 0 && y < std::max(s.height, 1))
                        << s.width << "x" << s.height << ": " << x << "," << y;
                    const double r = radius_of(run, x, y);
                    ASSERT_GE(r, 0.3 * m - 1.5) << s.width << "x" << s.height;
                    ASSERT_LE(r, 0.9 * m + 1.5) << s.width << "x" << s.height;
                }
                ASSERT_GE(ramp_slot_of(line.pen.colour), 0);
                ASSERT_EQ(line.pen, thin_pen(ramp_slot_of(line.pen.colour))) << "a one-pixel pen of a ramp slot";
            }
        }
    }
}

TEST(Braid, AboutFiveHundredSegmentsPerStrandAndTick)
{
    for (int seed = 1; seed <= 10; ++seed) {
        BraidRun run(seed, 40000, 40000, 15);
        const Tick tick = run.tick();
        const int strands = strand_count(run, tick);
        // 500 steps round the ring, up to one more per letter where the arcs
        // do not divide evenly; every step draws each strand but the one under
        // a crossing's middle (2/7 of each letter's arc).
        EXPECT_LE(static_cast<int>(tick.lines.size()), 550 * strands) << seed;
        EXPECT_GE(static_cast<int>(tick.lines.size()), 500 * strands - 160) << seed;
    }
}

TEST(Braid, NewBraidOnAClearedWindowAfterCyclesPlusOneTicks)
{
    BraidRun run(21, 60, 50);
    for (int t = 1; t <= 100; ++t)
        ASSERT_EQ(run.tick().clears, 0) << t;
    const Tick last = run.tick();  // the 101st: drawn, then replaced
    EXPECT_EQ(last.clears, 1);
    EXPECT_EQ(last.lines_before_clear, last.lines.size());
    EXPECT_GT(last.lines.size(), 1300u);  // three strands
    EXPECT_EQ(run.tick().clears, 0);
}

TEST(Braid, SmallBatchcountSpendsNoDrawOnTheStrandCount)
{
    // In a 60 x 50 window (m = 25) the ring has room for 3 strands only, so
    // batchcount 3 also gives 3 strands but spends a draw on the choice. With
    // batchcount 2 and the generator one draw ahead, the braid is the same
    // wherever the first two draws have the same parity (the flow's sense).
    int compared = 0;
    for (int seed = 100; seed < 140; ++seed) {
        replay_start("braid", seed, Start::staged);
        const int32_t first = next_random();
        const int32_t second = next_random();
        if ((first & 1) != (second & 1))
            continue;
        ++compared;
        // One run at a time: each attaches the drawing surface of its own.
        Tick spending;
        {
            BraidRun run(seed, 60, 50, 3);
            spending = run.tick();
            ASSERT_EQ(strand_count(run, spending), 3);
        }
        const Tick saving = BraidRun(first + 1, 60, 50, 2).tick();  // the state after the first draw
        const Tick unshifted = BraidRun(seed, 60, 50, 2).tick();
        ASSERT_TRUE(same_marks(saving.lines, spending.lines)) << "seed " << seed;
        bool differs = unshifted.lines.size() != spending.lines.size();
        for (size_t i = 0; !differs && i < spending.lines.size(); ++i)
            differs = unshifted.lines[i].pen != spending.lines[i].pen ||
                      unshifted.lines[i][2] != spending.lines[i][2] || unshifted.lines[i][3] != spending.lines[i][3];
        EXPECT_TRUE(differs) << seed;
    }
    EXPECT_GT(compared, 10);
}

TEST(Braid, DrawsNothingWithoutAStateAndAgainAfterInit)
{
    ModeRun run("braid", 64, 48, 4);
    run.release();
    run.tick();
    EXPECT_TRUE(run.calls().empty());
    run.init();
    EXPECT_GT(lines(run.tick()).size(), 100u);
}

} // namespace

// Daisy: the first flower of a meadow, the growth and descent of the flowers
// across a meadow, the colours of petals and centres, the flower count from
// batchcount, the life of a meadow, refresh, release and tiny windows, read
// from the drawing calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "modes/mode.h"
#include "modes/modes.h"
#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

namespace {

using namespace marks;

// A dot, disc or centre: the box of a filled disc, or a single pixel.
struct Dot {
    bool disc;
    int left, top, size;  // a pixel has size 0
    int centre_x() const { return left + size / 2; }
    int centre_y() const { return top + size / 2; }
};

constexpr size_t kDotsPerPetal = 5;

struct Petal {
    int slot;  // ramp slot of its colour
    std::vector<Dot> dots;
};

// One planted flower as its marks show it.
struct Flower {
    int stem_width;  // of the geometric pen set just before the stem's colour
    Pen stem_pen;    // the pen the stem is drawn in
    int bottom_x, bottom_y, head_x, head_y;  // the stem, drawn from the bottom to the head
    std::vector<Dot> black_discs;            // drawn under the petals
    std::vector<Petal> petals;
    int centre_slot = -1;
    std::vector<Dot> centre;
    int size() const { return bottom_y - head_y; }
};

// What one tick drew.
struct Tick {
    int clears = 0;
    size_t calls = 0;
    std::vector<Flower> flowers;
};

Dot dot_of(const Mark& m)
{
    if (m.is(Kind::Point))
        return {false, m[0], m[1], 0};
    EXPECT_TRUE(m.is(Kind::Pie)) << m;
    EXPECT_EQ(m[2] - m[0], m[3] - m[1]) << "discs are round: " << m;
    EXPECT_EQ(m.pen.colour, m.colour) << "a disc has the outline of its fill: " << m;
    return {true, m[0], m[1], m[2] - m[0]};
}

// Reads the flowers of one tick's marks. The stem is the only line; the black
// discs follow it; then the petals in their one colour, five dots each; the
// marks in the last colour of a flower are its centre. The stem widths are
// the widths set before the stems' colours: each flower sets the stem's
// width and then width 1 again.
Tick read_tick(const ModeRun& run)
{
    Tick tick;
    tick.calls = run.calls().size();
    std::vector<int> widths;
    for (const Pen& pen : run.pens_selected())
        if (pen.style != 0)
            widths.push_back(pen.width);
    std::vector<std::vector<Mark>> parts;  // per flower after the stem: its marks by colour, in order
    for (const Mark& m : run.drawn()) {
        if (m.is(Kind::Clear)) {
            ++tick.clears;
        } else if (m.is(Kind::Line)) {
            Flower f{};
            const size_t geometric = 2 * tick.flowers.size();
            f.stem_width = geometric < widths.size() ? widths[geometric] : -1;
            f.stem_pen = m.pen;
            f.bottom_x = m[0];
            f.bottom_y = m[1];
            f.head_x = m[2];
            f.head_y = m[3];
            tick.flowers.push_back(f);
            parts.emplace_back();
        } else if (!tick.flowers.empty()) {
            std::vector<Mark>& part = parts.back();
            part.push_back(m);
        }
    }
    for (size_t i = 0; i < tick.flowers.size(); ++i) {
        Flower& f = tick.flowers[i];
        const std::vector<Mark>& drawn = parts[i];
        size_t k = 0;
        for (; k < drawn.size() && drawn[k].colour == table_colour(colour_table.ramp_count + 1); ++k)
            f.black_discs.push_back(dot_of(drawn[k]));
        if (k == drawn.size())
            continue;
        // The centre: the marks after the last change of colour.
        size_t centre = drawn.size();
        while (centre > k && drawn[centre - 1].colour == drawn.back().colour)
            --centre;
        f.centre_slot = table_index_of(drawn.back().colour);
        for (size_t c = centre; c < drawn.size(); ++c)
            f.centre.push_back(dot_of(drawn[c]));
        EXPECT_EQ((centre - k) % kDotsPerPetal, 0u) << "petals of five dots";
        for (; k < centre; ++k) {
            if (f.petals.empty() || f.petals.back().dots.size() == kDotsPerPetal)
                f.petals.push_back({table_index_of(drawn[k].colour), {}});
            EXPECT_EQ(table_index_of(drawn[k].colour), f.petals.back().slot) << "one colour for a flower's petals";
            f.petals.back().dots.push_back(dot_of(drawn[k]));
        }
    }
    return tick;
}

std::vector<Tick> run_daisy(int width, int height, int ticks, int seed)
{
    ModeRun run("daisy", width, height, seed);
    std::vector<Tick> result;
    for (int t = 0; t < ticks; ++t) {
        run.tick();
        result.push_back(read_tick(run));
    }
    return result;
}

// The daisy row staged with batchcount, cycles and flag values the
// catalogue row does not have; init has run.
class DaisyStage {
public:
    DaisyStage(int width, int height, int batchcount, int cycles, int seed, uint32_t flags = 0)
        : run_("daisy", width, height, seed, Start::staged)
    {
        run_.mi().batchcount = batchcount;
        run_.mi().cycles = cycles;
        run_.mi().flags |= flags;
    }

    void init() { run_.init(); }
    Tick tick()
    {
        run_.tick();
        return read_tick(run_);
    }
    Tick refresh()
    {
        run_.refresh();
        return read_tick(run_);
    }
    void release() { run_.release(); }
    ModeRun& run() { return run_; }

private:
    ModeRun run_;
};

bool in_stem_band(int slot) { return slot >= 14 && slot <= 28; }

// The draws of the first flower of a meadow, in order.
struct FirstFlowerDraws {
    int size_draw, x, lean_draw, sign_draw, petal_count;
    std::vector<int> petal_slot_draws;  // every petal colour draw, the last one accepted
    int degrees;
    int centre_slot;  // the accepted centre colour
};

// For a catalogue start at second `seed` (after the driver's pick), or with
// `pick` false for a stage seeded directly.
FirstFlowerDraws replay_first_flower(int seed, int width, bool pick = true)
{
    replay_start("daisy", seed, pick ? Start::saver : Start::staged);
    FirstFlowerDraws d{};
    d.size_draw = next_random() % 21;
    d.x = next_random() % width;
    d.lean_draw = next_random() % 50;
    d.sign_draw = next_random();
    d.petal_count = 6 + next_random() % 6;
    do
        d.petal_slot_draws.push_back(next_random() % 64);
    while (in_stem_band(d.petal_slot_draws.back()));
    d.degrees = next_random() % 360;
    do
        d.centre_slot = (d.petal_slot_draws.back() + next_random() % 42 + 10) % 64;
    while (in_stem_band(d.centre_slot));
    return d;
}

// The direction of petal i: a0 and the step are single-precision, the angle
// i x step + a0 is double precision, its sine and cosine are rounded to single.
struct PetalDirection {
    float sn, cs;
};

PetalDirection petal_direction(int i, int degrees, int petal_count)
{
    const float a0 = static_cast<float>(degrees * 0.017453292519943295);
    const float step = static_cast<float>(6.283185307179586 / petal_count);
    const double angle = static_cast<double>(i) * step + a0;
    return {static_cast<float>(std::sin(angle)), static_cast<float>(std::cos(angle))};
}

// A dot's offset from the head along one axis, u pixels out: the product in double precision, truncated.
int dot_offset(float direction, int u) { return static_cast<int>(static_cast<double>(direction) * u); }

// The head's height below the horizon of flower c of n: double-precision arithmetic on the single-precision row_step.
int head_drop(int c, int n, float row_step) { return static_cast<int>(static_cast<double>(c * c) * row_step / n); }

TEST(Daisy, FirstFlowerOfAMeadowIsSinglePixelsAtTheHorizon)
{
    struct Case {
        int width, height, seed;
    } cases[] = {{640, 480, 12345}, {1920, 1080, 7}, {152, 112, 99}, {1024, 768, 2024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " seed " + std::to_string(c.seed));
        const Tick tick = run_daisy(c.width, c.height, 1, c.seed)[0];
        const FirstFlowerDraws d = replay_first_flower(c.seed, c.width);
        ASSERT_EQ(tick.flowers.size(), 1u);
        const Flower& f = tick.flowers[0];

        // Size 0: a stem of length 0 in the stem green, one pixel wide.
        EXPECT_EQ(f.stem_width, 1);
        EXPECT_EQ(f.stem_pen, thin_pen(24));
        EXPECT_EQ(f.head_x, d.x);
        EXPECT_EQ(f.head_y, c.height / 5);
        EXPECT_EQ(f.bottom_x, f.head_x);
        EXPECT_EQ(f.bottom_y, f.head_y);
        EXPECT_TRUE(f.black_discs.empty());

        // Petals: rows of five pixels 0..4 from the head in one accepted colour.
        ASSERT_EQ(static_cast<int>(f.petals.size()), d.petal_count);
        for (int i = 0; i < d.petal_count; ++i) {
            SCOPED_TRACE("petal " + std::to_string(i));
            const Petal& p = f.petals[static_cast<size_t>(i)];
            EXPECT_EQ(p.slot, d.petal_slot_draws.back());
            const PetalDirection dir = petal_direction(i, d.degrees, d.petal_count);
            ASSERT_EQ(p.dots.size(), 5u);
            for (int j = 0; j < 5; ++j) {
                EXPECT_FALSE(p.dots[static_cast<size_t>(j)].disc);
                EXPECT_EQ(p.dots[static_cast<size_t>(j)].left, d.x + dot_offset(dir.sn, j));
                EXPECT_EQ(p.dots[static_cast<size_t>(j)].top, c.height / 5 + dot_offset(dir.cs, j));
            }
        }
        // The centre: one pixel on the head, 10..51 slots on from the petals.
        ASSERT_EQ(f.centre.size(), 1u);
        EXPECT_FALSE(f.centre[0].disc);
        EXPECT_EQ(f.centre[0].left, d.x);
        EXPECT_EQ(f.centre[0].top, c.height / 5);
        const int offset = (f.centre_slot - d.petal_slot_draws.back() + 64) % 64;
        EXPECT_GE(offset, 10);
        EXPECT_LE(offset, 51);
        EXPECT_FALSE(in_stem_band(f.centre_slot));
    }
}

TEST(Daisy, ALoneFlowerIsDrawnFromItsDrawsInOrder)
{
    // A meadow of one flower: flower 0 of 1 has its full size, (20..40) * height / 300.
    // Seeds 68 (8 petals from 150 degrees) and 759 (6 from 180) have petals whose
    // angle, summed in single precision, would put dots a pixel off. Seeds
    // 137 (petals 4 and 9 of 10 from 126 degrees) and 142 (petals 0 and 5 of
    // 10 from 270) have a sine just short of 1 that rounds to 1.0 in single
    // precision: their dots lie u pixels out, not u - 1.
    struct Case {
        int width, height, seed;
    } cases[] = {{640, 480, 1}, {640, 480, 2}, {1920, 1080, 3}, {300, 1200, 4}, {640, 100, 5}, {640, 480, 68},
                 {640, 480, 759}, {640, 480, 137}, {640, 480, 142}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " seed " + std::to_string(c.seed));
        const FirstFlowerDraws d = replay_first_flower(c.seed, c.width, false);
        DaisyStage stage(c.width, c.height, 1, 5, c.seed);
        stage.init();
        const Tick tick = stage.tick();
        ASSERT_EQ(tick.flowers.size(), 1u);
        const Flower& f = tick.flowers[0];

        const int s = (20 + d.size_draw) * c.height / 300;
        const int y = c.height / 5;
        const int lean = (75 + d.lean_draw) * (d.sign_draw & 1 ? 1 : -1) * 20 / 100;
        EXPECT_EQ(f.stem_width, s / 24 + 1);
        // The stem's colour replaces that width: it is drawn one pixel wide.
        EXPECT_EQ(f.stem_pen, thin_pen(24));
        EXPECT_EQ(f.head_x, d.x);
        EXPECT_EQ(f.head_y, y);
        EXPECT_EQ(f.bottom_x, d.x + lean * s / 100);
        EXPECT_EQ(f.bottom_y, y + s);

        const int dot = s / 6, spacing = s / 32 + 1, start = s / 7;
        ASSERT_EQ(f.black_discs.size(), dot > 2 ? 1u : 0u);
        ASSERT_EQ(static_cast<int>(f.petals.size()), d.petal_count);
        for (int i = 0; i < d.petal_count; ++i) {
            const Petal& p = f.petals[static_cast<size_t>(i)];
            EXPECT_EQ(p.slot, d.petal_slot_draws.back());
            const PetalDirection dir = petal_direction(i, d.degrees, d.petal_count);
            ASSERT_EQ(p.dots.size(), 5u);
            for (int j = 0; j < 5; ++j) {
                const int u = start + j * spacing;
                const Dot& m = p.dots[static_cast<size_t>(j)];
                EXPECT_EQ(m.disc, dot >= 2);
                EXPECT_EQ(m.size, dot >= 2 ? dot : 0);
                EXPECT_EQ(m.left, d.x + dot_offset(dir.sn, u) - dot / 2) << "petal " << i << " dot " << j;
                EXPECT_EQ(m.top, y + dot_offset(dir.cs, u) - dot / 2) << "petal " << i << " dot " << j;
            }
        }
        EXPECT_EQ(f.centre_slot, d.centre_slot);
        ASSERT_EQ(f.centre.size(), 1u);
        const int centre = s / 7;
        EXPECT_EQ(f.centre[0].size, centre >= 2 ? centre : 0);
        EXPECT_EQ(f.centre[0].left, d.x - centre / 2);
        EXPECT_EQ(f.centre[0].top, y - centre / 2);
    }
}

TEST(Daisy, FlowersGrowLargerAndStandLowerAcrossTheMeadow)
{
    const int width = 1024, height = 768, flowers = 300;
    const std::vector<Tick> ticks = run_daisy(width, height, flowers, 31337);
    const int horizon = height / 5;
    const float row_step = static_cast<float>((height - 2 * horizon) / (flowers + 1.0));
    int previous_y = horizon;
    for (int c = 0; c < flowers; ++c) {
        SCOPED_TRACE("flower " + std::to_string(c));
        ASSERT_EQ(ticks[static_cast<size_t>(c)].flowers.size(), 1u);
        const Flower& f = ticks[static_cast<size_t>(c)].flowers[0];

        // The head descends along c squared and stays between the horizon and its mirror.
        const int y = horizon + head_drop(c, flowers, row_step);
        EXPECT_EQ(f.head_y, y);
        EXPECT_GE(f.head_y, previous_y);
        EXPECT_LE(f.head_y, height - horizon);
        previous_y = f.head_y;
        EXPECT_GE(f.head_x, 0);
        EXPECT_LT(f.head_x, width);

        // Size: (20..40) * height / 300, scaled by (c*c + 1) * 2 / (N*N + 1).
        const int s = f.size();
        const int smallest = (20 * height / 300) * (c * c + 1) * 2 / (flowers * flowers + 1);
        const int largest = (40 * height / 300) * (c * c + 1) * 2 / (flowers * flowers + 1);
        EXPECT_GE(s, smallest);
        EXPECT_LE(s, largest);
        if (c == flowers - 1) {
            EXPECT_GE(s, 101);
            EXPECT_LE(s, 202);
        }

        // The stem leans 15..24 percent of its height to either side; its pen grows with s.
        EXPECT_EQ(f.stem_width, s / 24 + 1);
        const int lean = std::abs(f.bottom_x - f.head_x);
        EXPECT_GE(lean, 15 * s / 100);
        EXPECT_LE(lean, 24 * s / 100);

        // Under the petals a black disc of the dot size, once dots are wider than 2.
        const int dot = s / 6;
        if (dot > 2) {
            ASSERT_EQ(f.black_discs.size(), 1u);
            EXPECT_EQ(f.black_discs[0].size, dot);
            EXPECT_EQ(f.black_discs[0].left, f.head_x - dot / 2);
            EXPECT_EQ(f.black_discs[0].top, f.head_y - dot / 2);
        } else {
            EXPECT_TRUE(f.black_discs.empty());
        }

        // Each petal: five dots of diameter s/6 (pixels below 2) at distances s/7 + j * (s/32 + 1).
        EXPECT_GE(f.petals.size(), 6u);
        EXPECT_LE(f.petals.size(), 11u);
        for (const Petal& p : f.petals) {
            ASSERT_EQ(p.dots.size(), 5u);
            for (int j = 0; j < 5; ++j) {
                const Dot& m = p.dots[static_cast<size_t>(j)];
                EXPECT_EQ(m.disc, dot >= 2);
                EXPECT_EQ(m.size, dot >= 2 ? dot : 0);
                const double u = s / 7 + j * (s / 32 + 1);
                const double distance = std::hypot(m.centre_x() - f.head_x, m.centre_y() - f.head_y);
                EXPECT_NEAR(distance, u, 1.5) << "dot " << j;
            }
        }

        // The centre disc: diameter s/7 on the head, a pixel below 2.
        ASSERT_EQ(f.centre.size(), 1u);
        const int centre = s / 7;
        EXPECT_EQ(f.centre[0].disc, centre >= 2);
        EXPECT_EQ(f.centre[0].size, centre >= 2 ? centre : 0);
        EXPECT_EQ(f.centre[0].centre_x(), f.head_x);
        EXPECT_EQ(f.centre[0].centre_y(), f.head_y);
    }
}

TEST(Daisy, HeadHeightsAreWorkedOutInDoublePrecision)
{
    // A 643-pixel-high meadow: horizon 128, row_step 387 / 301 stored as a float a
    // little below that value. For flowers 70, 140, 210 and 280, c x c x 387 / 301
    // / 300 is a whole number (21, 84, 189, 336); the double-precision product
    // falls just below it and truncates to one less, where single-precision
    // arithmetic would round up to the whole number and put the head a pixel lower.
    const int height = 643, flowers = 300, horizon = 128;
    const float row_step = static_cast<float>((height - 2 * horizon) / (flowers + 1.0));
    struct Case {
        int flower, head_y;
    } cases[] = {{0, 128}, {69, 148}, {70, 148}, {71, 149}, {140, 211}, {210, 316}, {280, 463}, {299, 511}};
    DaisyStage stage(320, height, flowers, 350, 6);
    stage.init();
    std::vector<int> head_y;
    for (int c = 0; c < flowers; ++c) {
        const Tick tick = stage.tick();
        ASSERT_EQ(tick.flowers.size(), 1u);
        head_y.push_back(tick.flowers[0].head_y);
        EXPECT_EQ(head_y.back(), horizon + head_drop(c, flowers, row_step)) << "flower " << c;
    }
    for (const Case& c : cases)
        EXPECT_EQ(head_y[static_cast<size_t>(c.flower)], c.head_y) << "flower " << c.flower;
}

TEST(Daisy, PetalsAndCentresAvoidTheStemBand)
{
    std::set<int> petal_slots;
    for (int seed : {11, 22, 33}) {
        for (const Tick& tick : run_daisy(320, 240, 300, seed)) {
            ASSERT_EQ(tick.flowers.size(), 1u);
            const Flower& f = tick.flowers[0];
            const int slot = f.petals[0].slot;
            for (const Petal& p : f.petals)
                EXPECT_EQ(p.slot, slot) << "one colour for all petals of a flower";
            EXPECT_FALSE(in_stem_band(slot)) << slot;
            EXPECT_FALSE(in_stem_band(f.centre_slot)) << f.centre_slot;
            const int offset = (f.centre_slot - slot + 64) % 64;
            EXPECT_GE(offset, 10);
            EXPECT_LE(offset, 51);
            petal_slots.insert(slot);
        }
    }
    EXPECT_EQ(petal_slots.size(), 64u - 15u) << "every slot outside 14..28 is used";
}

TEST(Daisy, APetalColourInTheStemBandIsDrawnAgain)
{
    // The first petal colour draw of the first flower: 20 is drawn again, 13 and 29 stand.
    for (int first_draw : {20, 13, 29, 14, 28}) {
        SCOPED_TRACE(first_draw);
        int seed = 1;
        while (replay_first_flower(seed, 640).petal_slot_draws[0] != first_draw)
            ++seed;
        const FirstFlowerDraws d = replay_first_flower(seed, 640);
        const Tick tick = run_daisy(640, 480, 1, seed)[0];
        ASSERT_EQ(tick.flowers.size(), 1u);
        if (in_stem_band(first_draw)) {
            EXPECT_GE(d.petal_slot_draws.size(), 2u);
            EXPECT_NE(tick.flowers[0].petals[0].slot, first_draw);
            EXPECT_EQ(tick.flowers[0].petals[0].slot, d.petal_slot_draws.back());
        } else {
            EXPECT_EQ(tick.flowers[0].petals[0].slot, first_draw);
        }
    }
}

TEST(Daisy, AMeadowPlantsOneFlowerPerTickThenRestsThenStartsAgain)
{
    // Catalogue: 300 flowers, 350 ticks per meadow; tick 351 clears and plants nothing.
    const std::vector<Tick> ticks = run_daisy(320, 240, 703, 4711);
    for (int t = 1; t <= 703; ++t) {
        SCOPED_TRACE("tick " + std::to_string(t));
        const Tick& tick = ticks[static_cast<size_t>(t - 1)];
        const int in_meadow = (t - 1) % 351 + 1;
        if (in_meadow <= 300) {
            EXPECT_EQ(tick.clears, 0);
            ASSERT_EQ(tick.flowers.size(), 1u);
            if (in_meadow == 1) {
                EXPECT_EQ(tick.flowers[0].head_y, 240 / 5);
                EXPECT_EQ(tick.flowers[0].size(), 0);
            }
        } else if (in_meadow <= 350) {
            EXPECT_EQ(tick.calls, 0u) << "the finished meadow stays on screen";
        } else {
            EXPECT_EQ(tick.clears, 1);
            EXPECT_TRUE(tick.flowers.empty());
        }
    }
}

TEST(Daisy, BatchcountGivesTheNumberOfFlowers)
{
    struct Case {
        int batchcount;
        int lowest, highest;  // flowers in a meadow
    } cases[] = {{7, 7, 7}, {1, 1, 1}, {0, 1, 1}, {-1, 1, 1}, {-5, 1, 5}, {-2, 1, 2}};
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE("batchcount " + std::to_string(c.batchcount) + " seed " + std::to_string(seed));
            // One draw decides the count.
            replay_start("daisy", seed, Start::staged);
            const int drawn = c.batchcount < -1 ? 1 + next_random() % -c.batchcount : -1;
            DaisyStage stage(200, 150, c.batchcount, 20, seed);
            stage.init();
            int planted = 0;
            for (int t = 0; t < 20; ++t)
                planted += static_cast<int>(stage.tick().flowers.size());
            if (c.batchcount < -1) {
                EXPECT_EQ(planted, drawn) << "one draw decides the count";
            }
            EXPECT_GE(planted, c.lowest);
            EXPECT_LE(planted, c.highest);
            seen.insert(planted);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), c.highest - c.lowest + 1) << "batchcount " << c.batchcount;
    }
}

TEST(Daisy, RefreshClearsAGrowingMeadowAndRestartsAFinishedOne)
{
    DaisyStage stage(320, 240, 4, 10, 99);
    stage.init();
    stage.tick();
    stage.tick();

    // Growing: the window is cleared and planting goes on with the third flower.
    EXPECT_TRUE(same_marks(stage.run().refresh(), {clear(320, 240)}));
    // Rows: horizon 48, row_step (240 - 96) / 5 = 28.8; flower 2 stands at 48 + 4 * 28.8 / 4.
    const Tick third = stage.tick();
    ASSERT_EQ(third.flowers.size(), 1u);
    EXPECT_EQ(third.flowers[0].head_y, 76) << "the third flower, not the first again";
    stage.tick();

    // Finished: refresh starts a new meadow, whose first flower stands on the horizon.
    EXPECT_TRUE(stage.tick().flowers.empty());
    EXPECT_TRUE(same_marks(stage.run().refresh(), {clear(320, 240)}));
    const Tick first = stage.tick();
    ASSERT_EQ(first.flowers.size(), 1u);
    EXPECT_EQ(first.flowers[0].head_y, 48);
}

TEST(Daisy, WithoutStateDrawAndRefreshDoNothing)
{
    DaisyStage stage(320, 240, 300, 350, 5);
    EXPECT_EQ(stage.tick().calls, 0u) << "before the first init";
    EXPECT_EQ(stage.refresh().calls, 0u) << "before the first init";

    stage.init();
    stage.release();
    EXPECT_EQ(stage.tick().calls, 0u) << "after release";
    EXPECT_EQ(stage.refresh().calls, 0u) << "after release";
}

TEST(Daisy, GardenLayoutCrowdsFlowersTowardsTheMiddle)
{
    // The garden switch is only ever drawn at random with fullrandom on: one
    // draw at init, odd meaning on.
    int seed = 1;
    for (;; ++seed) {
        replay_start("daisy", seed, Start::staged);
        if (next_random() & 1)
            break;
    }
    const int width = 400, flowers = 300;
    DaisyStage stage(width, 300, flowers, 350, seed, MI_FULLRANDOM);
    stage.init();
    const int quarter = width / 4;
    int widest = 0;
    for (int c = 0; c < flowers; ++c) {
        const Tick tick = stage.tick();
        ASSERT_EQ(tick.flowers.size(), 1u);
        const int spread = std::abs(tick.flowers[0].head_x - width / 2);
        EXPECT_LT(spread, quarter + (c + 1) * quarter / (flowers + 20)) << "flower " << c;
        widest = std::max(widest, spread);
    }
    EXPECT_GT(widest, quarter * 3 / 4);
}

TEST(Daisy, TinyWindowsKeepTheMeadowRules)
{
    struct Case {
        int width, height;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {1, 200}, {200, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::vector<Tick> ticks = run_daisy(c.width, c.height, 352, 8);
        for (int t = 0; t < 352; ++t) {
            const Tick& tick = ticks[static_cast<size_t>(t)];
            const bool planting = t < 300 || t == 351;
            ASSERT_EQ(tick.flowers.size(), planting ? 1u : 0u) << "tick " << t + 1;
            if (planting) {
                EXPECT_GE(tick.flowers[0].head_x, 0);
                EXPECT_LT(tick.flowers[0].head_x, c.width);
                EXPECT_GE(tick.flowers[0].head_y, c.height / 5);
                EXPECT_LE(tick.flowers[0].head_y, c.height - c.height / 5);
            }
        }
    }
}

} // namespace

// Fadeplot: the points of whole ticks replayed from the seed, the rate
// changes far into the run, the clearing rhythm, where the figure lies on
// windows of every shape, the curves a tick draws, and the point buffer
// across inits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

namespace {

using namespace marks;

constexpr int kBlack = 65;

// A seed whose staged start (batchcount of 1 or more, so init draws only the
// colour and then the table) builds a table of `table_size` entries.
int seed_for_table(int table_size)
{
    for (int seed = 1;; ++seed) {
        replay_start("fadeplot", seed, Start::staged);
        next_random();  // the colour
        if (250 + next_random() % 950 == table_size)
            return seed;
    }
}

// The mode worked out from its rules for the catalogue's 10 curves of 150
// points, starting where a staged init begins.
class FadeplotModel {
public:
    FadeplotModel(int width, int height) : width_(width), height_(height)
    {
        colour_ = next_random() % 64;
        table_size_ = 250 + next_random() % 950;
        radius_ = std::max(std::min(width, height) / 2, 1);
        factor_x_ = std::max(width / (2 * radius_), 1);
        factor_y_ = std::max(height / (2 * radius_), 1);
        for (int i = 0; i < table_size_; ++i) {
            const double s = std::sin(i * 6.283185307179586 / table_size_);
            table_.push_back(radius_ + static_cast<int>(radius_ * s * std::fabs(s)));
        }
        buffer_.assign(1500, {0, 0});
    }

    int table_size() const { return table_size_; }
    int speed_x() const { return speed_x_; }
    int speed_y() const { return speed_y_; }
    int step_y() const { return step_y_; }

    std::vector<Mark> tick()
    {
        std::vector<Mark> out;
        step(&out);
        return out;
    }
    // n ticks whose marks nobody reads.
    void advance(int n)
    {
        for (int t = 0; t < n; ++t)
            step(nullptr);
    }

private:
    void step(std::vector<Mark>* out)
    {
        if (out)
            for (const auto& p : buffer_)
                out->push_back(point(p.first, p.second, kBlack));
        const int slot = colour_;
        colour_ = (colour_ + 1) % 64;
        int k = 0;
        for (int curve = 0; curve < 10; ++curve)
            for (int i = 0; i < 150; ++i, ++k) {
                const int x = table_[(i * step_x_ + curve * speed_x_ + phase_x_) % table_size_] * factor_x_ +
                              width_ / 2 - radius_ * factor_x_;
                const int y = table_[(i * step_y_ + curve * speed_y_ + phase_y_) % table_size_] * factor_y_ +
                              height_ / 2 - radius_ * factor_y_;
                buffer_[k] = {x, y};
                if (out)
                    out->push_back(point(x, y, slot));
            }
        phase_x_ = (phase_x_ + speed_x_) % table_size_;
        phase_y_ = (phase_y_ + speed_y_) % table_size_;
        ++ticks_;
        if (ticks_ % (table_size_ / 2) == 0) {
            ticks_ = ticks_ % table_size_ * 5;
            if (ticks_ % table_size_ == 0)
                speed_y_ = speed_y_ % 30 + 2;
            if (ticks_ % (2 * table_size_) == 0)
                speed_x_ %= 20;
            if (ticks_ % (3 * table_size_) == 0)
                step_y_ = step_y_ % 2 + 2;
            if (out)
                out->push_back(clear(width_, height_));
        }
    }

    int width_, height_;
    int colour_ = 0, table_size_ = 0, radius_ = 0, factor_x_ = 1, factor_y_ = 1;
    int speed_x_ = 8, speed_y_ = 10, step_x_ = 1, step_y_ = 1, phase_x_ = 0, phase_y_ = 0, ticks_ = 0;
    std::vector<int> table_;
    std::vector<std::pair<int, int>> buffer_;
};

TEST(Fadeplot, EveryTickReplaysFromTheSeedThroughTheFirstRateChange)
{
    // The smallest table: clears at ticks 125 and 250, and from tick 250 the
    // curves are 12 table entries apart on y instead of 10, each 3 on y per point.
    const int seed = seed_for_table(250);
    replay_start("fadeplot", seed, Start::staged);
    FadeplotModel model(640, 480);
    ModeRun run("fadeplot", 640, 480, seed, Start::staged);
    EXPECT_TRUE(same_marks(run.init(), {clear(640, 480)}));
    for (int t = 1; t <= 260; ++t) {
        const std::vector<Mark> expected = model.tick();
        ASSERT_TRUE(same_marks(run.tick(), expected)) << "tick " << t;
    }
}

TEST(Fadeplot, TheRatesChangeEveryTableSizeTicksFarIntoTheRun)
{
    // With an even table size T the rates change at every T ticks: speed_y
    // steps 10, 12, ... 30 and wraps to 2 and 4, speed_x stays 8 and step_y
    // becomes 3. Each change is replayed as the tick that makes it and the
    // next, which draws with the new rates; the ticks between run unread.
    const std::vector<int> speeds_y = {12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 2, 4};
    for (int table_size : {250, 1198}) {
        SCOPED_TRACE(table_size);
        const int seed = seed_for_table(table_size);
        replay_start("fadeplot", seed, Start::staged);
        FadeplotModel model(160, 120);
        ModeRun run("fadeplot", 160, 120, seed, Start::staged);
        run.init();
        int done = 0;
        for (size_t change = 0; change < speeds_y.size(); ++change) {
            const int at = static_cast<int>(change + 1) * table_size;
            model.advance(at - 1 - done);
            run.unread_ticks(at - 1 - done);
            for (int t = at; t <= at + 1; ++t)
                ASSERT_TRUE(same_marks(run.tick(), model.tick())) << "tick " << t;
            done = at + 1;
            EXPECT_EQ(model.speed_y(), speeds_y[change]) << "change " << change + 1;
            EXPECT_EQ(model.speed_x(), 8);
            EXPECT_EQ(model.step_y(), 3);
        }
    }
}

TEST(Fadeplot, ClearsOnTheRhythmOfTheTableSize)
{
    struct Case {
        int table_size;
        std::vector<int> clear_ticks;  // every clear up to the last one listed
    };
    const Case cases[] = {
        {500, {250, 500, 750, 1000}},
        {251, {125, 250, 260, 280, 300, 320}},  // odd: the counter settles at 1230 -> 1250 -> 1230
        {250, {125, 250, 375, 500}},
    };
    for (const Case& c : cases) {
        ModeRun run("fadeplot", 64, 48, seed_for_table(c.table_size), Start::staged);
        run.mi().cycles = 10;  // the rhythm does not depend on the points
        run.init();
        std::vector<int> cleared;
        for (int t = 1; t <= c.clear_ticks.back(); ++t)
            if (count(run.tick(), Kind::Clear) > 0)
                cleared.push_back(t);
        EXPECT_EQ(cleared, c.clear_ticks) << "table size " << c.table_size;
    }
}

TEST(Fadeplot, TheFigureFillsTheSquareAtTheCentreStretchedOnLongWindows)
{
    struct Case {
        int width, height;
        int min_x, max_x, min_y, max_y;
    };
    const Case cases[] = {
        {640, 480, 80, 560, 0, 480},
        {152, 112, 20, 132, 0, 112},
        {1600, 480, 80, 1520, 0, 480},   // three times as wide: x stretched by 3, still centred
        {480, 1600, 0, 480, 80, 1520},
        {3840, 2160, 840, 3000, 0, 2160},
        {2, 2, 0, 2, 0, 2},
        {1, 1, -1, 1, -1, 1},            // radius 1 at least, factor 1 at least
        {1, 3, -1, 1, 0, 2},
    };
    const int seed = seed_for_table(500);  // 500 entries: the wave reaches both 0 and 2*radius
    for (const Case& c : cases) {
        ModeRun run("fadeplot", c.width, c.height, seed, Start::staged);
        run.init();
        int min_x = 1 << 30, max_x = -(1 << 30), min_y = 1 << 30, max_y = -(1 << 30);
        for (int t = 0; t < 70; ++t) {  // the phases cover the table in 63 ticks on x, 50 on y
            const std::vector<Mark> drawn = points(run.tick());
            for (size_t i = 1500; i < drawn.size(); ++i) {  // the new points, after the erased ones
                min_x = std::min(min_x, drawn[i][0]);
                max_x = std::max(max_x, drawn[i][0]);
                min_y = std::min(min_y, drawn[i][1]);
                max_y = std::max(max_y, drawn[i][1]);
            }
        }
        EXPECT_EQ(min_x, c.min_x) << c.width << "x" << c.height;
        EXPECT_EQ(max_x, c.max_x) << c.width << "x" << c.height;
        EXPECT_EQ(min_y, c.min_y) << c.width << "x" << c.height;
        EXPECT_EQ(max_y, c.max_y) << c.width << "x" << c.height;
    }
}

TEST(Fadeplot, BatchcountAndCyclesGiveTheCurvesOfATick)
{
    struct Case {
        int batchcount, cycles;
        size_t erased, drawn;  // points per tick from the second tick on
    };
    const Case cases[] = {
        {10, 1500, 1500, 1500},
        {7, 1500, 1500, 1498},   // 7 curves of 214: the last two entries are erased but never refilled
        {0, 1500, 1500, 1500},   // one curve
        {-1, 1500, 1500, 1500},  // one curve
        {2000, 1500, 1500, 0},   // more curves than points: no curve has a point
        {1, 0, 1, 1},            // no cycles: a buffer of one point
        {10, -5, 1, 0},
    };
    for (const Case& c : cases) {
        ModeRun run("fadeplot", 320, 200, 17, Start::staged);
        run.mi().batchcount = c.batchcount;
        run.mi().cycles = c.cycles;
        run.init();
        run.tick();
        const std::vector<Mark> drawn = points(run.tick());
        const auto black = std::count_if(drawn.begin(), drawn.end(),
                                         [](const Mark& m) { return m.colour == table_colour(kBlack); });
        EXPECT_EQ(drawn.size(), c.erased + c.drawn) << "batchcount " << c.batchcount << " cycles " << c.cycles;
        EXPECT_EQ(static_cast<size_t>(black), c.erased) << "batchcount " << c.batchcount << " cycles " << c.cycles;
    }
}

TEST(Fadeplot, ARandomCurveCountSpendsItsDrawFirst)
{
    // batchcount -5: 1 + a random 0..4 curves, drawn before the colour and the table.
    for (int seed : {3, 4, 5, 6, 7, 8}) {
        replay_start("fadeplot", seed, Start::staged);
        const int curves = 1 + next_random() % 5;
        const int colour = next_random() % 64;
        ModeRun run("fadeplot", 320, 200, seed, Start::staged);
        run.mi().batchcount = -5;
        run.init();
        const std::vector<Mark> drawn = points(run.tick());
        ASSERT_EQ(drawn.size(), 1500u + curves * (1500 / curves)) << "seed " << seed;
        EXPECT_EQ(drawn.back().colour, table_colour(colour)) << "seed " << seed;
    }
}

TEST(Fadeplot, ALaterInitWithMoreCyclesGetsABufferThatHoldsThem)
{
    ModeRun run("fadeplot", 320, 200, 5, Start::staged);
    run.mi().cycles = 100;
    run.init();
    run.ticks(2);
    run.mi().cycles = 3000;
    EXPECT_TRUE(same_marks(run.change(), {clear(320, 200)}));
    const std::vector<Mark> first = points(run.tick());
    ASSERT_EQ(first.size(), 6000u);
    // The new buffer starts empty: its erase is all at the corner.
    EXPECT_TRUE(std::all_of(first.begin(), first.begin() + 3000,
                            [](const Mark& m) { return m[0] == 0 && m[1] == 0; }));
    const std::vector<Mark> second = points(run.tick());
    ASSERT_EQ(second.size(), 6000u);
    for (size_t i = 0; i < 3000; ++i)
        ASSERT_EQ(second[i].at, first[3000 + i].at) << "the erase of point " << i;
}

} // namespace

// Coral: whole reefs replayed from the seed (density and seed count from the
// catalogue values, the seeds, the walk, the batches of stuck walkers, the
// colour steps, the colour counter's wrap and the restart), tiny windows,
// small grids the first seeds fill, a full-screen walker count and a failed
// allocation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "modes/mode.h"
#include "modes/modes.h"
#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

namespace {

using namespace marks;

constexpr int kColourCycle = 64 * 512;

// A reef worked out from the generator by the mode's rules, independently of
// the mode: a grid of flags instead of bit words, walkers in a list.
class CoralModel {
public:
    // The generator stands where init begins.
    CoralModel(int window_width, int window_height, int size, int batchcount)
        : w_(std::max(window_width, 2)), h_(std::max(window_height, 2)), size_(size), batchcount_(batchcount)
    {
    }

    // What init draws.
    std::vector<Mark> init()
    {
        std::vector<Mark> out;
        sticky_.assign(static_cast<size_t>(w_) * h_, false);
        int density = size_ < -1 ? 1 + next_random() % std::min(-size_, 99) : size_ <= 0 ? 1 : std::min(size_, 99);
        walkers_.assign(static_cast<size_t>(int64_t{w_} * density * h_ / 100), Walker{});
        int seeds = batchcount_ < -1 ? 1 + next_random() % -batchcount_ : batchcount_ <= 0 ? 1 : batchcount_;
        out.push_back(clear(window_width(), window_height()));
        counter_ = next_random() % kColourCycle;
        colour_value_ = -1;
        wrapped_in_reef_ = false;
        colour_ = counter_ / 512;
        for (int i = 0; i < seeds; ++i) {
            if (std::find(sticky_.begin(), sticky_.end(), false) == sticky_.end())
                break;  // every cell sticky: no free cell for a further seed
            int x, y;
            do {
                x = next_random() % w_;
                y = next_random() % h_;
            } while (sticky_[y * w_ + x]);
            mark(x, y);
            out.push_back(point(x, y, colour_));
        }
        for (Walker& walker : walkers_) {
            walker.x = 1 + next_random() % (w_ - 2);
            walker.y = 1 + next_random() % (h_ - 2);
        }
        return out;
    }

    // What one tick draws; restarted() tells whether it ended in a new reef.
    std::vector<Mark> tick()
    {
        std::vector<Mark> out, batch;
        restarted_ = false;
        auto flush = [&] {
            if (!batch.empty() && wrapped_in_reef_ && colour_value_ > 0 && colour_value_ % 512 == 0)
                plotted_ring_start_after_wrap_ = true;
            for (const Mark& m : batch)
                out.push_back(point(m[0], m[1], colour_));
            largest_batch_ = std::max(largest_batch_, batch.size());
            batch.clear();
        };
        for (size_t j = 0; j < walkers_.size(); ++j) {
            Walker& walker = walkers_[j];
            if (sticky_[walker.y * w_ + walker.x]) {
                batch.push_back(point(walker.x, walker.y, 0));
                mark(walker.x, walker.y);
                walker = walkers_.back();
                walkers_.pop_back();
                if (walkers_.empty() || batch.size() >= 200)
                    flush();
                colour_ = counter_ / 512;
                colour_value_ = counter_;
                if (++counter_ == kColourCycle) {
                    counter_ = 0;
                    wrapped_ = wrapped_in_reef_ = true;
                }
                if (walkers_.empty()) {
                    const std::vector<Mark> again = init();
                    out.insert(out.end(), again.begin(), again.end());
                    restarted_ = true;
                    return out;
                }
                continue;
            }
            switch (direction()) {
            case 0: walker.x -= walker.x == 1 ? 0 : 1; break;
            case 1: walker.x += walker.x == w_ - 2 ? 0 : 1; break;
            case 2: walker.y -= walker.y == 1 ? 0 : 1; break;
            default: walker.y += walker.y == h_ - 2 ? 0 : 1; break;
            }
        }
        flush();
        return out;
    }

    bool restarted() const { return restarted_; }
    size_t walker_count() const { return walkers_.size(); }
    size_t largest_batch() const { return largest_batch_; }
    // The colour counter ran past its last value, 64 x 512 - 1, to 0.
    bool wrapped() const { return wrapped_; }
    // After that, a batch was plotted in the colour a ring starts with: the
    // one a counter one step late would get wrong.
    bool plotted_ring_start_after_wrap() const { return plotted_ring_start_after_wrap_; }

private:
    struct Walker {
        int x = 0, y = 0;
    };

    int window_width() const { return w_; }
    int window_height() const { return h_; }

    void mark(int x, int y)
    {
        for (int cy = y - 1; cy <= y + 1; ++cy)
            for (int cx = x - 1; cx <= x + 1; ++cx)
                if (cx >= 0 && cx < w_ && cy >= 0 && cy < h_)
                    sticky_[cy * w_ + cx] = true;
    }

    int direction()
    {
        if (left_ == 0) {
            left_ = 15;
            bits_ = next_random();
        } else {
            --left_;
        }
        const int d = bits_ & 3;
        bits_ >>= 2;
        return d;
    }

    int w_, h_, size_, batchcount_;
    std::vector<bool> sticky_;
    std::vector<Walker> walkers_;
    int counter_ = 0, colour_ = 0;
    int left_ = 0, bits_ = 0;  // the direction source: directions left, spare bits
    bool restarted_ = false;
    bool wrapped_ = false, wrapped_in_reef_ = false;
    int colour_value_ = -1;  // the counter value the colour in hand was taken from; -1: init's
    bool plotted_ring_start_after_wrap_ = false;
    size_t largest_batch_ = 0;
};

TEST(Coral, WholeReefsReplayFromTheSeed)
{
    // Each case grows a reef to its last walker and the start of the next;
    // size and batchcount are the catalogue's unless the case says otherwise.
    struct Case {
        const char* what;
        int width, height, seed, size, batchcount;
        bool full_batch;  // some tick plots a full batch of 200
        bool wraps;       // the colour counter runs past its last value, back to the first slot
        bool ring_start;  // after the wrap a batch is plotted in the first colour of a ring
    } cases[] = {
        {"catalogue values", 24, 18, 1766361600, 35, -3, false, false, false},
        {"a row of two grid words, seeds near the word edge", 40, 12, 77, 35, -3, false, false, false},
        {"size over 99 gives density 99, batches of 200", 70, 50, 5150, 150, -3, true, true, false},
        {"size -200: a random density", 30, 20, 903, -200, -3, false, false, false},
        {"size 0 and batchcount 0: density 1, one seed", 24, 20, 31, 0, 0, false, false, false},
        {"a fixed seed count of 3", 20, 20, 4, 35, 3, false, false, false},
        {"a 3x3 window: the first seed may cover the grid", 3, 3, 12, 35, 9, false, false, false},
        {"a 3x7 window", 3, 7, 5, 99, -3, false, false, false},
        // Init's colour counter a few stuck walkers short of 64 x 512: the
        // walker that takes the last value is followed by slot 0 (not by a
        // slot past the ramp) and by rings 512 walkers wide; in the first
        // three a batch is plotted in the colour the next ring starts with.
        {"a colour counter 25 short of its wrap", 64, 40, 7463, 35, -3, false, true, true},
        {"a colour counter 148 short of its wrap", 64, 40, 10274, 35, -3, false, true, true},
        {"a colour counter 260 short of its wrap", 64, 40, 1104, 35, -3, false, true, true},
        {"a colour counter 43 short of its wrap, no second ring", 24, 18, 686, 35, -3, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        replay_start("coral", c.seed, Start::staged);
        CoralModel model(c.width, c.height, c.size, c.batchcount);
        std::vector<std::vector<Mark>> expected{model.init()};
        while (!model.restarted() && expected.size() < 20000)
            expected.push_back(model.tick());
        ASSERT_TRUE(model.restarted()) << "the reef never completed";
        EXPECT_EQ(model.largest_batch() == 200, c.full_batch);
        EXPECT_EQ(model.wrapped(), c.wraps);
        EXPECT_EQ(model.plotted_ring_start_after_wrap(), c.ring_start);

        ModeRun run("coral", c.width, c.height, c.seed, Start::staged);
        run.mi().size = c.size;
        run.mi().batchcount = c.batchcount;
        ASSERT_TRUE(same_marks(run.init(), expected[0])) << "init";
        for (size_t t = 1; t < expected.size(); ++t)
            ASSERT_TRUE(same_marks(run.tick(), expected[t])) << "tick " << t << " of " << expected.size() - 1;
        // The new reef's first tick as well.
        ASSERT_TRUE(same_marks(run.tick(), model.tick())) << "the first tick of the second reef";
    }
}

TEST(Coral, LastBatchIsPlottedBeforeTheNewReefClears)
{
    ModeRun run("coral", 16, 12, 2024);
    for (int t = 0; t < 20000; ++t) {
        const std::vector<Mark>& drawn = run.tick();
        const auto cleared = std::find_if(drawn.begin(), drawn.end(), [](const Mark& m) { return m.is(Kind::Clear); });
        if (cleared == drawn.end())
            continue;
        ASSERT_NE(cleared, drawn.begin()) << "the last stuck walker is drawn before the clear";
        EXPECT_TRUE(std::prev(cleared)->is(Kind::Point));
        return;
    }
    FAIL() << "no new reef started";
}

TEST(Coral, WindowsWithoutAWalkerBandShowNothing)
{
    const int sizes[][2] = {{1, 1}, {2, 2}, {1, 40}, {40, 2}, {2, 3}};
    for (const auto& s : sizes) {
        ModeRun run("coral", s[0], s[1], 7);
        EXPECT_TRUE(run.drawn().empty()) << s[0] << "x" << s[1];
        for (int t = 0; t < 50; ++t)
            ASSERT_TRUE(run.tick().empty()) << s[0] << "x" << s[1] << " tick " << t;
    }
}

TEST(Coral, SmallGridsStopPlantingWhenNoCellIsFree)
{
    // Every cell of a 3x3 grid lies next to its centre: a seed there leaves no
    // free cell, and asking for many seeds must end with the seeds on distinct,
    // non-adjacent cells.
    const int sizes[][2] = {{3, 3}, {4, 3}, {3, 5}, {5, 5}};
    for (const auto& s : sizes) {
        for (int seed = 1; seed <= 30; ++seed) {
            ModeRun run("coral", s[0], s[1], seed, Start::staged);
            run.mi().batchcount = 50;
            const std::vector<Mark> seeds = points(run.init());
            ASSERT_FALSE(seeds.empty());
            for (size_t i = 0; i < seeds.size(); ++i)
                for (size_t k = 0; k < i; ++k)
                    EXPECT_TRUE(std::abs(seeds[i][0] - seeds[k][0]) > 1 || std::abs(seeds[i][1] - seeds[k][1]) > 1)
                        << s[0] << "x" << s[1] << " seed " << seed << ": seeds " << seeds[k] << " and " << seeds[i];
            run.tick();
        }
    }
}

TEST(Coral, FullScreenWalkerCount)
{
    // 3840 x 99 x 2160 is 821145600 before the division: the count is the
    // product divided last. With a fixed size and seed count init draws the
    // colour, the one seed's x and y (a fresh grid has every cell free) and
    // two numbers per walker, so the generator's next number tells the count.
    struct Case {
        int width, height, size;
        int64_t walkers;
    } cases[] = {
        {3840, 2160, 35, 2903040},
        {3840, 2160, 99, 8211456},
        {1920, 1080, 150, 2052864},
        {3, 3, 35, 3},
        {10, 10, 1, 1},
        {9, 11, 1, 0},
    };
    for (const Case& c : cases) {
        replay_start("coral", 11, Start::staged);
        for (int64_t i = 0; i < 3 + 2 * c.walkers; ++i)
            next_random();
        const int32_t after_init = next_random();

        ModeRun run("coral", c.width, c.height, 11, Start::staged);
        run.mi().size = c.size;
        run.mi().batchcount = 1;
        run.init();
        EXPECT_EQ(next_random(), after_init) << c.width << "x" << c.height << " size " << c.size;
    }
}

TEST(Coral, AReefWithoutWalkersKeepsItsSeeds)
{
    // 9 x 1 x 11 / 100 is 0: nothing walks, nothing sticks, and no new reef starts.
    ModeRun run("coral", 9, 11, 3, Start::staged);
    run.mi().size = 1;
    run.mi().batchcount = 2;
    EXPECT_EQ(points(run.init()).size(), 2u);
    for (int t = 0; t < 20; ++t)
        ASSERT_TRUE(run.tick().empty()) << "tick " << t;
}

TEST(Coral, ATooLargeReefLeavesDrawIdleUntilAnInitSucceeds)
{
    ModeRun run("coral", 32, 24, 5, Start::staged);
    run.mi().width = 1 << 20;  // 32768 words a row, a million rows: more than 31 bits of bytes
    run.mi().height = 1 << 20;
    EXPECT_TRUE(run.init().empty());
    EXPECT_TRUE(run.tick().empty());
    run.mi().width = 32;
    run.mi().height = 24;
    EXPECT_EQ(run.init().front(), clear(32, 24));
    size_t stuck = 0;
    for (int t = 0; t < 200; ++t)
        stuck += points(run.tick()).size();
    EXPECT_GT(stuck, 0u);
}

} // namespace

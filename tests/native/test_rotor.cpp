// Rotor: every mark of a start and its first frames replayed from the seed,
// the frames around the shared angle's turns far into a run, the refresh
// redraw, the trail length and the chain length read from whole runs, and
// the window centre on tiny and huge windows.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "modes/mode.h"
#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

namespace {

using namespace marks;

constexpr int kBlack = 65;

// A predicted line by colour index; turned into a mark once the run has built its colour table.
struct Stroke {
    int x1, y1, x2, y2, index;
};

std::vector<Mark> as_marks(const std::vector<Stroke>& strokes)
{
    std::vector<Mark> out;
    for (const Stroke& s : strokes)
        out.push_back(line(s.x1, s.y1, s.x2, s.y2, s.index));
    return out;
}

// The rotor of one start worked out from the generator by the mode's rules,
// independently of the mode. The tip positions are kept as a history: the
// segment erased in frame n is the one between the tips of frames n - L and
// n - L + 1 (the origin where the trail has not been written yet).
class RotorReplay {
public:
    // The generator stands where init begins.
    RotorReplay(int width, int height, int arms, int cycles)
        : centre_x_(width / 2), centre_y_(height / 2), trail_(cycles > 1 ? cycles : 2), arms_(static_cast<size_t>(arms))
    {
        for (Arm& a : arms_) {
            a.radius = Leg{100, 100, 1, 1};
            a.ratio = Leg{10, 10, 1, 1};
        }
        slot_ = next_random() % 64;
        angle_ = static_cast<float>((next_random() % 10000) * 0.3333333333333333);
    }

    bool forward() const { return forward_; }
    float shared_angle() const { return angle_; }

    // Asks for the trail to be redrawn from the next frame on.
    void refresh()
    {
        replaying_ = true;
        replay_pos_ = 1;
    }

    std::vector<Stroke> frame()
    {
        int x = centre_x_, y = centre_y_;
        for (Arm& a : arms_) {
            a.radius.next_if_done(40000, 200);
            a.ratio.next_if_done(2000, 10);
            const float ratio = a.ratio.now();
            const float radius = a.radius.now();
            const float angle = static_cast<float>(static_cast<double>(ratio) * angle_);
            x += static_cast<int>(radius * std::cos(static_cast<double>(angle)));
            y += static_cast<int>(radius * std::sin(static_cast<double>(angle)));
            a.radius.done += 1;
            a.ratio.done += 1;
        }

        std::vector<Stroke> out;
        const int n = static_cast<int>(tips_.size());
        if (n > 0) {
            const Tip from = tip(n - trail_), to = tip(n - trail_ + 1), last = tips_.back();
            out.push_back({from.x, from.y, to.x, to.y, kBlack});
            out.push_back({last.x, last.y, x, y, slot_});
            colour_ = slot_;
            slot_ = (slot_ + 1) % 64;
        }
        tips_.push_back({x, y});

        if (forward_) {
            angle_ = static_cast<float>(angle_ + 0.01);
            if (angle_ >= 10000) {
                angle_ = 10000;
                forward_ = false;
            }
        } else {
            angle_ = static_cast<float>(angle_ - 0.1);
            if (angle_ <= 0) {
                angle_ = 0;
                forward_ = true;
            }
        }

        // The redraw walks back from the newest tip: segment p joins tips n + 1 - p and n - p.
        for (int k = 0; replaying_ && k < 3; ++k) {
            const Tip a = tip(n + 1 - replay_pos_), b = tip(n - replay_pos_);
            out.push_back({a.x, a.y, b.x, b.y, colour_});
            if (++replay_pos_ == trail_)
                replaying_ = false;
        }
        return out;
    }

private:
    struct Tip {
        int x, y;
    };
    // A quantity drifting linearly from `from` to `to` over `frames` frames, `done` of them passed.
    struct Leg {
        float from, to, frames, done;
        // A finished leg gives way to one towards a target of count hundredths below -offset..
        void next_if_done(int count, double offset)
        {
            if (frames > done)
                return;
            from = to;
            to = static_cast<float>((next_random() % count) * 0.01 - offset);
            done = 0;
            frames = static_cast<float>(10000 + next_random() % 100000);
        }
        float now() const { return static_cast<float>(from + (static_cast<double>(to) - from) / frames * done); }
    };
    struct Arm {
        Leg radius, ratio;
    };

    // The tip of frame i; the trail's zeroed slots before the first tips.
    Tip tip(int i) const { return i < 0 ? Tip{0, 0} : tips_[static_cast<size_t>(i)]; }

    int centre_x_, centre_y_;
    int trail_;
    std::vector<Arm> arms_;
    int slot_ = 0;    // ramp slot of the next segment
    int colour_ = 0;  // ramp slot of the last segment drawn: the redraw's colour
    float angle_ = 0;
    bool forward_ = true;
    std::vector<Tip> tips_;
    bool replaying_ = false;
    int replay_pos_ = 0;
};

// The lines of a frame that draws: the erase in black first, then the new segment.
struct FrameLines {
    Mark erased, added;
};

std::vector<FrameLines> frame_lines(ModeRun& run, int ticks)
{
    std::vector<FrameLines> out;
    for (int t = 0; t < ticks; ++t) {
        const std::vector<Mark> drawn = lines(run.tick());
        if (drawn.size() != 2) {
            ADD_FAILURE() << "tick " << t << " drew " << drawn.size() << " lines";
            continue;
        }
        EXPECT_EQ(drawn[0].colour, table_colour(kBlack)) << "tick " << t << ": the erase draws in black";
        out.push_back({drawn[0], drawn[1]});
    }
    return out;
}

TEST(Rotor, EveryMarkOfTheFirstFramesFollowsFromTheSeed)
{
    // Init draws the colour, then the shared angle; every arm starts a length
    // leg and a ratio leg at the first frame (target, then leg length, each),
    // which draws nothing. 90 frames wrap the trail and the ramp.
    struct Case {
        int width, height, seed;
    } cases[] = {{640, 480, 1766361600}, {152, 112, 424242}, {1920, 1080, 7}};
    const int frames = 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " seed " + std::to_string(c.seed));
        replay_start("rotor", c.seed);
        RotorReplay replay(c.width, c.height, 4, 20);
        std::vector<std::vector<Stroke>> expected;
        for (int f = 0; f < frames; ++f)
            expected.push_back(replay.frame());

        ModeRun run("rotor", c.width, c.height, c.seed);
        EXPECT_TRUE(same_marks(run.drawn(), {clear(c.width, c.height)})) << "init";
        std::vector<std::vector<Mark>> drawn;
        for (int f = 0; f < frames; ++f) {
            drawn.push_back(run.tick());
            ASSERT_TRUE(same_marks(drawn.back(), as_marks(expected[static_cast<size_t>(f)]))) << "frame " << f;
        }
        EXPECT_TRUE(drawn[0].empty());
        ASSERT_EQ(drawn[1].size(), 2u);
        EXPECT_EQ(drawn[1][0], line(0, 0, 0, 0, kBlack)) << "the second frame erases between two slots not yet written";
    }
}

TEST(Rotor, TheSharedAngleFallsBackTenTimesFasterThanItClimbs)
{
    // Seed 1305 starts the shared angle at 3333, the highest start: it climbs
    // by 0.01 a frame to 10000, which takes some 700,000 frames, falls back to
    // 0 by 0.1 a frame, in 100,000, and climbs again. The frames around both
    // turns are replayed; those between run unread.
    constexpr int kSeed = 1305, kBefore = 3, kAfter = 6;
    struct Window {
        long first;  // frame number of frames[0], counted from 1
        std::vector<std::vector<Stroke>> frames;
    };
    replay_start("rotor", kSeed, Start::staged);
    RotorReplay model(160, 120, 4, 20);
    std::vector<Window> windows;
    std::vector<std::vector<Stroke>> recent;  // the last kBefore frames
    std::vector<long> turns;                  // the frames after which the direction changed
    for (long frame = 1; windows.size() < 2 || windows.back().frames.size() < kBefore + kAfter; ++frame) {
        const bool forward = model.forward();
        std::vector<Stroke> strokes = model.frame();
        if (!windows.empty() && windows.back().frames.size() < kBefore + kAfter)
            windows.back().frames.push_back(strokes);
        recent.push_back(std::move(strokes));
        if (recent.size() > kBefore)
            recent.erase(recent.begin());
        if (model.forward() != forward) {
            turns.push_back(frame);
            EXPECT_EQ(model.shared_angle(), forward ? 10000.0f : 0.0f) << "turn " << turns.size();
            windows.push_back({frame - kBefore + 1, recent});
        }
        ASSERT_LT(frame, 2000000) << "the shared angle stopped turning";
    }
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_GT(turns[0], 666700) << "0.01 a frame from 3333 to 10000";
    EXPECT_NEAR(static_cast<double>(turns[1] - turns[0]), 100000.0, 1000.0) << "0.1 a frame from 10000 to 0";

    ModeRun run("rotor", 160, 120, kSeed, Start::staged);
    run.init();
    long done = 0;
    for (const Window& w : windows) {
        run.unread_ticks(static_cast<int>(w.first - 1 - done));
        for (size_t k = 0; k < w.frames.size(); ++k)
            ASSERT_TRUE(same_marks(run.tick(), as_marks(w.frames[k]))) << "frame " << w.first + static_cast<long>(k);
        done = w.first - 1 + static_cast<long>(w.frames.size());
    }
}

TEST(Rotor, RefreshRedrawsTheTrailThreeSegmentsAFrame)
{
    // The redraw goes back from the newest segment in the colour of the frame's
    // new segment, until trail length - 1 segments are drawn again.
    struct Case {
        int cycles;
        int refresh_after;  // frames run before the refresh
    } cases[] = {{20, 40}, {20, 5}, {2, 10}, {4, 9}, {7, 30}};
    const int seed = 99;
    for (const Case& c : cases) {
        SCOPED_TRACE("cycles " + std::to_string(c.cycles) + ", refresh after " + std::to_string(c.refresh_after));
        replay_start("rotor", seed, Start::staged);
        RotorReplay replay(640, 480, 4, c.cycles);
        std::vector<std::vector<Stroke>> expected;
        for (int f = 0; f < c.refresh_after + 12; ++f) {
            if (f == c.refresh_after)
                replay.refresh();
            expected.push_back(replay.frame());
        }

        ModeRun run("rotor", 640, 480, seed, Start::staged);
        run.mi().cycles = c.cycles;
        run.init();
        size_t redrawn = 0;
        for (int f = 0; f < c.refresh_after + 12; ++f) {
            if (f == c.refresh_after) {
                EXPECT_TRUE(run.refresh().empty()) << "the refresh itself draws nothing";
            }
            const std::vector<Mark> drawn = run.tick();
            ASSERT_TRUE(same_marks(drawn, as_marks(expected[static_cast<size_t>(f)]))) << "frame " << f;
            if (f >= c.refresh_after) {
                const size_t extra = drawn.size() - 2;
                EXPECT_LE(extra, 3u) << "frame " << f;
                redrawn += extra;
            }
        }
        EXPECT_EQ(redrawn, static_cast<size_t>(c.cycles - 1));
    }
}

TEST(Rotor, TheTrailHoldsCyclesMinusOneSegments)
{
    // The segment erased in a frame is the one drawn trail length - 1 frames
    // before; cycles of 1 or less keep two tips, so each frame erases the
    // segment of the frame before. A re-init with other counts (change runs
    // init) takes the new trail length and chain length.
    struct Case {
        int cycles;
        int trail;
    } cases[] = {{20, 20}, {3, 3}, {2, 2}, {1, 2}, {0, 2}, {-7, 2}, {150, 150}};
    for (const Case& c : cases) {
        for (bool reinit : {false, true}) {
            SCOPED_TRACE("cycles " + std::to_string(c.cycles) + (reinit ? " after a re-init" : ""));
            ModeRun run("rotor", 800, 600, 31337, Start::staged);
            if (reinit) {
                // Start short and with fewer arms, then grow both past the first arrays.
                run.mi().cycles = 2;
                run.mi().batchcount = 1;
                run.init();
                run.ticks(5);
                run.mi().batchcount = 9;
            }
            run.mi().cycles = c.cycles;
            EXPECT_TRUE(same_marks(reinit ? run.change() : run.init(), {clear(800, 600)}));
            EXPECT_TRUE(lines(run.tick()).empty()) << "the first frame after init draws nothing";
            const std::vector<FrameLines> frames = frame_lines(run, 2 * c.trail + 40);
            const size_t behind = static_cast<size_t>(c.trail - 1);
            for (size_t t = 0; t < frames.size(); ++t) {
                if (t > 0) {
                    EXPECT_EQ(frames[t].added[0], frames[t - 1].added[2]) << "frame " << t << " starts at the last tip";
                }
                if (t >= behind) {
                    EXPECT_EQ(frames[t].erased.at, frames[t - behind].added.at) << "frame " << t;
                }
            }
        }
    }
}

TEST(Rotor, BatchcountSetsTheNumberOfArms)
{
    // Each arm starts two legs at the first frame, two draws each, so the
    // generator's position after it tells the chain's length. A negative
    // batchcount asks for 1..-batchcount arms, drawn first.
    struct Case {
        int batchcount;
        int random_arms_below;  // 0: the count is the batchcount itself
    } cases[] = {{4, 0}, {1, 0}, {0, 0}, {9, 0}, {-3, 3}, {-1, 1}, {-12, 12}};
    const int seed = 5150;
    for (const Case& c : cases) {
        SCOPED_TRACE("batchcount " + std::to_string(c.batchcount));
        replay_start("rotor", seed, Start::staged);
        const int arms = c.random_arms_below ? 1 + next_random() % c.random_arms_below : c.batchcount;
        const int draws = 2 + 4 * arms;  // colour and shared angle, then the legs
        for (int i = 0; i < draws; ++i)
            next_random();
        const int expected_next = next_random();

        ModeRun run("rotor", 640, 480, seed, Start::staged);
        run.mi().batchcount = c.batchcount;
        run.init();
        run.tick();
        EXPECT_EQ(next_random(), expected_next);
    }
}

TEST(Rotor, WithoutArmsTheTipStaysAtTheCentre)
{
    ModeRun run("rotor", 301, 201, 77, Start::staged);
    run.mi().batchcount = 0;
    run.init();
    run.tick();
    const std::vector<FrameLines> frames = frame_lines(run, 25);
    ASSERT_EQ(frames.size(), 25u);
    for (const FrameLines& f : frames)
        EXPECT_EQ(f.added.at, (std::vector<int>{150, 100, 150, 100}));
}

TEST(Rotor, TheChainIsAnchoredAtTheWindowCentre)
{
    // At the first frame every arm has length 100 and ratio 10, so the tip is
    // the centre plus four times one arm's offset at ten times the shared angle;
    // the first segment starts there.
    struct Case {
        int width, height;
    } cases[] = {{1, 1}, {2, 2}, {3, 1}, {1, 480}, {152, 112}, {3840, 2160}};
    const int seed = 1234567;
    replay_start("rotor", seed, Start::staged);
    next_random();  // the colour
    const float shared_angle = static_cast<float>((next_random() % 10000) * 0.3333333333333333);
    const double angle = static_cast<float>(10.0 * shared_angle);
    const int dx = 4 * static_cast<int>(100 * std::cos(angle)), dy = 4 * static_cast<int>(100 * std::sin(angle));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ModeRun run("rotor", c.width, c.height, seed, Start::staged);
        EXPECT_TRUE(same_marks(run.init(), {clear(c.width, c.height)}));
        EXPECT_TRUE(run.tick().empty());
        const std::vector<FrameLines> frames = frame_lines(run, 30);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames[0].added[0], c.width / 2 + dx);
        EXPECT_EQ(frames[0].added[1], c.height / 2 + dy);
    }
}


} // namespace

// Helix: every line of a picture, its colours and the next picture after
// `cycles` ticks, replayed from the seed by a model of the mode's rules;
// the refresh redraw and the two-colour screen.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"
#include "xdraw/utils.h"

namespace {

using namespace marks;

// Euclid's loop that stops as soon as b is not positive, as the rules give it.
int loop_gcd(int a, int b)
{
    while (b > 0) {
        const int t = b;
        b = a % b;
        a = t;
    }
    return std::abs(a);
}

TEST(Helix, ModelGcdIsTheRoutineTheFactorRuleNames)
{
    struct Case {
        int a, b, expected;
    };
    const Case cases[] = {{360, 0, 360}, {360, 7, 1}, {360, 90, 90}, {-2, 3, 3}, {2, -3, 2}, {-3, -2, 3}, {1, 1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(loop_gcd(c.a, c.b), c.expected) << c.a << ", " << c.b;
}

// One picture as the rules make it, drawing from the generator in their order.
struct Picture {
    int centre_x, centre_y, radius1, radius2, angle_step, factor[4];
    bool coprime_set_rejected;  // the factor loop drew again after a set whose true divisor was 1
};

int degree(int angle)
{
    const int r = angle % 360;
    return r < 0 ? r + 360 : r;
}

double table_sin(int d) { return std::sin(d * 0.005555555555555556 * 3.141592653589793); }
double table_cos(int d) { return std::cos(d * 0.005555555555555556 * 3.141592653589793); }

class HelixModel {
public:
    HelixModel(int width, int height, bool colour) : width_(width), height_(height), colour_(colour) {}

    // The marks of init: the clear, then the 722 lines of a new picture.
    std::vector<Mark> init()
    {
        std::vector<Mark> out{clear(width_, height_)};
        if (colour_)
            slot_ = next_random() % 64;
        Picture& p = picture_;
        p.centre_x = width_ / 2;
        p.centre_y = height_ / 2;
        const int m = std::min(p.centre_x, p.centre_y);
        double q = 1.0 + 3.0 * (next_random() / 2147483648.0);
        if ((next_random() & 1) == 0)
            q = -q;
        if (next_random() & 1) {
            p.radius2 = m;
            p.radius1 = static_cast<int>(m / q);
        } else {
            p.radius1 = m;
            p.radius2 = static_cast<int>(m / q);
        }
        do
            p.angle_step = next_random() % 360;
        while (loop_gcd(360, p.angle_step) != 1);
        for (int& f : p.factor)
            f = 2;
        p.coprime_set_rejected = false;
        while (loop_gcd(loop_gcd(loop_gcd(p.factor[0], p.factor[1]), p.factor[2]), p.factor[3]) != 1) {
            const int divisor = std::gcd(std::gcd(p.factor[0], p.factor[1]), std::gcd(p.factor[2], p.factor[3]));
            p.coprime_set_rejected |= divisor == 1;
            for (int& f : p.factor) {
                const int magnitude = next_random() % 7 == 0 ? 3 : 1 + (next_random() & 1);
                f = (next_random() & 1) ? magnitude : -magnitude;
            }
        }
        next_colour();  // the colour step before the picture, which no line shows
        append_lines(out);
        return out;
    }

    // The same picture again, its colours going on from where they stand.
    std::vector<Mark> redraw()
    {
        std::vector<Mark> out;
        append_lines(out);
        return out;
    }

    const Picture& picture() const { return picture_; }

private:
    int next_colour()
    {
        if (!colour_)
            return 64;
        const int index = slot_;
        slot_ = (slot_ + 1) % 64;
        return index;
    }

    void append_lines(std::vector<Mark>& out)
    {
        const Picture& p = picture_;
        int px = p.centre_x, py = p.centre_y + p.radius1;
        for (int k = 0; k < 361; ++k) {
            const int turn = k * p.angle_step;
            const int ax = p.centre_x + static_cast<int>(p.radius1 * table_sin(degree(turn * p.factor[0])));
            const int ay = p.centre_y + static_cast<int>(p.radius2 * table_cos(degree(turn * p.factor[1])));
            out.push_back(line(ax, ay, px, py, next_colour()));
            const int bx = p.centre_x + static_cast<int>(p.radius2 * table_sin(degree(turn * p.factor[2])));
            const int by = p.centre_y + static_cast<int>(p.radius1 * table_cos(degree(turn * p.factor[3])));
            out.push_back(line(ax, ay, bx, by, next_colour()));
            px = bx;
            py = by;
        }
    }

    int width_, height_;
    bool colour_;
    int slot_ = 0;
    Picture picture_{};
};

TEST(Helix, PicturesReplayFromTheSeedAndLastCyclesPlusOneTicks)
{
    struct Case {
        int width, height, seed;
    };
    // Tiny windows have radii of 0 and 1 and a centre on the edge; the large
    // one shows no coordinate outgrowing its type.
    const Case cases[] = {{640, 480, 1766361600}, {640, 480, 7},  {152, 112, 31337}, {1920, 1080, 5},
                          {3840, 2160, 99},       {1, 1, 12345}, {2, 2, 54321},     {3, 1, 4242}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " seed " << c.seed);
        std::vector<std::vector<Mark>> drawn;
        {
            ModeRun run("helix", c.width, c.height, c.seed, Start::staged);
            drawn.push_back(run.init());
            for (int t = 1; t <= 101; ++t)
                drawn.push_back(run.tick());
        }
        replay_start("helix", c.seed, Start::staged);
        HelixModel model(c.width, c.height, true);
        EXPECT_TRUE(same_marks(drawn[0], model.init()));
        for (int t = 1; t <= 100; ++t)
            EXPECT_TRUE(drawn[t].empty()) << "tick " << t << " drew " << drawn[t].size() << " marks";
        EXPECT_TRUE(same_marks(drawn[101], model.init())) << "the picture after 100 ticks";
    }
}

// The first picture of a staged start at this seed, by the model.
Picture first_picture(int width, int height, int seed)
{
    replay_start("helix", seed, Start::staged);
    HelixModel model(width, height, true);
    model.init();
    return model.picture();
}

TEST(Helix, PicturesOnTheRulesOddCornersReplay)
{
    // The first seeds whose picture shows each corner of the rules: a factor
    // set that is coprime but that the loop's divisor rejects (a true common
    // divisor here would stop a draw early), and each radius negative in turn.
    // The mode must draw each exactly as the model.
    struct Corner {
        const char* what;
        bool (*holds)(const Picture&);
    };
    const Corner corners[] = {
        {"a coprime factor set drawn again", [](const Picture& p) { return p.coprime_set_rejected; }},
        {"negative radius1", [](const Picture& p) { return p.radius1 < 0; }},
        {"negative radius2", [](const Picture& p) { return p.radius2 < 0; }},
    };
    for (const Corner& corner : corners) {
        SCOPED_TRACE(corner.what);
        int seed = 1;
        while (seed < 10000 && !corner.holds(first_picture(500, 400, seed)))
            ++seed;
        ASSERT_LT(seed, 10000);
        const Picture p = first_picture(500, 400, seed);
        EXPECT_TRUE(p.radius1 == 200 || p.radius2 == 200) << "one radius is min(centre_x, centre_y)";

        std::vector<Mark> drawn;
        {
            ModeRun run("helix", 500, 400, seed, Start::staged);
            drawn = run.init();
        }
        replay_start("helix", seed, Start::staged);
        HelixModel model(500, 400, true);
        EXPECT_TRUE(same_marks(drawn, model.init())) << "seed " << seed;
    }
}

TEST(Helix, RefreshDrawsThePictureAgainOnTheNextTickInTheNextColours)
{
    const int seed = 8080;
    std::vector<Mark> refreshed, ticked, later;
    {
        ModeRun run("helix", 400, 300, seed, Start::staged);
        run.init();
        run.ticks(10);
        refreshed = run.refresh();
        ticked = run.tick();
        later = run.tick();
    }
    replay_start("helix", seed, Start::staged);
    HelixModel model(400, 300, true);
    model.init();
    EXPECT_TRUE(refreshed.empty()) << "refresh only asks for the redraw";
    EXPECT_TRUE(same_marks(ticked, model.redraw()));
    EXPECT_TRUE(later.empty()) << "the redraw happens once";
}

TEST(Helix, NewPictureDropsAPendingRefresh)
{
    const int seed = 9091;
    std::vector<Mark> renewed;
    {
        ModeRun run("helix", 400, 300, seed, Start::staged);
        run.init();
        run.ticks(100);
        run.refresh();
        renewed = run.tick();
    }
    replay_start("helix", seed, Start::staged);
    HelixModel model(400, 300, true);
    model.init();
    EXPECT_TRUE(same_marks(renewed, model.init())) << "the new picture alone, not the old one again on top";
}

TEST(Helix, TwoColourScreenDrawsWhiteWithoutTheColourDraw)
{
    const int seed = 777;
    std::vector<Mark> drawn;
    {
        ModeRun run("helix", 320, 200, seed, Start::staged);
        run.mi().screen_info->npixels = 2;
        drawn = run.init();
    }
    replay_start("helix", seed, Start::staged);
    HelixModel model(320, 200, false);
    EXPECT_TRUE(same_marks(drawn, model.init()));
}

TEST(Helix, SaverStartDrawsAPictureAtOnce)
{
    ModeRun run("helix", 640, 480, 1766361600);
    const std::vector<Mark>& start = run.drawn();
    ASSERT_FALSE(start.empty());
    EXPECT_EQ(start[0], clear(640, 480));
    EXPECT_EQ(lines(start).size(), 722u);
    EXPECT_EQ(colour_changes(start).size(), 722u) << "every line in the next ramp colour";
}

} // namespace

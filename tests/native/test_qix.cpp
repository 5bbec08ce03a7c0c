// Qix: the trail length, the speeds, the bounce rule and the hue sequence,
// read from the drawing calls of whole runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modes/mode.h"
#include "tests/native/call_log.h"
#include "tests/native/mode_stage.h"

namespace {

struct Segment {
    int x1, y1, x2, y2;
    bool operator==(const Segment& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
};

// What one frame drew: the erased line, the new line and the new line's colour.
struct Frame {
    Segment erased, drawn;
    COLORREF colour;
};

std::vector<Frame> run_qix(int width, int height, int ticks, int seed = 4242)
{
    LoggedRun run(find_mode("qix"), seed, width, height);
    std::vector<Frame> frames;
    for (int t = 0; t < ticks; ++t) {
        std::vector<Segment> lines;
        std::vector<COLORREF> pens;
        int x = 0, y = 0;
        for (const std::string& line : run.tick()) {
            const LoggedCall call = read_call(line);
            if (call.name == "MoveToEx") {
                x = call.arg(0);
                y = call.arg(1);
            } else if (call.name == "LineTo") {
                lines.push_back({x, y, call.arg(0), call.arg(1)});
            } else if (call.name == "CreatePen") {
                pens.push_back(static_cast<COLORREF>(call.arg(2)));
            }
        }
        EXPECT_EQ(lines.size(), 2u);
        EXPECT_EQ(pens.size(), 2u);
        if (lines.size() == 2 && pens.size() == 2) {
            EXPECT_EQ(pens[0], RGB(0, 0, 0)) << "the erase draws in black";
            frames.push_back({lines[0], lines[1], pens[1]});
        }
    }
    return frames;
}

TEST(Qix, TrailLengthAndSpeedsDependOnTheWidth)
{
    struct Case {
        int width;
        size_t trail;  // lines kept visible
        int min_speed, max_speed;
    } cases[] = {{99, 15, 1, 4}, {100, 64, 5, 20}, {640, 64, 5, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const std::vector<Frame> frames = run_qix(c.width, 300, 400);
        ASSERT_EQ(frames.size(), 400u);
        for (size_t t = 0; t < frames.size(); ++t) {
            if (t < c.trail)
                EXPECT_EQ(frames[t].erased, (Segment{0, 0, 0, 0})) << "tick " << t;
            else
                EXPECT_EQ(frames[t].erased, frames[t - c.trail].drawn) << "tick " << t;
        }
        for (size_t t = 1; t < frames.size(); ++t) {
            for (int d : {frames[t].drawn.x1 - frames[t - 1].drawn.x1, frames[t].drawn.y1 - frames[t - 1].drawn.y1,
                          frames[t].drawn.x2 - frames[t - 1].drawn.x2, frames[t].drawn.y2 - frames[t - 1].drawn.y2}) {
                EXPECT_GE(std::abs(d), c.min_speed) << "tick " << t;
                EXPECT_LE(std::abs(d), c.max_speed) << "tick " << t;
            }
        }
    }
}

TEST(Qix, BouncesOnlyBeyondTheEdges)
{
    // A window two pixels high puts the y coordinates on and beyond its edges all the time.
    const int height = 2;
    const std::vector<Frame> frames = run_qix(99, height, 3000, 77);
    int on_edge = 0, beyond = 0;
    for (size_t t = 1; t + 1 < frames.size(); ++t) {
        for (int end = 0; end < 2; ++end) {
            const int before = end ? frames[t - 1].drawn.y2 : frames[t - 1].drawn.y1;
            const int now = end ? frames[t].drawn.y2 : frames[t].drawn.y1;
            const int next = end ? frames[t + 1].drawn.y2 : frames[t + 1].drawn.y1;
            if (now == height || now == 0) {
                ++on_edge;
                EXPECT_EQ(next - now, now - before) << "tick " << t << ": on the edge keeps its velocity";
            } else if (now > height) {
                ++beyond;
                EXPECT_LT(next, now) << "tick " << t;
            } else if (now < 0) {
                ++beyond;
                EXPECT_GT(next, now) << "tick " << t;
            }
        }
    }
    EXPECT_GT(on_edge, 10);
    EXPECT_GT(beyond, 100);
}

TEST(Qix, EachFrameTakesTheNextHue)
{
    const std::vector<Frame> frames = run_qix(640, 480, 130);
    int first = -1;
    for (int slot = 0; slot < 64; ++slot)
        if (table_colour(slot) == frames[0].colour)
            first = slot;
    ASSERT_GE(first, 0);
    for (size_t t = 0; t < frames.size(); ++t) {
        const int slot = static_cast<int>((first + t) % 64);
        EXPECT_EQ(frames[t].colour, table_colour(slot)) << "tick " << t;
    }
}

TEST(Qix, TinyWindowsDrawWithoutFault)
{
    for (int side : {1, 2, 3})
        EXPECT_EQ(run_qix(side, side, 200).size(), 200u) << side;
}

} // namespace

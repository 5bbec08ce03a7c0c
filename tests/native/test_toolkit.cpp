// The test toolkit's log reader: marks carry the pen and brush really
// selected, however the drawing layer came by them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"

namespace {

using namespace marks;

TEST(LogReader, MarksCarryTheSelectedPenAndBrush)
{
    build_colour_table(64, 1.0);
    const COLORREF red = table_colour(0), white = table_colour(64);
    LogReader reader;
    // Objects are numbered from 1 in order of creation; a selection of an
    // object created long before (a kept pen) reads as well as a new one.
    const std::vector<Mark> drawn = reader.read({
        "CreatePen 0 0 " + std::to_string(white), "SelectObject 1", "MoveToEx 1 2", "LineTo 3 4", "LineTo 5 6",
        "CreatePen 0 0 " + std::to_string(red), "CreateSolidBrush " + std::to_string(red), "SelectObject 2",
        "SelectObject 3", "Polygon 3 0 0 4 0 0 4", "SetPixelV 7 8 1193046", "SelectObject 1", "Arc 0 0 9 9 9 4 9 4",
        "FillRect 0 0 20 10", "ExtCreatePen 66048 3 " + std::to_string(red), "SelectObject 4", "MoveToEx 0 0",
        "LineTo 1 1"});
    const std::vector<Mark> expected = {
        line(1, 2, 3, 4, 64),
        line(3, 4, 5, 6, 64),
        Mark{Kind::Polygon, {0, 0, 4, 0, 0, 4}, thin_pen(0), red},
        Mark{Kind::Point, {7, 8}, Pen{}, 0x123456},
        arc({0, 0, 9, 9, 9, 4, 9, 4}, thin_pen(64)),
        clear(20, 10),
        line(0, 0, 1, 1, Pen{66048, 3, red}),
    };
    EXPECT_TRUE(same_marks(drawn, expected));
    EXPECT_FALSE(same_marks(drawn, {}));
    EXPECT_EQ(colour_changes(drawn), (std::vector<COLORREF>{white, red, 0x123456, white, red}));
}

TEST(LogReader, ReportsTheFirstDifference)
{
    build_colour_table(64, 1.0);
    const auto result = same_marks({line(0, 0, 1, 1, 3), point(2, 2, 4)}, {line(0, 0, 1, 1, 3), point(2, 2, 5)});
    ASSERT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("mark 1"), std::string::npos) << result.message();
}

TEST(LogReader, ArcNumbersAreWhatTheLayerGivesGdi)
{
    // Odd and even boxes, whole circles and parts, a flat box.
    struct Case {
        int x, y, width, height, angle1, angle2;
    } cases[] = {{10, 20, 200, 200, 0, 23040}, {3, 4, 17, 17, 0, 23040}, {0, 0, 9, 5, 5760, 11520},
                 {-5, 7, 40, 1, 1000, -3000}, {100, 50, 2, 2, 0, 23040}};
    std::vector<std::string> log;
    xdraw::set_call_log(&log);
    {
        SurfaceCanvas canvas(64, 64);
        for (const Case& c : cases) {
            XDrawArc(nullptr, canvas.window(), canvas.dc(), c.x, c.y, static_cast<unsigned>(c.width),
                     static_cast<unsigned>(c.height), c.angle1, c.angle2);
            XFillArc(nullptr, canvas.window(), canvas.dc(), c.x, c.y, static_cast<unsigned>(c.width),
                     static_cast<unsigned>(c.height), c.angle1, c.angle2);
        }
    }
    xdraw::set_call_log(nullptr);
    LogReader reader;
    const std::vector<Mark> drawn = reader.read(log);
    ASSERT_EQ(drawn.size(), 2 * std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::vector<int> expected = arc_numbers(c.x, c.y, c.width, c.height, c.angle1, c.angle2);
        EXPECT_EQ(drawn[2 * i].at, expected) << i;
        EXPECT_EQ(drawn[2 * i + 1].at, expected) << i;
    }
    EXPECT_EQ(circle_numbers(3, 4, 17), arc_numbers(3, 4, 17, 17, 0, 23040));
}

TEST(ModeRun, BothStartsDrawTheSameAsTheSaverWhenNothingIsChanged)
{
    // A staged start seeded with the state the pick leaves is the saver start
    // (a draw gives the generator's new state less one).
    seed_random(99);
    const int after_pick = next_random() + 1;
    std::vector<std::vector<Mark>> saver, staged;
    {
        ModeRun run("qix", 200, 100, 99);
        saver.push_back(run.drawn());
        for (int t = 0; t < 5; ++t)
            saver.push_back(run.tick());
    }
    {
        ModeRun run("qix", 200, 100, after_pick, Start::staged);
        staged.push_back(run.init());
        for (int t = 0; t < 5; ++t)
            staged.push_back(run.tick());
    }
    ASSERT_EQ(saver.size(), staged.size());
    for (size_t i = 0; i < saver.size(); ++i)
        EXPECT_TRUE(same_marks(staged[i], saver[i])) << "hook " << i;
    EXPECT_EQ(saver[0], (std::vector<Mark>{clear(200, 100)}));
    EXPECT_EQ(lines(saver[1]).size(), 2u);
}

TEST(ModeRun, LeavesNoObjectBehind)
{
    const int before = softgdi::live_objects();
    {
        ModeRun run("blot", 64, 64, 3);
        run.ticks(3);
    }
    EXPECT_EQ(softgdi::live_objects(), before);
}

} // namespace

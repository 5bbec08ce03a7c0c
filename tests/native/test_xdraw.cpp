// The drawing layer: generator values, the hue ramp, geometry of the drawing
// operations, and the lifetime of the pens and brushes it creates.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "softgdi/softgdi.h"
#include "xdraw/Xapi.h"
#include "xdraw/color.h"
#include "xdraw/utils.h"

namespace {

TEST(Generator, FirstValuesFromStateOne)
{
    seed_random(1);
    EXPECT_EQ(next_random(), 48270);
    EXPECT_EQ(next_random(), 182605793);
    EXPECT_EQ(next_random(), 1291394885);
}

TEST(Generator, StaysInRangeAcrossSchrageWrap)
{
    // States near the top of the range exercise the negative intermediate.
    for (int32_t seed : {2147483646, 2147483645, 44488, 44487, 12345}) {
        seed_random(seed);
        for (int i = 0; i < 10000; ++i) {
            const int32_t r = next_random();
            ASSERT_GE(r, 0) << "seed " << seed;
            ASSERT_LE(r, 2147483645) << "seed " << seed;
        }
    }
}

TEST(Generator, RandomBelowOfAnEmptyRangeSpendsTheDrawAndGivesZero)
{
    seed_random(1);
    EXPECT_EQ(random_below(0), 0);
    EXPECT_EQ(next_random(), 182605793);
}

struct RampRow {
    int entry;
    std::array<int, 3> at[4];  // saturations 0.4, 0.6, 0.8, 1.0
};

TEST(ColourTable, RampEntriesAtTheCatalogueSaturations)
{
    const float saturations[4] = {0.4f, 0.6f, 0.8f, 1.0f};
    const RampRow rows[] = {
        {0, {{255, 152, 152}, {255, 101, 101}, {255, 50, 50}, {255, 0, 0}}},
        {8, {{255, 229, 152}, {255, 216, 101}, {255, 203, 50}, {255, 191, 0}}},
        {16, {{203, 255, 152}, {178, 255, 101}, {152, 255, 50}, {127, 255, 0}}},
        {24, {{152, 255, 178}, {101, 255, 140}, {50, 255, 101}, {0, 255, 63}}},
        {32, {{152, 255, 255}, {101, 255, 255}, {50, 255, 255}, {0, 255, 255}}},
        {40, {{152, 178, 255}, {101, 140, 255}, {50, 101, 255}, {0, 63, 255}}},
        {48, {{203, 152, 255}, {178, 101, 255}, {152, 50, 255}, {127, 0, 255}}},
        {56, {{255, 152, 229}, {255, 101, 216}, {255, 50, 203}, {255, 0, 191}}},
        {63, {{255, 152, 162}, {255, 101, 116}, {255, 50, 70}, {255, 0, 23}}},
    };
    for (int s = 0; s < 4; ++s) {
        build_colour_table(64, saturations[s]);
        ASSERT_EQ(colour_table.ramp_count, 64);
        for (const RampRow& row : rows) {
            const std::array<int, 3> got = {colour_table.red_table[row.entry], colour_table.green_table[row.entry],
                                            colour_table.blue_table[row.entry]};
            EXPECT_EQ(got, row.at[s]) << "entry " << row.entry << " saturation " << saturations[s];
        }
    }
}

TEST(ColourTable, WhiteAndBlackFollowTheRampWhateverItsLength)
{
    for (int count : {1, 7, 64}) {
        build_colour_table(count, 1.0);
        EXPECT_EQ(colour_table.ramp_count, count);
        for (const uint8_t* table : {colour_table.red_table, colour_table.green_table, colour_table.blue_table}) {
            EXPECT_EQ(table[count], 255) << count;
            EXPECT_EQ(table[count + 1], 0) << count;
        }
    }
    build_colour_table(64, 1.0);
}

TEST(ColourTable, HsvSectorsAndOutOfRangeSector)
{
    uint8_t r = 1, g = 2, b = 3;
    hsv_to_rgb(0.5, 1.0, 1.0, &r, &g, &b);  // cyan
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0, 255, 255}));
    hsv_to_rgb(2.25, 0.0, 0.5, &r, &g, &b);  // hue wraps; grey at value 0.5
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{127, 127, 127}));
}

// A canvas with the drawing surface attached as at window creation, and a call log.
class Surface : public ::testing::Test {
protected:
    void SetUp() override
    {
        build_colour_table(64, 1.0);
        xdraw::set_call_log(&log);
        attach_drawing_surface(canvas.window(), RECT{0, 0, 40, 30}, canvas.dc());
        log.clear();
    }
    void TearDown() override
    {
        release_drawing_surface();
        // What a window's end does for the pen and brush still selected.
        DeleteObject(SelectObject(canvas.dc(), GetStockObject(BLACK_PEN)));
        DeleteObject(SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH)));
        xdraw::set_call_log(nullptr);
        drawing_surface = DrawingSurface{};
    }
    GC gc() { return canvas.dc(); }

    softgdi::Canvas canvas{40, 30};
    std::vector<std::string> log;
};

TEST_F(Surface, ObjectsStayBoundedAcrossManyForegroundAndLineChanges)
{
    const int before = softgdi::live_objects();
    for (int i = 0; i < 5000; ++i) {
        XSetForeground(nullptr, gc(), static_cast<unsigned long>(i % 66));
        XSetLineAttributes(nullptr, gc(), static_cast<unsigned>(i % 7), i % 3, i % 4, i % 3);
    }
    // The current pen and brush, and the displaced ones not yet deleted.
    EXPECT_LE(softgdi::live_objects(), before + 4);
    release_drawing_surface();
    EXPECT_LE(softgdi::live_objects(), before + 2);
}

TEST_F(Surface, LineAttributesMapToGeometricPenStyles)
{
    struct Case {
        int line, cap, join;
        DWORD style;
    } cases[] = {
        {LineSolid, CapNotLast, JoinMiter, PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER},
        {LineOnOffDash, CapButt, JoinRound, PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_ROUND},
        {LineDoubleDash, CapRound, JoinBevel, PS_GEOMETRIC | PS_DOT | PS_ENDCAP_ROUND | PS_JOIN_BEVEL},
        {7, CapProjecting, 9, PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE | PS_JOIN_ROUND},
        {LineSolid, 9, JoinMiter, PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_MITER},
    };
    for (const Case& c : cases) {
        log.clear();
        XSetLineAttributes(nullptr, gc(), 5, c.line, c.cap, c.join);
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[1], "ExtCreatePen " + std::to_string(c.style) + " 5 0") << c.line << c.cap << c.join;
    }
}

TEST_F(Surface, ForegroundDropsTheLineAttributes)
{
    XSetLineAttributes(nullptr, gc(), 5, LineSolid, CapRound, JoinRound);
    log.clear();
    XSetForeground(nullptr, gc(), 32);
    EXPECT_EQ(log[2], "CreatePen 0 0 " + std::to_string(RGB(0, 255, 255)));
    XDrawLine(nullptr, nullptr, gc(), 2, 10, 20, 10);
    EXPECT_EQ(canvas.pixel(10, 10), RGB(0, 255, 255));
    EXPECT_EQ(canvas.pixel(10, 11), RGB(0, 0, 0));
    EXPECT_EQ(canvas.pixel(10, 9), RGB(0, 0, 0));
}

TEST_F(Surface, OnePixelLineLeavesItsLastPixel)
{
    XDrawLine(nullptr, nullptr, gc(), 3, 4, 9, 4);  // white pen from creation
    EXPECT_EQ(canvas.pixel(3, 4), RGB(255, 255, 255));
    EXPECT_EQ(canvas.pixel(8, 4), RGB(255, 255, 255));
    EXPECT_EQ(canvas.pixel(9, 4), RGB(0, 0, 0));
}

TEST_F(Surface, PointBeforeAnyForegroundIsBlackWhileALineIsWhite)
{
    XDrawPoint(nullptr, nullptr, gc(), 1, 1);
    EXPECT_EQ(log.back(), "SetPixelV 1 1 0");
}

TEST_F(Surface, PointCoordinateModes)
{
    const XPoint points[] = {{5, 5}, {1, 2}, {-3, 0}};
    XDrawPoints(nullptr, nullptr, gc(), points, 3, CoordModePrevious);
    EXPECT_EQ(log, (std::vector<std::string>{"SetPixelV 5 5 0", "SetPixelV 6 7 0", "SetPixelV 3 7 0"}));
    log.clear();
    XDrawPoints(nullptr, nullptr, gc(), points, 3, CoordModeOrigin);
    EXPECT_EQ(log, (std::vector<std::string>{"SetPixelV 5 5 0", "SetPixelV 1 2 0", "SetPixelV -3 0 0"}));
    log.clear();
    XDrawPoints(nullptr, nullptr, gc(), points, 3, 2);
    XDrawPoints(nullptr, nullptr, gc(), points, 0, CoordModeOrigin);
    EXPECT_TRUE(log.empty());
}

TEST_F(Surface, PolygonCoordinateModes)
{
    const XPoint points[] = {{5, 5}, {10, 0}, {0, 10}};
    XFillPolygon(nullptr, nullptr, gc(), points, 3, Convex, CoordModePrevious);
    XFillPolygon(nullptr, nullptr, gc(), points, 3, Convex, CoordModeOrigin);
    XFillPolygon(nullptr, nullptr, gc(), points, 3, Convex, 5);
    XFillPolygon(nullptr, nullptr, gc(), points, 0, Convex, CoordModeOrigin);
    EXPECT_EQ(log, (std::vector<std::string>{"Polygon 3 5 5 15 5 15 15", "Polygon 3 5 5 10 0 0 10",
                                             "Polygon 3 0 0 0 0 0 0"}));
}

TEST_F(Surface, FullCircleStartsOnePixelAboveThreeOClock)
{
    // sin(2 pi) is a hair below zero, so the truncated start point lands one row up.
    XDrawArc(nullptr, nullptr, gc(), 10, 10, 20, 16, 0, 23040);
    XFillArc(nullptr, nullptr, gc(), 0, 0, 7, 7, 0, 23040);
    XDrawArc(nullptr, nullptr, gc(), 0, 0, 10, 10, 5760, 11520);  // 90 to 180 degrees
    EXPECT_EQ(log, (std::vector<std::string>{"Arc 10 10 30 26 30 17 30 18", "Pie 0 0 7 7 6 2 6 3",
                                             "Arc 0 0 10 10 4 0 0 5"}));
}

TEST_F(Surface, RectangleSpansWidthAndHeight)
{
    XFillRectangle(nullptr, nullptr, gc(), 3, 4, 10, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"Rectangle 3 4 13 9"}));
}

TEST_F(Surface, ClearUsesTheRectangleStoredAtCreation)
{
    XSetForeground(nullptr, gc(), 0);
    XFillRectangle(nullptr, nullptr, gc(), 0, 0, 40, 30);
    log.clear();
    XClearWindow(nullptr, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"GetStockObject 4", "FillRect 0 0 40 30"}));
}

TEST_F(Surface, WindowAttributes)
{
    XWindowAttributes a;
    a.x = 7;
    a.further[13] = 9;
    EXPECT_EQ(XGetWindowAttributes(nullptr, nullptr, &a), 0);
    EXPECT_EQ(a.width, 40);
    EXPECT_EQ(a.height, 30);
    EXPECT_EQ(a.depth, 8);
    EXPECT_EQ(a.root, canvas.window());
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.further[13], 0);
}

} // namespace

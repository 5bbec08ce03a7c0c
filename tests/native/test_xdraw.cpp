// The drawing layer: generator values, the hue ramp, geometry of the drawing
// operations, and the lifetime of the pens and brushes it creates.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "softgdi/softgdi.h"
#include "tests/native/toolkit/marks.h"
#include "tools/canvas_run.h"
#include "xdraw/Xapi.h"
#include "xdraw/color.h"
#include "xdraw/utils.h"

namespace {

// The state advances as 48271 * s mod 2147483647 and the draw is the new state minus one. From 1
// the state becomes 48271, giving 48270; next 48271 * 48271 = 2330089441 wraps to 182605794,
// giving 182605793.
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
        // The multiplier 48271 goes into 2147483647 44488 times with remainder 3399. Seed 44488
        // therefore splits into quotient 1 and remainder 0, and the intermediate is -3399 until
        // the modulus is added back. Seed 44487 sits just below that edge and needs no correction.
        seed_random(seed);
        for (int i = 0; i < 10000; ++i) {
            // The state runs from 1 to 2147483646, so the value after subtracting one ends at
            // 2147483645. A negative result would mean the wrap correction was missed.
            const int32_t r = next_random();
            ASSERT_GE(r, 0) << "seed " << seed;
            ASSERT_LE(r, 2147483645) << "seed " << seed;
        }
    }
}

TEST(Generator, RandomBelowOfAnEmptyRangeSpendsTheDrawAndGivesZero)
{
    // The first draw from state 1 is consumed although the range is empty, so the next call gives
    // the second value of the sequence. Skipping the draw would shift every later random choice
    // made from the same seed.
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
    // The saturations are floats on purpose: 0.4f lies slightly above 0.4, so 255 * (1 - 0.4f)
    // falls just short of 153 and truncates to 152. Entry 8 has hue 8/64, three quarters of the
    // way through the first sixth, so at full saturation its green is 0.75 * 255 = 191.25, stored
    // as 191.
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
            // Widening the bytes to int makes a failing comparison print numbers and not
            // characters.
            const std::array<int, 3> got = {colour_table.red_table[row.entry], colour_table.green_table[row.entry],
                                            colour_table.blue_table[row.entry]};
            EXPECT_EQ(got, row.at[s]) << "entry " << row.entry << " saturation " << saturations[s];
        }
    }
}

TEST(ColourTable, WhiteAndBlackFollowTheRampWhateverItsLength)
{
    // The table holds count + 2 entries: the ramp, then white at index count and black at count +
    // 1. With 64 ramp entries that puts white at 64 and black at 65, the indices the drawing tests
    // below rely on.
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
    // The starting values differ from every expected result, so a call that left an output
    // unwritten would show.
    uint8_t r = 1, g = 2, b = 3;
    hsv_to_rgb(0.5, 1.0, 1.0, &r, &g, &b);  // cyan
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0, 255, 255}));
    // With saturation 0 the hue has no influence on the colour, and 0.5 * 255 = 127.5 truncates to
    // 127 in all three channels.
    hsv_to_rgb(2.25, 0.0, 0.5, &r, &g, &b);  // hue wraps; grey at value 0.5
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{127, 127, 127}));
}

// A canvas with the drawing surface attached as at window creation, and a call log.
class Surface : public ::testing::Test {
protected:
    // The order matters. The baseline is taken before attaching, so the white pen made there
    // counts as an object of the layer, while whatever the canvas already owns does not. The log
    // is connected first so that the attach calls are recorded, then they are moved aside so that
    // a test sees just its own calls.
    void SetUp() override
    {
        build_colour_table(64, 1.0);
        baseline = softgdi::live_objects();
        xdraw::set_call_log(&log);
        attach_drawing_surface(canvas.window(), RECT{0, 0, 40, 30}, canvas.dc());
        attach_calls = log;
        log.clear();
    }
    // The release comes first, while the canvas and the log still exist and the surface still
    // knows what it holds. The log is disconnected before this fixture's string vector goes away,
    // and the process-wide surface is reset so that no foreground or rectangle carries over. Some
    // tests have already released by now, so a second release has to be harmless.
    void TearDown() override
    {
        release_drawing_surface();
        xdraw::set_call_log(nullptr);
        drawing_surface = DrawingSurface{};
    }
    GC gc() { return canvas.dc(); }
    // GDI objects the layer holds now.
    int objects() const { return softgdi::live_objects() - baseline; }
    // Every call since the log was attached, read as marks.
    std::vector<marks::Mark> marks_so_far() const
    {
        // Log lines name objects by their creation number, so the reader has to see the creation
        // of the white pen to resolve later selections. The result is complete only if the test
        // has not cleared the log since SetUp.
        std::vector<std::string> all = attach_calls;
        all.insert(all.end(), log.begin(), log.end());
        return marks::LogReader().read(all);
    }
    int count_calls(const std::string& name) const
    {
        // Matching the name together with the following space, from the start of the line, keeps
        // "CreatePen" from counting "ExtCreatePen" lines or longer names that begin the same way.
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
            return line.compare(0, name.size() + 1, name + " ") == 0;
        }));
    }

    softgdi::Canvas canvas{40, 30};
    std::vector<std::string> log;
    // The lines logged while attaching, kept apart from the test's own calls and put back in front
    // when marks are read.
    std::vector<std::string> attach_calls;
    int baseline = 0;
};

TEST_F(Surface, ObjectsStayBoundedAcrossManyForegroundAndLineChanges)
{
    // Index 66 and beyond read as black, which the table already holds: 66 colours in all.
    for (int i = 0; i < 5000; ++i) {
        // The remainder runs over 0 to 69, which takes in the 64 ramp colours, white at 64, black
        // at 65 and four indices past the end. Each pass then makes a geometric pen, which the
        // next foreground change must displace and delete, or the count would grow by one per
        // pass.
        XSetForeground(nullptr, gc(), static_cast<unsigned long>(i % 70));
        XFillRectangle(nullptr, nullptr, gc(), 0, 0, 2, 2);
        XSetLineAttributes(nullptr, gc(), static_cast<unsigned>(i % 7), i % 3, i % 4, i % 3);
        ASSERT_LE(objects(), 2 * 66 + 1) << i;  // a pen and a brush per colour, and the geometric pen
    }
    // After 5000 passes each of the 66 colours has been used, so the bound is met exactly: 66
    // pens, 66 brushes and the geometric pen still selected by the last pass, 133 in all. Equality
    // also shows that kept objects are not dropped early.
    EXPECT_EQ(objects(), 2 * 66 + 1);
    release_drawing_surface();
    EXPECT_EQ(objects(), 0);
}

// The objects made and alive for a sequence of foreground indices, each with a
// fill: one pen and one brush per distinct colour, the white pen of creation
// shared with white.
TEST_F(Surface, OnePenAndOneBrushPerColourInUse)
{
    struct Case {
        std::vector<int> indices;
        int colours;
        // Tells whether the sequence uses white, whose pen already exists from attaching. For {64,
        // 0, 64, 0} there are two colours but one CreatePen, two brushes, and four live objects.
        bool white;
    } cases[] = {
        {{5}, 1, false},
        {{5, 5, 5, 5}, 1, false},
        {{5, 9, 5, 9, 5, 9}, 2, false},
        {{64, 0, 64, 0}, 2, true},
        {{65, 66, 1000}, 1, false},  // outside the table reads as black
        {{0, 1, 2, 3, 2, 1, 0}, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.indices));
        // Releasing and attaching again empties the set of kept objects, so one case cannot supply
        // pens or brushes to the next. Clearing the log afterwards leaves the white pen's creation
        // out of the counts, though it still counts as a live object.
        release_drawing_surface();
        attach_drawing_surface(canvas.window(), RECT{0, 0, 40, 30}, canvas.dc());
        log.clear();
        for (int index : c.indices) {
            XSetForeground(nullptr, gc(), static_cast<unsigned long>(index));
            XFillRectangle(nullptr, nullptr, gc(), 0, 0, 2, 2);
        }
        EXPECT_EQ(count_calls("CreatePen"), c.colours - (c.white ? 1 : 0));
        EXPECT_EQ(count_calls("CreateSolidBrush"), c.colours);
        EXPECT_EQ(count_calls("DeleteObject"), 0);
        EXPECT_EQ(objects(), 2 * c.colours + (c.white ? 0 : 1));
    }
}

TEST_F(Surface, BrushIsMadeAndSelectedOnlyForAFill)
{
    // Lines and arcs need just the pen, so the brush for a foreground is put off until something
    // is filled. A brush made eagerly here would raise the object count from 3 to 5.
    XSetForeground(nullptr, gc(), 5);
    XDrawLine(nullptr, nullptr, gc(), 0, 0, 9, 9);
    XDrawArc(nullptr, nullptr, gc(), 0, 0, 9, 9, 0, 23040);
    XSetForeground(nullptr, gc(), 6);
    XDrawLine(nullptr, nullptr, gc(), 0, 0, 9, 9);
    EXPECT_EQ(count_calls("CreateSolidBrush"), 0);
    EXPECT_EQ(objects(), 3);  // white, 5 and 6 pens
    // Each kind of fill selects the foreground's brush first, once.
    for (int fill = 0; fill < 3; ++fill) {
        SCOPED_TRACE(fill);
        // A fresh index per kind of fill means no brush of that colour exists yet. The log is
        // cleared after the foreground change so that selecting the pen is not counted, and the
        // second round of the loop must reuse the selected brush without any call.
        XSetForeground(nullptr, gc(), static_cast<unsigned long>(10 + fill));
        log.clear();
        const XPoint corners[] = {{1, 1}, {8, 1}, {4, 8}};
        for (int twice = 0; twice < 2; ++twice) {
            if (fill == 0)
                XFillRectangle(nullptr, nullptr, gc(), 1, 1, 8, 8);
            else if (fill == 1)
                XFillArc(nullptr, nullptr, gc(), 1, 1, 8, 8, 0, 23040);
            else
                XFillPolygon(nullptr, nullptr, gc(), corners, 3, Convex, CoordModeOrigin);
        }
        EXPECT_EQ(count_calls("CreateSolidBrush"), 1);
        EXPECT_EQ(count_calls("SelectObject"), 1);
        // The point (4, 3) lies inside the square, the disc and the triangle alike.
        EXPECT_EQ(canvas.pixel(4, 3), marks::table_colour(10 + fill));
    }
}

TEST_F(Surface, ForegroundAlreadySelectedMakesNoCall)
{
    XSetForeground(nullptr, gc(), 12);
    log.clear();
    // Setting the same foreground again must not even reselect the pen, since a SelectObject would
    // appear in the log.
    XSetForeground(nullptr, gc(), 12);
    XSetForeground(nullptr, gc(), 12);
    EXPECT_TRUE(log.empty());
    // The same colour at another index shares the objects too.
    XSetForeground(nullptr, gc(), 65);
    log.clear();
    // Index 65 is the table's black and 1000 lies outside it but reads as black too. The layer
    // therefore has to compare colours, not indices, to see that nothing changes.
    XSetForeground(nullptr, gc(), 1000);
    EXPECT_TRUE(log.empty());
}

TEST_F(Surface, GeometricPenIsDeletedOnceDisplaced)
{
    XSetForeground(nullptr, gc(), 3);
    // Two pens at this point, the white one from attaching and the one for entry 3; no brush,
    // because nothing has been filled.
    const int kept = objects();
    for (int i = 0; i < 3; ++i) {
        // Identical attributes still make a new geometric pen. The previous one is deleted once
        // the new one has taken its place, so the count stays at one above the kept pens.
        XSetLineAttributes(nullptr, gc(), 5, LineSolid, CapRound, JoinRound);
        EXPECT_EQ(objects(), kept + 1);
    }
    // The colour is unchanged, but the wide pen is selected, so this call may not be skipped as a
    // repeat. Row 11 staying black below shows that the line is thin again; a pen 5 wide would
    // have covered it.
    XSetForeground(nullptr, gc(), 3);  // the kept pen again; the wide one goes
    EXPECT_EQ(objects(), kept);
    XDrawLine(nullptr, nullptr, gc(), 2, 10, 20, 10);
    EXPECT_EQ(canvas.pixel(10, 10), marks::table_colour(3));
    EXPECT_EQ(canvas.pixel(10, 11), RGB(0, 0, 0));
}

TEST_F(Surface, ReleaseRestoresTheOriginalObjectsAndDeletesEveryMadeOne)
{
    // Leaves a mixture for the release to deal with: kept pens for white, 7 and 8, one of them
    // displaced by a wide pen that is still selected. GDI does not delete a pen while it is
    // selected into a device context, so the originals must be put back before the deletions.
    XSetForeground(nullptr, gc(), 7);
    XSetLineAttributes(nullptr, gc(), 4, LineSolid, CapRound, JoinRound);
    XSetForeground(nullptr, gc(), 8);
    XSetLineAttributes(nullptr, gc(), 4, LineSolid, CapRound, JoinRound);
    release_drawing_surface();
    EXPECT_EQ(objects(), 0);
    // The device context holds what it held before the layer's first selection.
    EXPECT_EQ(SelectObject(canvas.dc(), GetStockObject(BLACK_PEN)), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH)), GetStockObject(WHITE_BRUSH));
    // Attached again, the layer makes fresh objects and draws in them.
    attach_drawing_surface(canvas.window(), RECT{0, 0, 40, 30}, canvas.dc());
    XSetForeground(nullptr, gc(), 8);
    XFillRectangle(nullptr, nullptr, gc(), 0, 0, 4, 4);
    EXPECT_EQ(canvas.pixel(2, 2), marks::table_colour(8));
}

TEST_F(Surface, NewColourTableDeletesTheKeptObjects)
{
    // Eleven colours give eleven pens and eleven brushes, because white's pen is the one made when
    // attaching. Ending on 64 leaves white's pen and brush selected when the table is rebuilt.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 64}) {
        XSetForeground(nullptr, gc(), static_cast<unsigned long>(i));
        XFillRectangle(nullptr, nullptr, gc(), 0, 0, 2, 2);
    }
    EXPECT_EQ(objects(), 2 * 11);
    build_colour_table(64, 0.4f);
    // The selected pen and brush stay until displaced; every other kept object is gone.
    EXPECT_EQ(objects(), 2);
    log.clear();
    // White is white in both tables, yet its objects are made anew, and the old ones go.
    XSetForeground(nullptr, gc(), 64);
    XFillRectangle(nullptr, nullptr, gc(), 0, 0, 2, 2);
    // The two deletions are the old white pen and brush, which could not go while selected. Were
    // they matched by colour to the new table, no call would be made here and stale objects would
    // stay in use.
    EXPECT_EQ(count_calls("CreatePen"), 1);
    EXPECT_EQ(count_calls("CreateSolidBrush"), 1);
    EXPECT_EQ(count_calls("DeleteObject"), 2);
    EXPECT_EQ(objects(), 2);
    XSetForeground(nullptr, gc(), 0);
    XDrawLine(nullptr, nullptr, gc(), 0, 10, 20, 10);
    XFillRectangle(nullptr, nullptr, gc(), 0, 0, 4, 4);
    EXPECT_EQ(canvas.pixel(5, 10), RGB(255, 152, 152));  // entry 0 at saturation 0.4
    EXPECT_EQ(canvas.pixel(2, 2), RGB(255, 152, 152));
    // White's new pen and brush plus those of entry 0.
    EXPECT_EQ(objects(), 4);
}

// A scene of random colours, pens and figures drawn through the layer leaves
// the same pixels as the same figures drawn with a fresh pen and brush made,
// selected and deleted for every foreground change, and the call log read as
// marks gives every figure the colour it was drawn in.
TEST_F(Surface, KeptObjectsDrawTheSamePixelsAsFreshOnes)
{
    softgdi::Canvas fresh(40, 30);
    HDC f = fresh.dc();
    HGDIOBJ fresh_pen = nullptr, fresh_brush = nullptr;
    // Selects the new object before deleting the old one, since a selected object cannot be
    // deleted. The first call finds nothing held, so the canvas's own stock object is left alone.
    auto fresh_select = [&](HGDIOBJ& held, HGDIOBJ made) {
        SelectObject(f, made);
        if (held)
            DeleteObject(held);
        held = made;
    };
    // Matches the white pen that attaching selects, so that lines drawn before the first
    // foreground change agree on both canvases.
    fresh_select(fresh_pen, CreatePen(PS_SOLID, 0, RGB(255, 255, 255)));

    std::vector<COLORREF> expected_colours;
    COLORREF colour = RGB(255, 255, 255);
    COLORREF fill = RGB(255, 255, 255);  // the canvas's own white brush until the first foreground
    seed_random(99);
    for (int step = 0; step < 400; ++step) {
        const int what = random_below(6);
        // All four coordinates are drawn on every step, even when the action ignores them. The
        // declarators are evaluated from left to right, so seed 99 gives the same scene on every
        // run.
        const int a = random_below(40), b = random_below(30), c = random_below(40), d = random_below(30);
        if (what == 0) {
            const int index = random_below(70);
            XSetForeground(nullptr, gc(), static_cast<unsigned long>(index));
            // The foreground change sets both colours and returns to a thin pen, dropping any
            // width set earlier; the next line does the same on the fresh canvas.
            colour = fill = index < 66 ? marks::table_colour(index) : RGB(0, 0, 0);
            fresh_select(fresh_pen, CreatePen(PS_SOLID, 0, colour));
            fresh_select(fresh_brush, CreateSolidBrush(colour));
        } else if (what == 1) {
            // Width 1 to 4, taking the colour of the last foreground. Only the pen changes, so
            // fills keep their brush.
            const unsigned width = static_cast<unsigned>(1 + random_below(4));
            XSetLineAttributes(nullptr, gc(), width, LineSolid, CapRound, JoinRound);
            const LOGBRUSH brush = {BS_SOLID, colour, 0};
            fresh_select(fresh_pen, ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_ROUND, width, &brush,
                                                 0, nullptr));
        } else if (what <= 3) {
            XDrawLine(nullptr, nullptr, gc(), a, b, c, d);
            MoveToEx(f, a, b, nullptr);
            LineTo(f, c, d);
            expected_colours.push_back(colour);
        } else {
            // The layer takes a corner and a size while GDI takes two corners. For a = 30 and c =
            // 12 the left edge is 12 and the width 18, which gives the same right edge of 30. A
            // figure with no extent still adds an expected colour, because the log records the
            // call and not the pixels.
            XFillRectangle(nullptr, nullptr, gc(), std::min(a, c), std::min(b, d),
                           static_cast<unsigned>(std::abs(c - a)), static_cast<unsigned>(std::abs(d - b)));
            Rectangle(f, std::min(a, c), std::min(b, d), std::max(a, c), std::max(b, d));
            expected_colours.push_back(fill);
        }
    }
    EXPECT_TRUE(std::equal(canvas.pixels(), canvas.pixels() + 40 * 30, fresh.pixels()));

    std::vector<COLORREF> read_colours;
    for (const marks::Mark& m : marks_so_far())
        read_colours.push_back(m.colour);
    EXPECT_EQ(read_colours, expected_colours);

    // Putting the stock objects back returns the test's own, which can then be deleted. The brush
    // is created at the first foreground change, so without one there is nothing of the test's to
    // delete.
    DeleteObject(SelectObject(f, GetStockObject(BLACK_PEN)));
    if (fresh_brush)
        DeleteObject(SelectObject(f, GetStockObject(WHITE_BRUSH)));
}

TEST_F(Surface, LineAttributesMapToGeometricPenStyles)
{
    // The last two rows cover values outside the known constants: an unknown line style becomes
    // solid, and an unknown cap or join becomes round. PS_SOLID is 0, so leaving it out of the
    // final row changes nothing.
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
        ASSERT_FALSE(log.empty());
        // The pen is made before it is selected, so its creation is the first line. The style is
        // printed in decimal; the first row is 65536 + 512 + 8192 = 74240.
        EXPECT_EQ(log[0], "ExtCreatePen " + std::to_string(c.style) + " 5 0") << c.line << c.cap << c.join;
    }
}

TEST_F(Surface, ForegroundDropsTheLineAttributes)
{
    // Unlike an X graphics context, where width and foreground are independent, this layer goes
    // back to the thin pen on a foreground change. Callers that want a wide line must set the
    // attributes after the colour.
    XSetLineAttributes(nullptr, gc(), 5, LineSolid, CapRound, JoinRound);
    XSetForeground(nullptr, gc(), 32);
    XDrawLine(nullptr, nullptr, gc(), 2, 10, 20, 10);
    const std::vector<marks::Mark> drawn = marks_so_far();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].pen, marks::thin_pen(32));
    EXPECT_EQ(canvas.pixel(10, 10), RGB(0, 255, 255));
    EXPECT_EQ(canvas.pixel(10, 11), RGB(0, 0, 0));
    EXPECT_EQ(canvas.pixel(10, 9), RGB(0, 0, 0));
}

TEST_F(Surface, OnePixelLineLeavesItsLastPixel)
{
    // LineTo stops short of its end point, so a line from x = 3 to x = 9 covers 3 to 8.
    XDrawLine(nullptr, nullptr, gc(), 3, 4, 9, 4);  // white pen from creation
    EXPECT_EQ(canvas.pixel(3, 4), RGB(255, 255, 255));
    EXPECT_EQ(canvas.pixel(8, 4), RGB(255, 255, 255));
    EXPECT_EQ(canvas.pixel(9, 4), RGB(0, 0, 0));
}

TEST_F(Surface, PointBeforeAnyForegroundIsBlackWhileALineIsWhite)
{
    // A point takes the stored foreground, which starts at 0, whereas a line takes the selected
    // pen, which is white after attaching. The two agree from the first XSetForeground on.
    XDrawPoint(nullptr, nullptr, gc(), 1, 1);
    EXPECT_EQ(log.back(), "SetPixelV 1 1 0");
}

TEST_F(Surface, PointCoordinateModes)
{
    const XPoint points[] = {{5, 5}, {1, 2}, {-3, 0}};
    // Each point is an offset from the one before: (5, 5), then (5 + 1, 5 + 2) = (6, 7), then (6 -
    // 3, 7 + 0) = (3, 7).
    XDrawPoints(nullptr, nullptr, gc(), points, 3, CoordModePrevious);
    EXPECT_EQ(log, (std::vector<std::string>{"SetPixelV 5 5 0", "SetPixelV 6 7 0", "SetPixelV 3 7 0"}));
    log.clear();
    XDrawPoints(nullptr, nullptr, gc(), points, 3, CoordModeOrigin);
    EXPECT_EQ(log, (std::vector<std::string>{"SetPixelV 5 5 0", "SetPixelV 1 2 0", "SetPixelV -3 0 0"}));
    log.clear();
    // An unknown mode and an empty list both draw nothing and make no call.
    XDrawPoints(nullptr, nullptr, gc(), points, 3, 2);
    XDrawPoints(nullptr, nullptr, gc(), points, 0, CoordModeOrigin);
    EXPECT_TRUE(log.empty());
}

TEST_F(Surface, PolygonCoordinateModes)
{
    const XPoint points[] = {{5, 5}, {10, 0}, {0, 10}};
    XFillPolygon(nullptr, nullptr, gc(), points, 3, Convex, CoordModePrevious);
    XFillPolygon(nullptr, nullptr, gc(), points, 3, Convex, CoordModeOrigin);
    // An unknown mode still issues the call, with all corners at the origin, whereas XDrawPoints
    // stays silent in that case. The empty list that follows makes no call, hence three lines for
    // four requests.
    XFillPolygon(nullptr, nullptr, gc(), points, 3, Convex, 5);
    XFillPolygon(nullptr, nullptr, gc(), points, 0, Convex, CoordModeOrigin);
    EXPECT_EQ(log, (std::vector<std::string>{"Polygon 3 5 5 15 5 15 15", "Polygon 3 5 5 10 0 0 10",
                                             "Polygon 3 0 0 0 0 0 0"}));
}

TEST_F(Surface, FullCircleStartsOnePixelAboveThreeOClock)
{
    // sin(2 pi) is a hair below zero, so the truncated start point lands one row up.
    XDrawArc(nullptr, nullptr, gc(), 10, 10, 20, 16, 0, 23040);
    // Angles are in 64ths of a degree, so 23040 is 360 degrees. The half sizes are whole numbers:
    // a 7 by 7 box has its centre at (3, 3) and radius 3, so the end point is (6, 3) and the
    // start, a hair above it, truncates to (6, 2).
    XFillArc(nullptr, nullptr, gc(), 0, 0, 7, 7, 0, 23040);
    // The centre is (5, 5). At 90 degrees the cosine also comes out a hair below zero, so x
    // truncates to 4 and not 5; at 180 degrees the point is (0, 5).
    XDrawArc(nullptr, nullptr, gc(), 0, 0, 10, 10, 5760, 11520);  // 90 to 180 degrees
    EXPECT_EQ(log, (std::vector<std::string>{"Arc 10 10 30 26 30 17 30 18", "Pie 0 0 7 7 6 2 6 3",
                                             "Arc 0 0 10 10 4 0 0 5"}));
}

TEST_F(Surface, RectangleSpansWidthAndHeight)
{
    // The right and bottom edges are 3 + 10 = 13 and 4 + 5 = 9, passed on without adjustment.
    XFillRectangle(nullptr, nullptr, gc(), 3, 4, 10, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"Rectangle 3 4 13 9"}));
}

TEST_F(Surface, ClearUsesTheRectangleStoredAtCreation)
{
    XSetForeground(nullptr, gc(), 0);
    XFillRectangle(nullptr, nullptr, gc(), 0, 0, 40, 30);
    log.clear();
    XClearWindow(nullptr, nullptr);
    // Clearing fills with a stock brush directly, so it makes no object and leaves the selected
    // pen and brush as they were.
    EXPECT_EQ(log, (std::vector<std::string>{"GetStockObject 4", "FillRect 0 0 40 30"}));
}

TEST_F(Surface, WindowAttributes)
{
    XWindowAttributes a;
    // Stale values in the first and a late field show that the call resets the fields it has no
    // answer for, and does not just fill in the size, depth and root.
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

// Two windows' surfaces alive at once, each with its own canvas, objects and
// call log.
class TwoSurfaces : public ::testing::Test {
protected:
    // Everything one window needs, so that the two sides share nothing but the colour table. The
    // canvas sizes differ, which lets a test tell from a rectangle or a width which side answered.
    struct Side {
        Side(int width, int height) : canvas(width, height), rect{0, 0, width, height} {}
        DrawingSurface surface{};
        softgdi::Canvas canvas;
        RECT rect;
        std::vector<std::string> log;
    };
    void SetUp() override
    {
        build_colour_table(64, 1.0);
        baseline = softgdi::live_objects();
        for (Side* side : {&a, &b}) {
            // The guard makes this side's surface current until the end of the loop body. The log
            // is set inside it because the log goes with the active surface; set outside, both
            // sides' calls would not be kept apart.
            ActiveSurface active(&side->surface);
            xdraw::set_call_log(&side->log);
            attach_drawing_surface(side->canvas.window(), side->rect, side->canvas.dc());
        }
    }
    void TearDown() override
    {
        // Each surface has to be active for its own objects to be released and its own log
        // disconnected. A side that a test has already released goes through this again.
        for (Side* side : {&a, &b}) {
            ActiveSurface active(&side->surface);
            release_drawing_surface();
            xdraw::set_call_log(nullptr);
        }
    }
    // Sets the foreground and fills a small square, on one side.
    static void paint(Side& side, unsigned long index, int x)
    {
        ActiveSurface active(&side.surface);
        XSetForeground(nullptr, side.canvas.dc(), index);
        XFillRectangle(nullptr, nullptr, side.canvas.dc(), x, 0, 2, 2);
    }
    // The lines of a first foreground change to `index` and its fill at x,
    // when the side has made `made` objects before.
    static std::vector<std::string> first_paint_lines(int index, int x, int made)
    {
        const std::string colour = std::to_string(marks::table_colour(index));
        // Numbers count the side's created objects from 1, so with one object made before, the pen
        // is 2 and the brush 3. The brush lines come after the pen's because the brush waits for
        // the fill.
        return {"CreatePen 0 0 " + colour,
                "SelectObject " + std::to_string(made + 1),
                "CreateSolidBrush " + colour,
                "SelectObject " + std::to_string(made + 2),
                "Rectangle " + std::to_string(x) + " 0 " + std::to_string(x + 2) + " 2"};
    }
    int objects() const { return softgdi::live_objects() - baseline; }

    Side a{24, 16}, b{30, 12};
    int baseline = 0;
};

TEST_F(TwoSurfaces, ReleasingOneLeavesTheOthersSelectedObjectsIntact)
{
    // The same colour on both sides: each side makes its own pen and brush.
    paint(a, 5, 0);
    // Leaves colour 9 selected on a as well as on b, so a release that deleted by colour or
    // reached the wrong context would hit objects b is still using.
    paint(a, 9, 4);
    paint(b, 9, 0);
    EXPECT_EQ(objects(), (2 * 2 + 1) + (2 * 1 + 1));  // a: 5, 9 and white's pen; b: 9 and white's pen
    {
        ActiveSurface active(&a.surface);
        release_drawing_surface();
    }
    EXPECT_EQ(objects(), 2 * 1 + 1) << "releasing a left objects of its own or deleted b's";
    // b's pen and brush of colour 9 are still selected and draw, with no call to make or select anything.
    b.log.clear();
    {
        ActiveSurface active(&b.surface);
        XDrawLine(nullptr, nullptr, b.canvas.dc(), 0, 10, 20, 10);
        XFillRectangle(nullptr, nullptr, b.canvas.dc(), 10, 2, 3, 3);
    }
    EXPECT_EQ(b.canvas.pixel(5, 10), marks::table_colour(9));
    EXPECT_EQ(b.canvas.pixel(11, 3), marks::table_colour(9));
    // No CreatePen or SelectObject line appears: b's surface still regards its pen and brush as
    // selected, and the pixels show that they still exist.
    EXPECT_EQ(b.log, (std::vector<std::string>{"MoveToEx 0 10", "LineTo 20 10", "Rectangle 10 2 13 5"}));
}

TEST_F(TwoSurfaces, EachLogNumbersItsOwnObjectsAndHoldsOnlyItsCalls)
{
    // The sides alternate, so one shared counter would give b's pen number 4 or higher. With
    // separate counters a has made its white pen and two objects for colour 5 before colour 7,
    // hence 3 below, while b has made just its white pen, hence 1.
    paint(a, 5, 0);
    paint(b, 7, 0);
    paint(a, 7, 4);
    const std::vector<std::string> attach = {"CreatePen 0 0 16777215", "SelectObject 1"};
    std::vector<std::string> expected_a = attach, expected_b = attach;
    for (const std::string& line : first_paint_lines(5, 0, 1))
        expected_a.push_back(line);
    for (const std::string& line : first_paint_lines(7, 4, 3))
        expected_a.push_back(line);
    for (const std::string& line : first_paint_lines(7, 0, 1))
        expected_b.push_back(line);
    EXPECT_EQ(a.log, expected_a);
    EXPECT_EQ(b.log, expected_b);
    EXPECT_EQ(a.canvas.pixel(0, 0), marks::table_colour(5));
    EXPECT_EQ(b.canvas.pixel(0, 0), marks::table_colour(7));
    EXPECT_EQ(b.canvas.pixel(4, 0), RGB(0, 0, 0)) << "a's fill landed on b";
}

TEST_F(TwoSurfaces, ClearAndAttributesAnswerForTheActiveSurface)
{
    for (Side* side : {&a, &b}) {
        ActiveSurface active(&side->surface);
        XSetForeground(nullptr, side->canvas.dc(), 64);
        // Larger than either canvas, so both are white all over before b is cleared.
        XFillRectangle(nullptr, nullptr, side->canvas.dc(), 0, 0, 40, 40);
    }
    b.log.clear();
    a.log.clear();
    XWindowAttributes attributes;
    {
        ActiveSurface active(&b.surface);
        XClearWindow(nullptr, nullptr);
        XGetWindowAttributes(nullptr, nullptr, &attributes);
    }
    EXPECT_EQ(b.log, (std::vector<std::string>{"GetStockObject 4", "FillRect 0 0 30 12"}));
    EXPECT_TRUE(a.log.empty());
    // The last pixel of b, which shows that the clear reached the far corner of b's own rectangle.
    EXPECT_EQ(b.canvas.pixel(29, 11), RGB(0, 0, 0));
    EXPECT_EQ(a.canvas.pixel(0, 0), RGB(255, 255, 255)) << "b's clear reached a";
    EXPECT_EQ(attributes.width, 30);
    EXPECT_EQ(attributes.height, 12);
    EXPECT_EQ(attributes.root, b.canvas.window());
    {
        ActiveSurface active(&a.surface);
        XGetWindowAttributes(nullptr, nullptr, &attributes);
    }
    EXPECT_EQ(attributes.width, 24);
    EXPECT_EQ(attributes.root, a.canvas.window());
    // Outside both scopes the process's own surface is active again.
    EXPECT_EQ(&active_drawing_surface(), &drawing_surface);
}

TEST(ColourTables, TheForegroundComesFromTheActiveTable)
{
    // Starts empty; build_colour_table allocates and fills whichever table is active, so this one
    // must be made active first. use_colour_table returns the table it replaces, and a null
    // pointer selects the process's own.
    ColourTable pale = {0, nullptr, nullptr, nullptr};
    build_colour_table(64, 1.0);
    ColourTable* before = use_colour_table(&pale);
    EXPECT_EQ(before, &colour_table);
    build_colour_table(64, 0.4f);
    EXPECT_EQ(&active_colour_table(), &pale);
    use_colour_table(nullptr);
    EXPECT_EQ(&active_colour_table(), &colour_table);
    // Adding 0 turns the byte into an int, so that a failure prints a number.
    EXPECT_EQ(colour_table.red_table[0] + 0, 255);
    EXPECT_EQ(colour_table.green_table[0] + 0, 0) << "building the pale table touched the process's own";

    SurfaceCanvas surface(8, 8);
    // The index stays 0 while the table alternates, so a foreground remembered by index would miss
    // the change. Returning to the pale table checks the switch in both directions.
    struct Case {
        ColourTable* table;
        COLORREF entry_zero;
    } cases[] = {{&pale, RGB(255, 152, 152)}, {nullptr, RGB(255, 0, 0)}, {&pale, RGB(255, 152, 152)}};
    for (const Case& c : cases) {
        use_colour_table(c.table);
        XSetForeground(nullptr, surface.dc(), 0);
        XDrawPoint(nullptr, nullptr, surface.dc(), 1, 1);
        EXPECT_EQ(surface.canvas().pixel(1, 1), c.entry_zero);
    }
    // The pale table must stop being active before it is freed, or the active pointer would be
    // left on released arrays and then on a local that has gone out of scope.
    use_colour_table(nullptr);
    free_colour_table(pale);
    EXPECT_EQ(pale.ramp_count, 0);
    EXPECT_EQ(pale.red_table, nullptr);
}

TEST(Generator, EachStateWordRunsItsOwnSequence)
{
    int32_t first = 1, second = 1;
    seed_random(7);
    // Returns the state word in use until now, here the process's own, seeded with 7. It has to be
    // put back before the two locals disappear.
    int32_t* before = use_random_state(&first);
    EXPECT_EQ(next_random(), 48270);
    use_random_state(&second);
    EXPECT_EQ(next_random(), 48270);
    use_random_state(&first);
    EXPECT_EQ(next_random(), 182605793);
    use_random_state(before);
    // 7 * 48271 = 337897 is below the modulus, so the first draw after seed 7 is 337896. Any draw
    // leaking from the other sequences would change it.
    EXPECT_EQ(next_random(), 7 * 48271 - 1) << "the process's own state moved meanwhile";
    // The word holds the raw state, one more than the value last returned: 182605794 after two
    // draws, and 48271 for the second word after one.
    EXPECT_EQ(first, 182605794);
    EXPECT_EQ(second, 48271);
}

// On the frame route the layer paints the frame and leaves the device context
// alone, with the same calls in the log and the same pixels as the context
// would have had; its release leaves no object of its own behind.
TEST(FrameRoute, PaintsTheFrameWithTheSameCallsAndPixels)
{
    build_colour_table(64, 1.0);
    // Taken before any canvas exists, so the final comparison covers the canvases as well as the
    // pens and brushes of both runs.
    const int baseline = softgdi::live_objects();
    // One scene for both routes, touching each kind of drawing call. The line attributes follow
    // the last foreground change, because a later one would put the thin pen back.
    auto draw = [](HDC gc) {
        XClearWindow(nullptr, nullptr);
        XSetForeground(nullptr, gc, 5);
        XDrawLine(nullptr, nullptr, gc, 2, 3, 35, 20);
        XDrawPoint(nullptr, nullptr, gc, 7, 25);
        XSetForeground(nullptr, gc, 40);
        XFillRectangle(nullptr, nullptr, gc, 20, 4, 9, 6);
        XFillArc(nullptr, nullptr, gc, 4, 12, 11, 11, 0, kFullCircle);
        XSetLineAttributes(nullptr, gc, 3, LineSolid, CapNotLast, JoinMiter);
        XDrawArc(nullptr, nullptr, gc, 22, 14, 12, 12, 0, kFullCircle);
        const XPoint triangle[] = {{30, 2}, {38, 10}, {26, 9}};
        XFillPolygon(nullptr, nullptr, gc, triangle, 3, Convex, CoordModeOrigin);
    };
    struct Drawn {
        std::vector<std::string> log;
        std::vector<uint32_t> pixels;
    };
    // Copies the pixels out, since the canvas is destroyed at the end of its block.
    auto pixels_of = [](const softgdi::Canvas& c) {
        return std::vector<uint32_t>(c.pixels(), c.pixels() + c.width() * c.height());
    };
    Drawn direct, framed;
    {
        softgdi::Canvas window(40, 30);
        DrawingSurface surface = {};
        // Declared after the surface, the guard is destroyed before it, so the active pointer does
        // not outlast the surface it refers to.
        ActiveSurface active(&surface);
        xdraw::set_call_log(&direct.log);
        attach_drawing_surface(window.window(), RECT{0, 0, 40, 30}, window.dc());
        draw(window.dc());
        release_drawing_surface();
        direct.pixels = pixels_of(window);
    }
    {
        softgdi::Canvas window(40, 30), frame(40, 30);
        DrawingSurface surface = {};
        ActiveSurface active(&surface);
        xdraw::set_call_log(&framed.log);
        // The extra argument sends the painting to the frame; the drawing calls still receive the
        // window's device context, as on the direct route.
        attach_drawing_surface(window.window(), RECT{0, 0, 40, 30}, window.dc(), &frame);
        draw(window.dc());
        release_drawing_surface();
        EXPECT_EQ(surface.frame, nullptr) << "the release forgets the frame";
        framed.pixels = pixels_of(frame);
        // The window canvas starts with all pixels zero, so any nonzero word would come from
        // painting the wrong target.
        EXPECT_TRUE(std::all_of(window.pixels(), window.pixels() + 40 * 30, [](uint32_t w) { return w == 0; }))
            << "the device context was painted";
    }
    EXPECT_EQ(framed.log, direct.log);
    EXPECT_TRUE(framed.pixels == direct.pixels);
    // Two blank canvases would also compare equal, so this makes sure that the scene really left a
    // good number of coloured pixels.
    EXPECT_GT(std::count_if(direct.pixels.begin(), direct.pixels.end(), [](uint32_t w) { return w != 0; }), 100);
    EXPECT_EQ(softgdi::live_objects(), baseline);
}

} // namespace

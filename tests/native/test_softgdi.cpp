// softgdi: the platform's drawing rules as facts about the pixels it sets,
// its clipping, the frame's format and painted boxes, and the lifetime of its
// objects.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "softgdi/softgdi.h"

namespace {

using namespace softgdi;

// Four colours that differ from one another. Black stands for an unset pixel, and pure red and
// pure green let a test tell what the pen drew from what the brush filled.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kPen = RGB(255, 0, 0);
constexpr COLORREF kBrush = RGB(0, 255, 0);

using Pixels = std::set<std::pair<int, int>>;

// Every pixel of the canvas that is not black.
Pixels lit(const softgdi::Canvas& canvas)
{
    // A new canvas is black, so whatever is not black was drawn. A pixel drawn in black cannot be
    // seen here, which is why the tests draw in other colours and read black as untouched.
    Pixels out;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.pixel(x, y) != kBlack)
                out.insert({x, y});
    return out;
}

// Takes exact matches only, so a brush pixel that the pen has drawn over counts for the pen alone.
// Comparing the brush's set therefore also shows where the outline covers the fill.
Pixels of_colour(const softgdi::Canvas& canvas, COLORREF colour)
{
    Pixels out;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.pixel(x, y) == colour)
                out.insert({x, y});
    return out;
}

// The set is ordered by x, then y, so equal sets give equal strings. Tests compare these strings
// rather than the sets so that a failure prints the coordinates.
std::string describe(const Pixels& pixels)
{
    std::string s;
    for (const auto& p : pixels)
        s += "(" + std::to_string(p.first) + "," + std::to_string(p.second) + ")";
    return s;
}

// A canvas with a pen and brush selected; both deleted at the end.
class Drawing {
public:
    // Takes over both handles: the destructor deletes them, so a caller passes a freshly made
    // object or a stock one. Stock objects may be passed because deleting them leaves them usable,
    // as StockObjectsSurviveDeletionAndAreNotCounted checks.
    Drawing(int width, int height, HPEN pen, HBRUSH brush) : canvas(width, height), pen_(pen), brush_(brush)
    {
        SelectObject(canvas.dc(), pen_);
        SelectObject(canvas.dc(), brush_);
    }
    ~Drawing()
    {
        // Stock objects go back in first, so that neither handle is still selected when it is
        // deleted. The canvas is a member and is destroyed after this body, so its dc can still be
        // used here.
        SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
        SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
        DeleteObject(pen_);
        DeleteObject(brush_);
    }
    HDC dc() const { return canvas.dc(); }
    // LineTo starts at the current position, so MoveToEx has to come first. The old position is
    // not wanted, hence the null.
    void line(int x1, int y1, int x2, int y2)
    {
        MoveToEx(dc(), x1, y1, nullptr);
        LineTo(dc(), x2, y2);
    }

    softgdi::Canvas canvas;

private:
    HGDIOBJ pen_, brush_;
};

// Callers OR the cap, join and, if wanted, dash bits into the style. PS_SOLID is zero, so a style
// without a dash bit makes a solid pen. The colour travels in the LOGBRUSH, because ExtCreatePen
// has no colour argument.
HPEN geometric(DWORD style, DWORD width, COLORREF colour)
{
    LOGBRUSH brush = {BS_SOLID, colour, 0};
    return ExtCreatePen(PS_GEOMETRIC | style, width, &brush, 0, nullptr);
}

TEST(SoftGdiLines, OnePixelLinesSetEveryPixelButTheLast)
{
    struct Case {
        int x1, y1, x2, y2;
    } cases[] = {
        {10, 10, 18, 13}, {10, 10, 13, 18}, {10, 10, 7, 18},  {10, 10, 2, 13},  // the four downward octants
        {10, 10, 2, 7},   {10, 10, 7, 2},   {10, 10, 13, 2},  {10, 10, 18, 7},  // and the upward ones
        {10, 10, 18, 10}, {10, 10, 10, 2},  {10, 10, 16, 16}, {10, 10, 4, 4},   // axes and diagonals
    };
    for (const Case& c : cases) {
        Drawing d(21, 21, CreatePen(PS_SOLID, 0, kWhite), static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
        d.line(c.x1, c.y1, c.x2, c.y2);
        const Pixels pixels = lit(d.canvas);
        // A thin line sets one pixel for each step along its longer axis. From (10,10) to (18,13)
        // that is max(8, 3) = 8 pixels, in columns 10 to 17, and the end pixel is left out.
        const size_t steps = static_cast<size_t>(std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)));
        const std::string name = "(" + std::to_string(c.x2) + "," + std::to_string(c.y2) + ")";
        EXPECT_EQ(pixels.size(), steps) << name;
        EXPECT_TRUE(pixels.count({c.x1, c.y1})) << name << ": first pixel";
        EXPECT_FALSE(pixels.count({c.x2, c.y2})) << name << ": last pixel";
    }
}

TEST(SoftGdiLines, HalfwayPositionsTakeTheLowerMinorCoordinateEitherWay)
{
    // On the first line y is 2 + (x - 2) / 4, so 2.25, 2.5 and 2.75 at x 3, 4 and 5, which become
    // 2, 2 and 3. Drawn back, the line takes the same pixels in those columns, and the two sets
    // differ only in which end is left out.
    struct Case {
        int x1, y1, x2, y2;
        Pixels expected;
    } cases[] = {
        {2, 2, 6, 3, {{2, 2}, {3, 2}, {4, 2}, {5, 3}}},    // halfway at x = 4: y 2, not 3
        {6, 3, 2, 2, {{6, 3}, {5, 3}, {4, 2}, {3, 2}}},    // the same line drawn back
        {2, 2, 3, 6, {{2, 2}, {2, 3}, {2, 4}, {3, 5}}},    // steep: x 2 at y = 4
        {3, 6, 2, 2, {{3, 6}, {3, 5}, {2, 4}, {2, 3}}},
        {2, 5, 6, 4, {{2, 5}, {3, 5}, {4, 4}, {5, 4}}},    // rising: y 4 at x = 4
    };
    for (const Case& c : cases) {
        Drawing d(10, 10, CreatePen(PS_SOLID, 0, kWhite), static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
        d.line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(describe(lit(d.canvas)), describe(c.expected)) << c.x1 << "," << c.y1 << " to " << c.x2 << ","
                                                                  << c.y2;
    }
}

// A line clipped by the canvas sets the pixels the unclipped line sets there.
TEST(SoftGdiLines, ClippingKeepsThePixelsOfTheWholeLine)
{
    // All of these lines start and end off the 40 x 30 canvas, so both ends are cut. The last two
    // run down its last column and along its last row, where a limit wrong by one would lose the
    // whole line.
    struct Case {
        int x1, y1, x2, y2;
    } cases[] = {
        {-1000, -37, 1000, 61}, {1000, 3, -1000, 25},  {-5, -900, 30, 900}, {35, 800, 2, -700},
        {-30, 10, 60, 11},      {-3, -3, 45, 36},      {39, -2, 39, 40},    {-900, 29, 900, 29},
    };
    constexpr int kWidth = 40, kHeight = 30, kMargin = 1000;
    for (const Case& c : cases) {
        Drawing small(kWidth, kHeight, CreatePen(PS_SOLID, 0, kWhite), nullptr);
        small.line(c.x1, c.y1, c.x2, c.y2);
        // The reference canvas has a margin of 1000 on every side, which holds each line whole, so
        // nothing is clipped there. Shifting by whole pixels leaves the rounding alone. Clipping
        // that began again from a rounded point on the border would step at other places and show
        // up as a difference.
        Drawing large(kWidth + 2 * kMargin, kHeight + 2 * kMargin, CreatePen(PS_SOLID, 0, kWhite), nullptr);
        large.line(c.x1 + kMargin, c.y1 + kMargin, c.x2 + kMargin, c.y2 + kMargin);
        Pixels inside;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (large.canvas.pixel(x + kMargin, y + kMargin) != kBlack)
                    inside.insert({x, y});
        // Two empty sets would compare equal and prove nothing, so each line has to cross the
        // small canvas.
        EXPECT_FALSE(inside.empty()) << c.x1 << "," << c.y1;
        EXPECT_EQ(describe(lit(small.canvas)), describe(inside)) << c.x1 << "," << c.y1 << " to " << c.x2 << ","
                                                                    << c.y2;
    }
}

// A geometric pen of one pixel (or of width 0) keeps the end pixel of a
// slanted line, not of one along an axis.
TEST(SoftGdiLines, GeometricPensOfOnePixelKeepTheEndOfSlantedLinesOnly)
{
    struct Case {
        DWORD width;
        int x2, y2;
        bool end_pixel;
    } cases[] = {
        {1, 9, 5, true},  {1, 3, 12, true}, {0, 1, 1, true},  {1, 13, 9, true},   // slanted, steep, diagonal
        {1, 12, 2, false}, {1, 2, 12, false}, {0, 0, 2, false}, {1, 2, 0, false},  // along the axes
    };
    for (const Case& c : cases) {
        Drawing d(20, 20, geometric(PS_ENDCAP_FLAT | PS_JOIN_MITER, c.width, kWhite), nullptr);
        d.line(2, 2, c.x2, c.y2);
        // Steps along the longer axis from (2,2), as for a thin pen, plus one if the end is kept.
        // To (9,5) that gives 7 + 1 = 8 pixels; to (12,2) it gives 10.
        const size_t steps = static_cast<size_t>(std::max(std::abs(c.x2 - 2), std::abs(c.y2 - 2)));
        const std::string name = "to (" + std::to_string(c.x2) + "," + std::to_string(c.y2) + ")";
        EXPECT_EQ(lit(d.canvas).size(), steps + (c.end_pixel ? 1 : 0)) << name;
        // The count alone could be met by a stray pixel elsewhere, so the end pixel is looked at
        // as well.
        EXPECT_EQ(d.canvas.pixel(c.x2, c.y2), c.end_pixel ? kWhite : kBlack) << name;
    }
}

// The joins of wide outlines as the platform draws them, from closed
// triangles it was seen to draw: how many pixels it sets, and the pixels
// where a join is easy to get wrong (set: true; left black: false).
TEST(SoftGdiLines, WideJoinsCoverWhatThePlatformCovers)
{
    struct Spot {
        int x, y;
        bool set;
    };
    // The pixel total catches a stray or missing pixel anywhere, and the spots show where a join
    // went wrong. In the sharp turn, width 7, the spot (16,60) lies about 31 pixels from the
    // corner (40,40), inside the limit of 5 * 7 = 35, so the mitre is kept.
    struct Case {
        const char* what;
        DWORD width, join;
        POINT corners[3];
        size_t lit;
        std::vector<Spot> spots;
    } cases[] = {
        {"a short upward segment: its end face stands a pixel back", 5, PS_JOIN_MITER,
         {{16, 21}, {16, 20}, {24, 20}}, 65, {{16, 23, true}}},
        {"down then left: the inner corners make no spur", 6, PS_JOIN_MITER,
         {{40, 37}, {40, 40}, {38, 40}}, 67, {{42, 29, false}, {40, 32, false}, {34, 41, false}, {33, 42, false}}},
        {"a sharp turn whose mitre reaches under five widths keeps it", 7, PS_JOIN_MITER,
         {{43, 38}, {40, 40}, {47, 33}}, 186, {{16, 60, true}, {30, 46, true}, {46, 32, false}, {47, 33, false}}},
        {"a narrow spike: the mitre point of the corners' sides", 5, PS_JOIN_MITER,
         {{10, 10}, {30, 12}, {10, 14}}, 190, {{8, 7, true}, {10, 9, true}, {10, 16, true}}},
        {"bevels between the faces' corners", 4, PS_JOIN_BEVEL,
         {{10, 10}, {20, 25}, {30, 12}}, 236, {{11, 8, true}, {31, 13, true}, {19, 26, true}}},
        {"short sides", 3, PS_JOIN_MITER,
         {{10, 10}, {20, 11}, {12, 16}}, 94, {{8, 8, true}, {25, 10, true}, {11, 17, false}, {12, 18, true}}},
    };
    for (const Case& c : cases) {
        Drawing d(80, 80, geometric(PS_ENDCAP_FLAT | c.join, c.width, kWhite),
                  static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
        // Polygon closes the figure, so each of the three corners gets a join and there are no
        // open ends. The null brush keeps the fill out of the pixel count.
        Polygon(d.dc(), c.corners, 3);
        EXPECT_EQ(lit(d.canvas).size(), c.lit) << c.what;
        for (const Spot& spot : c.spots)
            EXPECT_EQ(d.canvas.pixel(spot.x, spot.y), spot.set ? kWhite : kBlack)
                << c.what << ": (" << spot.x << "," << spot.y << ")";
    }
}

// A wide outline of a single point: a round cap's disc when the path is
// open, a round join's when it is closed.
TEST(SoftGdiLines, AWidePathOfOnePointIsARoundCapOrJoin)
{
    struct Case {
        DWORD cap, join;
        bool closed;
        bool dot;
    } cases[] = {
        {PS_ENDCAP_ROUND, PS_JOIN_MITER, false, true},  {PS_ENDCAP_FLAT, PS_JOIN_ROUND, false, false},
        {PS_ENDCAP_FLAT, PS_JOIN_ROUND, true, true},    {PS_ENDCAP_ROUND, PS_JOIN_MITER, true, false},
        {PS_ENDCAP_ROUND, PS_JOIN_ROUND, true, true},   {PS_ENDCAP_FLAT, PS_JOIN_MITER, true, false},
    };
    for (const Case& c : cases) {
        Drawing d(40, 40, geometric(c.cap | c.join, 5, kWhite), static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
        // Two equal points make a closed figure of no length for Polygon, and the line call below
        // makes the open one. Which of the two is drawn decides whether the join or the cap
        // applies.
        const POINT point[2] = {{20, 20}, {20, 20}};
        if (c.closed)
            Polygon(d.dc(), point, 2);
        else
            d.line(20, 20, 20, 20);
        // For a pen 5 wide the dot has 21 pixels, as many as a 5 x 5 square without its four
        // corners: 3 + 5 + 5 + 5 + 3.
        EXPECT_EQ(lit(d.canvas).size(), c.dot ? 21u : 0u)
            << "cap " << c.cap << " join " << c.join << (c.closed ? " closed" : " open");
    }
}

TEST(SoftGdiLines, WidePenCoversItsWidthAcrossTheLine)
{
    // A flat cap ends with the line, whose last column is 14 because x 15 is excluded. A square
    // cap adds half the width, 2, at both ends: 5 - 2 = 3 and 14 + 2 = 16.
    struct Case {
        DWORD cap;
        int left, right;  // columns covered by the line from x 5 to x 15
    } cases[] = {
        {PS_ENDCAP_FLAT, 5, 14},
        {PS_ENDCAP_SQUARE, 3, 16},
    };
    for (const Case& c : cases) {
        Drawing d(24, 24, geometric(c.cap | PS_JOIN_MITER, 4, kWhite), nullptr);
        d.line(5, 10, 15, 10);
        Pixels expected;
        for (int y = 8; y <= 11; ++y)  // width 4: two rows above the line, one below
            for (int x = c.left; x <= c.right; ++x)
                expected.insert({x, y});
        EXPECT_EQ(describe(lit(d.canvas)), describe(expected)) << "cap " << c.cap;
    }
    // A width of 5 reaches 2.5 pixels from the centre, so the pixel two rows above (8,10) is set
    // and the one three rows below is not.
    Drawing round(24, 24, geometric(PS_ENDCAP_ROUND | PS_JOIN_ROUND, 5, kWhite), nullptr);
    round.line(8, 10, 8, 10);  // a zero-length line with round caps is a dot
    EXPECT_EQ(round.canvas.pixel(8, 10), kWhite);
    EXPECT_EQ(round.canvas.pixel(8, 8), kWhite);
    EXPECT_EQ(round.canvas.pixel(8, 13), kBlack);
}

TEST(SoftGdiLines, DashedPensLeaveGaps)
{
    // A solid line here would set 39 pixels, since a geometric pen of one pixel leaves out the end
    // along an axis. Fewer than 39 therefore proves a gap, and more than 20 that the dashes
    // outweigh the gaps. The exact pattern is left open.
    Drawing d(40, 5, geometric(PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER, 1, kWhite), nullptr);
    d.line(0, 2, 39, 2);
    const Pixels pixels = lit(d.canvas);
    EXPECT_GT(pixels.size(), 20u);
    EXPECT_LT(pixels.size(), 39u);
}

TEST(SoftGdiLines, NullPenDrawsNothing)
{
    Drawing d(20, 20, CreatePen(PS_NULL, 0, kWhite), nullptr);
    d.line(0, 0, 19, 19);
    const POINT triangle[] = {{2, 2}, {15, 2}, {8, 12}};
    // Without this the triangle could be filled by whichever brush is selected, and the test would
    // no longer be about the pen.
    SelectObject(d.dc(), GetStockObject(NULL_BRUSH));
    Polygon(d.dc(), triangle, 3);
    EXPECT_TRUE(lit(d.canvas).empty());
}

// The three cases name one and the same box by different corners, so the expected pixels are
// written once, as columns 3 to 11 and rows 4 to 9.
struct RectangleCase {
    const char* name;
    int left, top, right, bottom;
};

const RectangleCase kRectangles[] = {
    {"as given", 3, 4, 12, 10},
    {"left and right swapped", 12, 4, 3, 10},
    {"top and bottom swapped", 3, 10, 12, 4},
};

// The pen outlines columns left .. right - 1 and rows top .. bottom - 1; the
// brush fills what is inside; without a pen the brush fills the outline's
// place too, but still not the right column or the bottom row.
TEST(SoftGdiRectangles, OutlineAndFillExtents)
{
    for (const RectangleCase& c : kRectangles) {
        Drawing d(16, 14, CreatePen(PS_SOLID, 0, kPen), CreateSolidBrush(kBrush));
        Rectangle(d.dc(), c.left, c.top, c.right, c.bottom);
        Pixels outline, inside;
        for (int y = 4; y <= 9; ++y)
            for (int x = 3; x <= 11; ++x)
                (x == 3 || x == 11 || y == 4 || y == 9 ? outline : inside).insert({x, y});
        EXPECT_EQ(describe(of_colour(d.canvas, kPen)), describe(outline)) << c.name;
        EXPECT_EQ(describe(of_colour(d.canvas, kBrush)), describe(inside)) << c.name;
        // With both sets already matched, the total of 26 + 28 = 54 shows that no pixel has a
        // third colour.
        EXPECT_EQ(lit(d.canvas).size(), outline.size() + inside.size()) << c.name;

        Drawing bare(16, 14, static_cast<HPEN>(GetStockObject(NULL_PEN)), CreateSolidBrush(kBrush));
        Rectangle(bare.dc(), c.left, c.top, c.right, c.bottom);
        // The fill stops one short of the outline's last column and row: 12 - 2 = 10 and 10 - 2 =
        // 8. A polygon filled without a pen loses only its right and bottom edges, so the two must
        // not share one rule.
        Pixels filled;
        for (int y = 4; y <= 8; ++y)
            for (int x = 3; x <= 10; ++x)
                filled.insert({x, y});
        EXPECT_EQ(describe(lit(bare.canvas)), describe(filled)) << c.name << " without a pen";
    }
    Drawing hollow(16, 14, CreatePen(PS_SOLID, 0, kPen), static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    Rectangle(hollow.dc(), 3, 4, 12, 10);
    // The top and bottom rows have 9 pixels each, and the two sides add the 4 rows between them,
    // so that the corners are counted once.
    EXPECT_EQ(lit(hollow.canvas).size(), 2u * 9 + 2u * 4) << "null brush: the outline alone";
}

// A wide outline goes round counter-clockwise, as the screen shows it, which
// decides where a bevel cuts each corner.
TEST(SoftGdiRectangles, WideBevelledOutlineCutsTheCornersAsThePlatformDoes)
{
    // The thin outline would run over 20 to 27, and a width of 5 adds 2 on each side, giving 18 to
    // 29. The bevels shorten the outer rows unequally, row 18 ending at 26 and row 29 at 27, so a
    // mirrored or reversed outline fails.
    Drawing d(45, 45, geometric(PS_ENDCAP_FLAT | PS_JOIN_BEVEL, 5, kPen),
              static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    Rectangle(d.dc(), 20, 20, 28, 28);
    struct Row {
        int y, first, last;  // the row's outline, its first and last pixel
    } rows[] = {{18, 20, 26}, {19, 20, 27}, {20, 18, 29}, {27, 19, 29}, {28, 19, 28}, {29, 20, 27}};
    // Only the two ends of a row are checked, each with its black neighbour outside. The middle of
    // a row may belong to the hollow inside the outline.
    for (const Row& r : rows) {
        EXPECT_EQ(d.canvas.pixel(r.first - 1, r.y), kBlack) << "row " << r.y;
        EXPECT_EQ(d.canvas.pixel(r.first, r.y), kPen) << "row " << r.y;
        EXPECT_EQ(d.canvas.pixel(r.last, r.y), kPen) << "row " << r.y;
        EXPECT_EQ(d.canvas.pixel(r.last + 1, r.y), kBlack) << "row " << r.y;
    }
}

TEST(SoftGdiRectangles, FillRectFillsLeftToRightExclusiveAndANullBrushNothing)
{
    softgdi::Canvas canvas(10, 10);
    // Columns 2 to 5 and rows 3 to 4 make 4 * 2 = 8 pixels.
    const RECT r = {2, 3, 6, 5};
    FillRect(canvas.dc(), &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(lit(canvas).size(), 8u);
    EXPECT_EQ(canvas.pixel(2, 3), kWhite);
    EXPECT_EQ(canvas.pixel(5, 4), kWhite);
    EXPECT_EQ(canvas.pixel(6, 4), kBlack);
    const RECT all = {0, 0, 10, 10};
    // The count has to stay at 8: a null brush that painted white would raise it to 100, and one
    // that painted black would drop it to 0.
    FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(lit(canvas).size(), 8u);
}

// Alternate rule: a region crossed an even number of times is outside, so
// the pentagram's centre stays empty while its points are filled.
TEST(SoftGdiPolygons, AlternateRuleLeavesEvenlyCrossedRegionsEmpty)
{
    Drawing d(50, 50, static_cast<HPEN>(GetStockObject(NULL_PEN)), CreateSolidBrush(kBrush));
    // Joined in this order the five edges cross one another. Going left from (25,25) meets two
    // edges, near x 17 and x 13, so the centre is outside. Going left from (25,8) meets one, near
    // x 23, so the top point is inside.
    const POINT pentagram[] = {{25, 2}, {40, 45}, {2, 17}, {48, 17}, {10, 45}};
    Polygon(d.dc(), pentagram, 5);
    EXPECT_EQ(d.canvas.pixel(25, 25), kBlack) << "centre";
    EXPECT_EQ(d.canvas.pixel(25, 8), kBrush) << "top point";
    EXPECT_EQ(d.canvas.pixel(8, 19), kBrush) << "left point";
    EXPECT_EQ(d.canvas.pixel(38, 40), kBrush) << "lower right point";
}

// Left and top edges are inside, right and bottom edges outside.
TEST(SoftGdiPolygons, FillTakesTopLeftEdgesAndLeavesBottomRightOnes)
{
    Drawing d(20, 20, static_cast<HPEN>(GetStockObject(NULL_PEN)), CreateSolidBrush(kBrush));
    // Columns 4 to 9 and rows 5 to 8 are filled, 24 pixels in all. Under this rule two polygons
    // that share an edge neither overlap nor leave a gap.
    const POINT square[] = {{4, 5}, {10, 5}, {10, 9}, {4, 9}};
    Polygon(d.dc(), square, 4);
    Pixels expected;
    for (int y = 5; y < 9; ++y)
        for (int x = 4; x < 10; ++x)
            expected.insert({x, y});
    EXPECT_EQ(describe(lit(d.canvas)), describe(expected));
}

TEST(SoftGdiPolygons, PenOutlinesEveryEdgeOverTheFill)
{
    Drawing d(20, 20, CreatePen(PS_SOLID, 0, kPen), CreateSolidBrush(kBrush));
    const POINT square[] = {{4, 5}, {10, 5}, {10, 9}, {4, 9}};
    Polygon(d.dc(), square, 4);
    // The corner (10,9) lies on the right and bottom edges, which the fill leaves out, so only the
    // pen can have set it.
    for (const POINT& corner : square)
        EXPECT_EQ(d.canvas.pixel(corner.x, corner.y), kPen) << corner.x << "," << corner.y;
    EXPECT_EQ(d.canvas.pixel(7, 7), kBrush);
}

// The box's centre row and the start point the drawing layer computes for a
// full turn: one pixel above the 3 o'clock point.
struct FullTurn {
    // right() is exclusive, so the outline's last column is right() - 1. The division rounds down:
    // with top 3, size 7 gives the centre row 6 and size 8 gives 7.
    int left, top, size;
    int right() const { return left + size; }
    int centre_y() const { return top + size / 2; }
};

TEST(SoftGdiEllipses, AFullTurnStartingAboveThreeOClockMissesOnlyTheThreeOClockPixels)
{
    // Odd sizes have a single middle row and even ones have two, so both kinds are tried.
    for (int size : {5, 7, 8, 16, 21}) {
        const FullTurn f = {3, 3, size};
        // Arc runs counter-clockwise from its start ray to its end ray. Starting one pixel above
        // the end, it goes up and round by the left, and only the sliver between the two rays
        // stays open.
        Drawing almost(30, 30, CreatePen(PS_SOLID, 0, kWhite), nullptr);
        Arc(almost.dc(), f.left, f.top, f.right(), f.top + size, f.right(), f.centre_y() - 1, f.right(),
            f.centre_y());
        Drawing closed(30, 30, CreatePen(PS_SOLID, 0, kWhite), nullptr);
        // Equal start and end points make Arc draw the whole ellipse, which serves as the
        // reference for the nearly full turn.
        Arc(closed.dc(), f.left, f.top, f.right(), f.top + size, f.right(), f.centre_y(), f.right(), f.centre_y());

        const Pixels a = lit(almost.canvas), c = lit(closed.canvas);
        Pixels missing;
        for (const auto& p : c)
            if (!a.count(p))
                missing.insert(p);
        Pixels extra;
        for (const auto& p : a)
            if (!c.count(p))
                extra.insert(p);
        EXPECT_TRUE(extra.empty()) << size << ": " << describe(extra);
        // Something has to be missing, or the start point would have made no difference. For size
        // 7 the gap may lie only in column 9, in rows 5 and 6.
        ASSERT_FALSE(missing.empty()) << size;
        for (const auto& p : missing) {
            EXPECT_EQ(p.first, f.right() - 1) << size << ": " << describe(missing);
            EXPECT_GE(p.second, f.centre_y() - 1) << size << ": " << describe(missing);
            EXPECT_LE(p.second, f.centre_y()) << size << ": " << describe(missing);
        }
        // The outline touches every side of the box.
        int min_x = 99, max_x = -1, min_y = 99, max_y = -1;
        // The starting bounds of 99 and -1 lie off the 30 x 30 canvas, so the first pixel replaces
        // them.
        for (const auto& p : c) {
            min_x = std::min(min_x, p.first);
            max_x = std::max(max_x, p.first);
            min_y = std::min(min_y, p.second);
            max_y = std::max(max_y, p.second);
        }
        EXPECT_EQ(min_x, f.left) << size;
        EXPECT_EQ(max_x, f.right() - 1) << size;
        EXPECT_EQ(min_y, f.top) << size;
        EXPECT_EQ(max_y, f.top + size - 1) << size;
    }
}

TEST(SoftGdiEllipses, PieFillsTheDiscAndOutlinesIt)
{
    const FullTurn f = {2, 2, 11};
    Drawing d(16, 16, CreatePen(PS_SOLID, 0, kPen), CreateSolidBrush(kBrush));
    Pie(d.dc(), f.left, f.top, f.right(), f.top + f.size, f.right(), f.centre_y() - 1, f.right(), f.centre_y());
    // Both radii run from the centre to the right, so row 7 left of the centre shows the brush,
    // while the centre itself shows the pen.
    EXPECT_EQ(d.canvas.pixel(7, 7), kPen) << "centre: the radii to it are outlined";
    EXPECT_EQ(d.canvas.pixel(4, 7), kBrush);
    EXPECT_EQ(d.canvas.pixel(7, 2), kPen) << "top of the outline";
    EXPECT_EQ(d.canvas.pixel(2, 7), kPen) << "left of the outline";
    EXPECT_EQ(d.canvas.pixel(3, 3), kBlack) << "outside the disc, inside the box";
}

TEST(SoftGdiEllipses, ArcOfAQuarterCoversOnlyThatQuarter)
{
    Drawing d(30, 30, CreatePen(PS_SOLID, 0, kWhite), nullptr);
    // Counter-clockwise from 3 o'clock to 12 o'clock: the upper right quarter.
    Arc(d.dc(), 5, 5, 25, 25, 40, 15, 15, -10);
    // These checks would also pass if nothing were drawn. The test of pixel (24,14) below proves
    // that the arc is there.
    for (const auto& p : lit(d.canvas)) {
        EXPECT_GE(p.first, 15) << describe(lit(d.canvas));
        EXPECT_LE(p.second, 15) << describe(lit(d.canvas));
    }
    // An even box has two 3 o'clock pixels; counter-clockwise the upper one comes first.
    EXPECT_EQ(d.canvas.pixel(24, 14), kWhite) << "starts on the 3 o'clock point";
    EXPECT_EQ(d.canvas.pixel(24, 15), kBlack);
}

// Nothing is drawn outside the canvas, and shapes far off it are cut to it.
TEST(SoftGdiClipping, DrawingOffTheCanvasTouchesOnlyPixelsOnIt)
{
    Drawing d(20, 15, CreatePen(PS_SOLID, 0, kPen), CreateSolidBrush(kBrush));
    // The first four points lie just beyond each edge of the 20 x 15 canvas and the last two far
    // away, so both an edge wrong by one and a large coordinate would show.
    for (const POINT& p : {POINT{-1, 0}, POINT{20, 0}, POINT{0, -1}, POINT{0, 15}, POINT{-100000, 7},
                           POINT{7, 2000000000}})
        SetPixelV(d.dc(), p.x, p.y, kWhite);
    EXPECT_TRUE(lit(d.canvas).empty());

    // No exact pixels are expected of these shapes. They have to be drawn to the end with
    // coordinates far off the canvas and leave something on it.
    const POINT far[] = {{-100000, -100000}, {100000, -90000}, {-5000, 100000}};
    Polygon(d.dc(), far, 3);
    Pie(d.dc(), -200, -200, 220, 215, 300, 7, 300, 8);
    Rectangle(d.dc(), -50, -50, 5000, 5000);
    Arc(d.dc(), -1000000, 3, 1000000, 12, 2000000, 7, 2000000, 7);
    EXPECT_FALSE(lit(d.canvas).empty());
    // (19,14) is the last pixel of the canvas, and it must still take a colour after all that
    // clipping.
    SetPixelV(d.dc(), 19, 14, kWhite);
    EXPECT_EQ(d.canvas.pixel(19, 14), kWhite);
}

// The frame's words read as 0x00RRGGBB: in memory blue, green, red, then 0.
TEST(SoftGdiFrame, WordsHoldBlueGreenRedAndZero)
{
    Canvas canvas(3, 2);
    SetPixelV(canvas.dc(), 2, 1, RGB(0x12, 0x34, 0x56));
    // Pixels are stored row by row, so (2,1) in a frame 3 wide is word 1 * 3 + 2 = 5. A COLORREF
    // keeps red in its lowest byte and the frame keeps blue there, so the two cannot be copied
    // into each other unchanged.
    const uint32_t word = canvas.pixels()[1 * 3 + 2];
    EXPECT_EQ(word, 0x00123456u);
    uint8_t bytes[4];
    // Copying the bytes shows their order in memory, which the value of the word alone does not.
    std::memcpy(bytes, &word, 4);
    EXPECT_EQ(bytes[0], 0x56) << "blue first";
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(bytes[2], 0x12);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(canvas.pixel(2, 1), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(canvas.pixels()[0], 0u) << "a new frame is black";
}

// The brackets show that left and top are included and right and bottom are not. Unlike the pixel
// sets, the boxes are written in the order they come in, so the expected lists have to keep that
// order too.
std::string describe(const std::vector<RECT>& boxes)
{
    std::string s;
    for (const RECT& r : boxes)
        s += "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
             std::to_string(r.bottom) + ")";
    return s;
}

// The tiles (k, k) for k below `count`, the last cut at `bottom`.
std::vector<RECT> diagonal_tiles(int count, LONG bottom)
{
    std::vector<RECT> tiles;
    // With 19 tiles and bottom 600 the last one is k = 18, from 576 to min(608, 600) = 600. Only
    // the bottom is cut, since the right side at 608 is still inside a frame 1000 wide.
    for (LONG k = 0; k < count; ++k)
        tiles.push_back(RECT{32 * k, 32 * k, 32 * k + 32, std::min(32 * k + 32, bottom)});
    return tiles;
}

// Tiles are 32 pixels square; the frame below is 1000 x 600, so the last
// column and row of tiles are cut to 8 and 24 pixels. A box costs as much as
// eight tiles of pixels, so a run goes on over up to seven unpainted tiles,
// and boxes become one round them all when that costs less.
TEST(SoftGdiFrame, ChangesComeAsBoxesOfPaintedTiles)
{
    // The expected boxes below are worked out from these two constants. If either changes, the
    // build stops here instead of the cases failing one by one.
    static_assert(Canvas::kTileSize == 32, "the cases below count in tiles of 32");
    static_assert(Canvas::kCallPixels == 8 * 32 * 32, "and a box's cost in eight tiles");
    // The lambdas capture nothing, so each converts to a plain function pointer. Costs below are
    // counted in tiles: a box costs its area plus 8.
    struct Case {
        const char* what;
        void (*paint)(HDC dc);
        std::vector<RECT> expected;
    } cases[] = {
        {"nothing painted", [](HDC) {}, {}},
        {"one pixel", [](HDC dc) { SetPixelV(dc, 40, 33, kWhite); }, {{32, 32, 64, 64}}},
        {"the last pixel: the box stops at the frame", [](HDC dc) { SetPixelV(dc, 999, 599, kWhite); },
         {{992, 576, 1000, 600}}},
        {"a pixel off the frame", [](HDC dc) { SetPixelV(dc, 1000, 5, kWhite); }, {}},
        {"a line along a tile row: one box",
         [](HDC dc) {
             // The line sets x 5 to 79 in row 40, so it touches tiles 0, 1 and 2 of the second
             // tile row.
             MoveToEx(dc, 5, 40, nullptr);
             LineTo(dc, 80, 40);
         },
         {{0, 32, 96, 64}}},
        {"a fill of four tiles: one box",
         [](HDC dc) {
             const RECT r = {33, 3, 90, 50};
             FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
         },
         {{32, 0, 96, 64}}},
        {"two distant pixels: two boxes",
         [](HDC dc) {
             // Pixel (998,598) lies in tile column 31 and row 18, which start at 992 and 576 and
             // are cut at the frame's edges.
             SetPixelV(dc, 1, 1, kWhite);
             SetPixelV(dc, 998, 598, kWhite);
         },
         {{0, 0, 32, 32}, {992, 576, 1000, 600}}},
        {"seven unpainted tiles between two: one run",
         [](HDC dc) {
             // One run over tiles 0 to 8 costs 9 + 8 = 17, and two boxes of one tile cost 2 * 9 =
             // 18, so the gap is bridged.
             SetPixelV(dc, 1, 1, kWhite);
             SetPixelV(dc, 8 * 32 + 1, 1, kWhite);
         },
         {{0, 0, 9 * 32, 32}}},
        {"nine unpainted tiles between two: two boxes",
         [](HDC dc) {
             // Here one run would cost 11 + 8 = 19 against 18 for two boxes, so the gap stays
             // open.
             SetPixelV(dc, 1, 1, kWhite);
             SetPixelV(dc, 10 * 32 + 1, 1, kWhite);
         },
         {{0, 0, 32, 32}, {10 * 32, 0, 11 * 32, 32}}},
        {"runs of the same columns in consecutive rows: one box",
         [](HDC dc) {
             // The x values fall in tiles 9, 10 and 12, and the unpainted tile 11 is bridged in
             // each row. The three equal runs then stack into one box.
             for (int y : {1, 40, 70})
                 for (int x : {300, 330, 390})
                     SetPixelV(dc, x, y, kWhite);
         },
         {{288, 0, 416, 96}}},
        {"runs that shift along from row to row: one box for them, far from another",
         [](HDC dc) {
             // Each row paints two tiles, one further right than the row above. One box round them
             // is 4 x 3 tiles and costs 12 + 8 = 20, against 3 * 10 = 30 for three runs.
             for (int row = 0; row < 3; ++row)
                 for (int tile = row; tile < row + 2; ++tile)
                     SetPixelV(dc, 32 * tile + 1, 32 * row + 1, kWhite);
             SetPixelV(dc, 998, 598, kWhite);
         },
         {{0, 0, 128, 96}, {992, 576, 1000, 600}}},
        {"the corners of a block of three by three tiles: one box round them, cheaper than two",
         [](HDC dc) {
             // One box round all nine tiles costs 9 + 8 = 17. Two runs of three tiles, one for
             // each painted row, would cost 2 * 11 = 22.
             for (int y : {1, 65})
                 for (int x : {1, 65})
                     SetPixelV(dc, x, y, kWhite);
         },
         {{0, 0, 96, 96}}},
        {"a short diagonal: one box round its tiles, cheaper than seven",
         [](HDC dc) {
             // The last pixel drawn is (199,199), in tile 6, so seven tiles are painted. One box
             // costs 49 + 8 = 57 and seven cost 7 * 9 = 63.
             MoveToEx(dc, 0, 0, nullptr);
             LineTo(dc, 200, 200);
         },
         {{0, 0, 224, 224}}},
        {"a diagonal down the frame: a box a tile row, cheaper than one round them",
         [](HDC dc) {
             // Nineteen tiles are painted here. One box round them would cost about 361 + 8 = 369,
             // far more than 19 * 9 = 171 for single tiles.
             MoveToEx(dc, 0, 0, nullptr);
             LineTo(dc, 600, 600);
         },
         diagonal_tiles(19, 600)},
    };
    for (const Case& c : cases) {
        // Each case gets a canvas of its own, so no painted tiles carry over. A new canvas holds
        // the black pen, so a white one is selected for the cases that draw lines.
        Canvas canvas(1000, 600);
        SelectObject(canvas.dc(), GetStockObject(WHITE_PEN));
        c.paint(canvas.dc());
        // This has to be asked before take_changes, which forgets the changes.
        EXPECT_EQ(canvas.changed(), !c.expected.empty()) << c.what;
        std::vector<RECT> boxes;
        canvas.take_changes(&boxes);
        EXPECT_EQ(describe(boxes), describe(c.expected)) << c.what;
        EXPECT_FALSE(canvas.changed()) << c.what << ": taken changes are forgotten";
        // Emptied by hand, so that the second call is judged by what it adds and not by boxes left
        // from the first.
        boxes.clear();
        canvas.take_changes(&boxes);
        EXPECT_TRUE(boxes.empty()) << c.what << ": taken twice";
    }
}

// Whatever is drawn, every pixel that changed lies in exactly one box.
TEST(SoftGdiFrame, BoxesCoverEveryChangedPixelOnce)
{
    // Neither side is a multiple of 32: 150 is 4 * 32 + 22 and 110 is 3 * 32 + 14, so the last
    // column and row of tiles are cut.
    constexpr int kWidth = 150, kHeight = 110;
    Canvas canvas(kWidth, kHeight);
    HDC dc = canvas.dc();
    HPEN thin = CreatePen(PS_SOLID, 0, kPen);
    HPEN wide = geometric(PS_ENDCAP_ROUND | PS_JOIN_ROUND, 7, kWhite);
    HBRUSH brush = CreateSolidBrush(kBrush);
    SelectObject(dc, brush);
    // A fixed seed gives the same figures in every run, so a failing round can be repeated.
    unsigned state = 12345;
    auto next = [&](int n) {
        state = state * 1103515245u + 12345u;
        // The shift drops the low bits, which repeat after few steps in a generator of this kind.
        // Taking off 20 lets figures hang over every edge: next(190) gives -20 to 169 for a width
        // of 150.
        return static_cast<int>((state >> 8) % static_cast<unsigned>(n)) - 20;
    };
    for (int round = 0; round < 60; ++round) {
        // A copy of the frame before drawing. Changes are found by comparing with it,
        // independently of what the canvas recorded.
        const std::vector<uint32_t> before(canvas.pixels(), canvas.pixels() + kWidth * kHeight);
        // Every third round uses the wide pen and the figure changes with every round, so within
        // twelve rounds each figure has met both pens.
        SelectObject(dc, round % 3 ? thin : wide);
        const int figure = round % 4;
        const int x = next(kWidth + 40), y = next(kHeight + 40), u = next(kWidth + 40), v = next(kHeight + 40);
        if (figure == 0) {
            MoveToEx(dc, x, y, nullptr);
            LineTo(dc, u, v);
        } else if (figure == 1) {
            Pie(dc, x, y, x + 30, y + 20, u, v, x, y);
        } else if (figure == 2) {
            const POINT points[] = {{x, y}, {u, v}, {x, v}};
            Polygon(dc, points, 3);
        } else {
            // The blue value runs from 1 to 60, so it is never black and differs from round to
            // round. A pixel set on the canvas therefore always counts as changed.
            SetPixelV(dc, x, y, RGB(0, 0, round + 1));
        }
        std::vector<RECT> boxes;
        canvas.take_changes(&boxes);
        for (int py = 0; py < kHeight; ++py)
            for (int px = 0; px < kWidth; ++px) {
                int covering = 0;
                for (const RECT& r : boxes)
                    covering += px >= r.left && px < r.right && py >= r.top && py < r.bottom;
                // Checked for unchanged pixels as well: boxes are made of whole tiles and may hold
                // pixels that stayed the same, but they must not overlap anywhere.
                EXPECT_LE(covering, 1) << "boxes overlap at " << px << "," << py;
                if (canvas.pixels()[py * kWidth + px] != before[py * kWidth + px]) {
                    ASSERT_EQ(covering, 1) << "round " << round << ": changed pixel " << px << "," << py
                                           << " outside " << describe(boxes);
                }
            }
    }
    // The made pen and brush have to be out of the dc before they are deleted, as in Drawing's
    // destructor.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(thin);
    DeleteObject(wide);
    DeleteObject(brush);
}

TEST(SoftGdiObjects, StockObjectsSurviveDeletionAndAreNotCounted)
{
    // Counts are compared with the value at the start, so objects that are alive already do not
    // matter.
    const int before = softgdi::live_objects();
    for (int stock : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN,
                      BLACK_PEN, NULL_PEN}) {
        HGDIOBJ object = GetStockObject(stock);
        ASSERT_NE(object, nullptr) << stock;
        EXPECT_TRUE(DeleteObject(object)) << stock;
        // Asking again has to give the same handle, which shows that the deletion reported success
        // without replacing the object.
        EXPECT_EQ(GetStockObject(stock), object) << stock;
    }
    EXPECT_EQ(softgdi::live_objects(), before);
    // A number that names no stock object gives null, and deleting null reports failure, unlike
    // deleting a stock object.
    EXPECT_EQ(GetStockObject(99), nullptr);
    EXPECT_FALSE(DeleteObject(nullptr));

    // A deleted stock brush still paints.
    softgdi::Canvas canvas(4, 4);
    const RECT r = {0, 0, 4, 4};
    FillRect(canvas.dc(), &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(canvas.pixel(3, 3), kWhite);
}

TEST(SoftGdiObjects, LiveCountFollowsCreationAndDeletion)
{
    const int before = softgdi::live_objects();
    // Both ways of making a pen and the brush have to count, one each.
    HPEN pen = CreatePen(PS_SOLID, 0, kPen);
    HPEN wide = geometric(PS_ENDCAP_FLAT | PS_JOIN_MITER, 5, kPen);
    HBRUSH brush = CreateSolidBrush(kBrush);
    EXPECT_EQ(softgdi::live_objects(), before + 3);
    softgdi::Canvas canvas(4, 4);
    HGDIOBJ displaced = SelectObject(canvas.dc(), pen);
    EXPECT_EQ(displaced, GetStockObject(BLACK_PEN)) << "a new canvas holds the stock black pen";
    EXPECT_EQ(SelectObject(canvas.dc(), brush), GetStockObject(WHITE_BRUSH)) << "and the stock white brush";
    EXPECT_EQ(SelectObject(canvas.dc(), wide), pen);
    // The thin pen can go now because the wide one has just taken its place in the dc.
    DeleteObject(pen);
    // SelectObject returns the object it displaces, so the wide pen, and then the brush, leaves
    // the dc before being deleted.
    DeleteObject(SelectObject(canvas.dc(), GetStockObject(BLACK_PEN)));
    DeleteObject(SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH)));
    // The canvas is still alive here, so neither it nor the stock objects it holds add to the
    // count.
    EXPECT_EQ(softgdi::live_objects(), before);
}

} // namespace

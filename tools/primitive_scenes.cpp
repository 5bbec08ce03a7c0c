#include "tools/primitive_scenes.h"

#include <initializer_list>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kPen = RGB(255, 64, 64);    // outlines
constexpr COLORREF kBrush = RGB(64, 255, 64);  // interiors

HPEN thin_pen(COLORREF colour) { return CreatePen(PS_SOLID, 0, colour); }

// A pen as the drawing layer's XSetLineAttributes makes one.
HPEN geometric_pen(DWORD style, DWORD width, COLORREF colour)
{
    LOGBRUSH brush = {BS_SOLID, colour, 0};
    return ExtCreatePen(PS_GEOMETRIC | style, width, &brush, 0, nullptr);
}

// Selects a pen and a brush for one block of drawing; puts the stock objects
// back and deletes both at the end (deleting a stock object does nothing).
class Tools {
public:
    Tools(HDC dc, HGDIOBJ pen, HGDIOBJ brush) : dc_(dc), pen_(pen), brush_(brush)
    {
        SelectObject(dc_, pen_);
        SelectObject(dc_, brush_);
    }
    ~Tools()
    {
        SelectObject(dc_, GetStockObject(BLACK_PEN));
        SelectObject(dc_, GetStockObject(WHITE_BRUSH));
        DeleteObject(pen_);
        DeleteObject(brush_);
    }
    Tools(const Tools&) = delete;
    Tools& operator=(const Tools&) = delete;

private:
    HDC dc_;
    HGDIOBJ pen_, brush_;
};

void line(HDC dc, int x1, int y1, int x2, int y2)
{
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// End offsets covering every octant, the axes, the diagonals and slopes whose
// Bresenham error ties (1/2, 3/2, 2/3 ...).
constexpr int kOffsets[] = {-13, -9, -6, -4, -3, -2, -1, 0, 1, 2, 3, 4, 6, 9, 13};
constexpr int kOffsetCount = sizeof kOffsets / sizeof kOffsets[0];

// One line per cell from the cell's centre to centre + (dx, dy), for every pair of offsets.
void line_grid(HDC dc)
{
    for (int i = 0; i < kOffsetCount; ++i)
        for (int j = 0; j < kOffsetCount; ++j) {
            const int cx = 30 * i + 15, cy = 30 * j + 15;
            line(dc, cx, cy, cx + kOffsets[i], cy + kOffsets[j]);
        }
}

void lines_in_all_octants(HDC dc)
{
    Tools t(dc, thin_pen(kWhite), GetStockObject(NULL_BRUSH));
    line_grid(dc);
}

void geometric_one_pixel_lines(HDC dc)
{
    {
        Tools t(dc, geometric_pen(PS_ENDCAP_FLAT | PS_JOIN_MITER, 1, kWhite), GetStockObject(NULL_BRUSH));
        line_grid(dc);
    }
    // Width 0 asks for the thinnest geometric line.
    Tools t(dc, geometric_pen(PS_ENDCAP_ROUND | PS_JOIN_ROUND, 0, kPen), GetStockObject(NULL_BRUSH));
    line(dc, 5, 440, 440, 445);
    line(dc, 445, 5, 440, 440);
}

void connected_lines(HDC dc)
{
    Tools t(dc, thin_pen(kWhite), GetStockObject(NULL_BRUSH));
    MoveToEx(dc, 5, 5, nullptr);
    const POINT path[] = {{30, 5}, {30, 30}, {5, 50}, {60, 55}, {90, 10}, {70, 40}, {95, 58}, {95, 58}, {5, 5}};
    for (const POINT& p : path)
        LineTo(dc, p.x, p.y);
}

void clipped_lines(HDC dc)
{
    Tools t(dc, thin_pen(kWhite), GetStockObject(NULL_BRUSH));
    line(dc, -50, -30, 150, 90);
    line(dc, -1000, 5, 1000, 70);
    line(dc, -100000, -3, 100000, 57);
    line(dc, 30, -5000, 41, 5000);
    line(dc, 79, 59, -21, -41);
    line(dc, -10, 0, 90, 0);         // along the top edge
    line(dc, 79, -10, 79, 70);       // along the right edge
    line(dc, 0, 59, 80, 59);         // ends just past the canvas
    line(dc, -20, 20, -5, 40);       // wholly outside
    line(dc, 85, -3, 200, 100);      // wholly outside
    line(dc, 60, -400, 20, 600);     // steep, both ends far off
    line(dc, 3000, 30, -3000, 33);   // shallow, right to left
    line(dc, -7, 50, 7, 64);         // crosses a corner
}

// Wide solid segments in many directions, one row per width, and a zero-length one.
void wide_segments(HDC dc, DWORD cap)
{
    static const POINT directions[] = {{12, 0}, {12, 5},  {12, 12}, {5, 12},  {0, 12},
                                       {-12, 7}, {-12, 0}, {-9, -9}, {0, -12}, {7, -12}, {0, 0}};
    static const DWORD widths[] = {2, 3, 4, 5, 7, 10};
    int row = 0;
    for (DWORD width : widths) {
        Tools t(dc, geometric_pen(cap | PS_JOIN_MITER, width, kWhite), GetStockObject(NULL_BRUSH));
        int column = 0;
        for (const POINT& d : directions) {
            const int cx = 40 * column + 20, cy = 40 * row + 20;
            line(dc, cx - d.x / 2, cy - d.y / 2, cx + d.x, cy + d.y);
            ++column;
        }
        ++row;
    }
}

void wide_round_caps(HDC dc) { wide_segments(dc, PS_ENDCAP_ROUND); }
void wide_square_caps(HDC dc) { wide_segments(dc, PS_ENDCAP_SQUARE); }
void wide_flat_caps(HDC dc) { wide_segments(dc, PS_ENDCAP_FLAT); }

// Closed outlines drawn with a wide pen: where segments meet the join shows.
void wide_joins(HDC dc, DWORD join)
{
    const POINT sharp[] = {{10, 10}, {90, 30}, {10, 50}};
    const POINT square[] = {{110, 10}, {170, 10}, {170, 60}, {110, 60}};
    const POINT arrow[] = {{190, 10}, {260, 35}, {190, 60}, {215, 35}};
    for (DWORD width : {4u, 7u}) {
        const int dy = width == 4 ? 0 : 70;
        Tools t(dc, geometric_pen(PS_ENDCAP_FLAT | join, width, kPen), GetStockObject(NULL_BRUSH));
        POINT moved[4];
        for (int i = 0; i < 3; ++i)
            moved[i] = {sharp[i].x, sharp[i].y + dy};
        Polygon(dc, moved, 3);
        for (int i = 0; i < 4; ++i)
            moved[i] = {square[i].x, square[i].y + dy};
        Polygon(dc, moved, 4);
        for (int i = 0; i < 4; ++i)
            moved[i] = {arrow[i].x, arrow[i].y + dy};
        Polygon(dc, moved, 4);
    }
    Tools t(dc, geometric_pen(PS_ENDCAP_FLAT | join, 5, kPen), CreateSolidBrush(kBrush));
    Rectangle(dc, 10, 150, 60, 190);
    Rectangle(dc, 120, 190, 80, 150);  // inverted
    const POINT star[] = {{200, 145}, {215, 195}, {175, 162}, {225, 162}, {185, 195}};
    Polygon(dc, star, 5);
}

void miter_joins(HDC dc) { wide_joins(dc, PS_JOIN_MITER); }
void bevel_joins(HDC dc) { wide_joins(dc, PS_JOIN_BEVEL); }
void round_joins(HDC dc) { wide_joins(dc, PS_JOIN_ROUND); }

// Dashed and dotted geometric pens as XSetLineAttributes makes them.
void styled_lines(HDC dc)
{
    int y = 5;
    for (DWORD style : {PS_DASH, PS_DOT}) {
        for (DWORD width : {1u, 2u, 4u}) {
            for (DWORD cap : {PS_ENDCAP_FLAT, PS_ENDCAP_ROUND}) {
                Tools t(dc, geometric_pen(style | cap | PS_JOIN_MITER, width, kWhite), GetStockObject(NULL_BRUSH));
                line(dc, 5, y, 150, y);
                line(dc, 160, y, 230, y + 12);
                y += 10;
            }
        }
    }
    Tools t(dc, geometric_pen(PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER, 3, kPen), GetStockObject(NULL_BRUSH));
    line(dc, 240, 5, 240, 120);
    line(dc, 250, 120, 250, 5);
    line(dc, 260, 5, 300, 118);
}

// Nothing drawn by a null pen, and what a null pen leaves of filled shapes.
void null_pen(HDC dc)
{
    Tools t(dc, CreatePen(PS_NULL, 0, kPen), CreateSolidBrush(kBrush));
    line(dc, 0, 0, 60, 40);
    Rectangle(dc, 5, 5, 25, 20);
    Rectangle(dc, 30, 5, 31, 6);
    Rectangle(dc, 40, 5, 42, 7);
    const POINT triangle[] = {{5, 30}, {35, 30}, {20, 55}};
    Polygon(dc, triangle, 3);
    Pie(dc, 40, 25, 70, 55, 70, 39, 70, 40);
    Pie(dc, 75, 5, 96, 26, 100, 5, 75, 5);
}

enum class Shape { Arc, Pie };

// Arc or Pie with the same arguments.
void draw(Shape shape, HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye)
{
    if (shape == Shape::Arc)
        Arc(dc, left, top, right, bottom, xs, ys, xe, ye);
    else
        Pie(dc, left, top, right, bottom, xs, ys, xe, ye);
}

struct Box {
    int left, top, width, height;
};

// Box sizes for ellipses: tiny, odd, even, and unequal sides.
constexpr Box kEllipseBoxes[] = {
    {0, 0, 1, 1},   {0, 0, 2, 2},   {0, 0, 3, 3},   {0, 0, 4, 4},   {0, 0, 5, 5},   {0, 0, 6, 6},
    {0, 0, 7, 7},   {0, 0, 8, 8},   {0, 0, 9, 9},   {0, 0, 10, 10}, {0, 0, 11, 11}, {0, 0, 13, 13},
    {0, 0, 15, 15}, {0, 0, 16, 16}, {0, 0, 21, 21}, {0, 0, 32, 32}, {0, 0, 33, 33}, {0, 0, 40, 24},
    {0, 0, 24, 40}, {0, 0, 7, 3},   {0, 0, 3, 7},   {0, 0, 2, 9},   {0, 0, 9, 2},   {0, 0, 1, 6},
};

// Each box in a 44-pixel cell at (left, top) offsets of its own.
Box place(const Box& b, int index)
{
    return {44 * (index % 8) + 2, 44 * (index / 8) + 2, b.width, b.height};
}

// Full ellipses as the drawing layer asks for them: start one pixel above the
// 3 o'clock point (its sine of a full turn is a hair below zero), end on it.
void full_ellipses(HDC dc, Shape shape, int first_row)
{
    int index = first_row * 8;
    for (const Box& box : kEllipseBoxes) {
        const Box b = place(box, index++);
        const int cy = b.top + (b.height >> 1);
        const int east = b.left + (b.width >> 1) + b.width / 2;
        draw(shape, dc, b.left, b.top, b.left + b.width, b.top + b.height, east, cy - 1, east, cy);
    }
}

// The same boxes with start and end on one point: GDI then draws the whole ellipse.
void closed_ellipses(HDC dc, Shape shape, int first_row)
{
    int index = first_row * 8;
    for (const Box& box : kEllipseBoxes) {
        const Box b = place(box, index++);
        const int cy = b.top + (b.height >> 1);
        draw(shape, dc, b.left, b.top, b.left + b.width, b.top + b.height, b.left + b.width, cy, b.left + b.width, cy);
    }
}

void full_arcs(HDC dc)
{
    Tools t(dc, thin_pen(kWhite), GetStockObject(NULL_BRUSH));
    full_ellipses(dc, Shape::Arc, 0);
    closed_ellipses(dc, Shape::Arc, 3);
}

void full_pies(HDC dc)
{
    Tools t(dc, thin_pen(kPen), CreateSolidBrush(kBrush));
    full_ellipses(dc, Shape::Pie, 0);
    closed_ellipses(dc, Shape::Pie, 3);
}

// Pen and brush of one colour, as every mode draws its discs.
void full_pies_one_colour(HDC dc)
{
    {
        Tools t(dc, thin_pen(kBrush), CreateSolidBrush(kBrush));
        full_ellipses(dc, Shape::Pie, 0);
    }
    Tools t(dc, geometric_pen(PS_ENDCAP_FLAT | PS_JOIN_MITER, 1, kPen), CreateSolidBrush(kPen));
    full_ellipses(dc, Shape::Pie, 3);
}

// Start and end given as far-away points in the compass directions: GDI takes
// only their direction from the centre.
void partial_shapes(HDC dc, Shape shape)
{
    struct Sweep {
        int sx, sy, ex, ey;  // directions, scaled by 50 below
    } sweeps[] = {{1, 0, 0, -1}, {0, -1, 1, 0},  {1, 0, -1, 0}, {-1, 0, 1, 0},  {1, -1, -1, 1},
                  {0, 1, 1, 0},  {0, -1, 0, -1}, {2, -1, 1, 2}, {-1, -2, 2, 1}, {-3, 1, -3, -1}};
    const Box boxes[] = {{0, 0, 40, 30}, {0, 0, 31, 31}, {0, 0, 12, 9}};
    int row = 0;
    for (const Box& box : boxes) {
        int column = 0;
        for (const Sweep& s : sweeps) {
            const int left = 46 * column + 3, top = 40 * row + 3;
            const int cx = left + box.width / 2, cy = top + box.height / 2;
            draw(shape, dc, left, top, left + box.width, top + box.height, cx + 50 * s.sx, cy + 50 * s.sy,
                 cx + 50 * s.ex, cy + 50 * s.ey);
            ++column;
        }
        ++row;
    }
}

void partial_arcs(HDC dc)
{
    Tools t(dc, thin_pen(kWhite), GetStockObject(NULL_BRUSH));
    partial_shapes(dc, Shape::Arc);
}

void partial_pies(HDC dc)
{
    Tools t(dc, thin_pen(kPen), CreateSolidBrush(kBrush));
    partial_shapes(dc, Shape::Pie);
}

// Ellipse outlines with wide geometric pens, as the clock draws its faces.
void wide_arcs(HDC dc)
{
    const int sizes[] = {8, 15, 16, 31, 40, 57};
    const DWORD widths[] = {2, 3, 4, 5};
    int row = 0;
    for (DWORD width : widths) {
        Tools t(dc, geometric_pen(PS_ENDCAP_FLAT | PS_JOIN_MITER, width, kWhite), GetStockObject(NULL_BRUSH));
        int left = 5;
        for (int size : sizes) {
            const int top = 65 * row + 5;
            const int cy = top + (size >> 1);
            const int east = left + (size >> 1) + size / 2;
            Arc(dc, left, top, left + size, top + size, east, cy - 1, east, cy);
            left += size + 12;
        }
        ++row;
    }
}

void polygons(HDC dc, HGDIOBJ pen)
{
    Tools t(dc, pen, CreateSolidBrush(kBrush));
    const POINT triangle[] = {{5, 5}, {45, 12}, {15, 40}};
    const POINT concave[] = {{55, 5}, {95, 5}, {75, 20}, {95, 40}, {55, 40}};
    const POINT pentagram[] = {{125, 2}, {140, 45}, {102, 17}, {148, 17}, {110, 45}};
    const POINT bow_tie[] = {{155, 5}, {195, 40}, {195, 5}, {155, 40}};
    const POINT thin_sliver[] = {{5, 50}, {95, 53}, {5, 51}};
    const POINT collinear[] = {{105, 50}, {125, 60}, {145, 70}};
    const POINT one_point[] = {{160, 60}, {160, 60}, {160, 60}};
    const POINT two_points[] = {{170, 50}, {190, 70}};
    const POINT off_canvas[] = {{-30, 80}, {60, 75}, {50, 140}};
    const POINT huge[] = {{150, 80}, {100000, 85}, {150, 95}};
    const POINT spiral[] = {{20, 80}, {40, 80}, {40, 95}, {25, 95}, {25, 85}, {35, 85}, {35, 90}, {30, 90}};
    const POINT overlapping[] = {{70, 75}, {95, 75}, {95, 95}, {80, 95}, {80, 70}, {90, 70}, {90, 85}, {70, 85}};
    Polygon(dc, triangle, 3);
    Polygon(dc, concave, 5);
    Polygon(dc, pentagram, 5);
    Polygon(dc, bow_tie, 4);
    Polygon(dc, thin_sliver, 3);
    Polygon(dc, collinear, 3);
    Polygon(dc, one_point, 3);
    Polygon(dc, two_points, 2);
    Polygon(dc, off_canvas, 3);
    Polygon(dc, huge, 3);
    Polygon(dc, spiral, 8);
    Polygon(dc, overlapping, 8);
}

void polygons_with_pen(HDC dc) { polygons(dc, thin_pen(kPen)); }
void polygons_without_pen(HDC dc) { polygons(dc, GetStockObject(NULL_PEN)); }

void rectangles(HDC dc, HGDIOBJ pen, HGDIOBJ brush)
{
    Tools t(dc, pen, brush);
    Rectangle(dc, 5, 5, 25, 20);
    Rectangle(dc, 50, 20, 30, 5);  // right and bottom before left and top
    Rectangle(dc, 55, 20, 75, 5);  // bottom before top
    Rectangle(dc, 80, 5, 81, 6);
    Rectangle(dc, 85, 5, 87, 7);
    Rectangle(dc, 90, 5, 93, 8);
    Rectangle(dc, 97, 5, 97, 15);  // no width
    Rectangle(dc, 100, 5, 110, 5); // no height
    Rectangle(dc, -10, 30, 20, 45);
    Rectangle(dc, 90, 40, 130, 70);
    Rectangle(dc, 30, 30, 31, 50);
    Rectangle(dc, 40, 30, 60, 32);
}

void rectangles_with_pen(HDC dc) { rectangles(dc, thin_pen(kPen), CreateSolidBrush(kBrush)); }
void rectangles_without_pen(HDC dc) { rectangles(dc, GetStockObject(NULL_PEN), CreateSolidBrush(kBrush)); }
void rectangles_without_brush(HDC dc) { rectangles(dc, thin_pen(kPen), GetStockObject(NULL_BRUSH)); }

void pixels(HDC dc)
{
    const POINT points[] = {{0, 0},  {39, 0},  {0, 29},     {39, 29},  {20, 15},    {-1, 0},
                            {40, 0}, {0, -1},  {0, 30},     {-5, -5},  {100000, 3}, {3, -100000},
                            {5, 5},  {6, 5},   {5, 6},      {38, 28}};
    COLORREF colour = RGB(10, 20, 30);
    for (const POINT& p : points) {
        SetPixelV(dc, p.x, p.y, colour);
        colour += RGB(13, 7, 3);
    }
}

void fill_rectangles(HDC dc)
{
    const RECT rects[] = {{2, 2, 12, 8}, {20, 10, 14, 2}, {-5, 15, 6, 20}, {30, 25, 45, 35}, {16, 14, 17, 15}};
    const int stock[] = {WHITE_BRUSH, GRAY_BRUSH, LTGRAY_BRUSH, DKGRAY_BRUSH, WHITE_BRUSH};
    for (int i = 0; i < 5; ++i)
        FillRect(dc, &rects[i], static_cast<HBRUSH>(GetStockObject(stock[i])));
    HBRUSH brush = CreateSolidBrush(kBrush);
    const RECT inside = {4, 20, 12, 28};
    FillRect(dc, &inside, brush);
    DeleteObject(brush);
}

} // namespace

const PrimitiveScene primitive_scenes[] = {
    {"line-octants", 450, 450, lines_in_all_octants},
    {"line-geometric-1", 450, 450, geometric_one_pixel_lines},
    {"line-connected", 100, 60, connected_lines},
    {"line-clipped", 80, 60, clipped_lines},
    {"wide-cap-round", 440, 240, wide_round_caps},
    {"wide-cap-square", 440, 240, wide_square_caps},
    {"wide-cap-flat", 440, 240, wide_flat_caps},
    {"wide-join-miter", 270, 200, miter_joins},
    {"wide-join-bevel", 270, 200, bevel_joins},
    {"wide-join-round", 270, 200, round_joins},
    {"styled-dash-dot", 310, 130, styled_lines},
    {"null-pen", 100, 60, null_pen},
    {"arc-full", 352, 264, full_arcs},
    {"pie-full", 352, 264, full_pies},
    {"pie-full-one-colour", 352, 264, full_pies_one_colour},
    {"arc-partial", 460, 120, partial_arcs},
    {"pie-partial", 460, 120, partial_pies},
    {"arc-wide", 260, 260, wide_arcs},
    {"polygon-pen", 200, 140, polygons_with_pen},
    {"polygon-null-pen", 200, 140, polygons_without_pen},
    {"rectangle-pen", 135, 75, rectangles_with_pen},
    {"rectangle-null-pen", 135, 75, rectangles_without_pen},
    {"rectangle-null-brush", 135, 75, rectangles_without_brush},
    {"pixels", 40, 30, pixels},
    {"fillrect", 50, 40, fill_rectangles},
};

const int primitive_scene_count = sizeof primitive_scenes / sizeof primitive_scenes[0];

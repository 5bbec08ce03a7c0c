// softgdi: pens, brushes, stock objects and the drawing calls the drawing
// layer makes, painting a 32-bit frame by the platform's rules as its own
// drawing engine applies them (checked pixel by pixel against it by the
// Windows comparison test):
// - one-pixel lines: Bresenham without the last pixel, error ties going to
//   the lower minor coordinate, clipped without changing which pixels are set
//   (a geometric pen of one pixel adds the last pixel of a slanted line);
// - filled shapes: a pixel is inside when its integer coordinates are, with
//   left and top edges in and right and bottom edges out (alternate rule);
// - ellipses: the quadrant points of the integer ellipse through the box's
//   outer pixels, arcs as the points from the start to the end direction,
//   counter-clockwise, drawn as a one-pixel polyline (or filled, for pies);
// - geometric pens wider than a pixel: every segment a filled quadrilateral
//   with its end caps, every vertex its join, a polygon through the corners
//   of the two segments' faces; dashes cut the segments first (their lengths
//   are the one thing drawn only approximately).
// Everything is clipped to the frame before any loop runs, and every pixel
// set marks its tile as painted.
#include "softgdi/softgdi.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace softgdi {

enum class ObjectKind { Pen, Brush };

struct Object {
    ObjectKind kind;
    bool stock;
    COLORREF colour;
    DWORD style;  // pens: the full style word; brushes: 0
    DWORD width;  // pens only
    bool null_object;  // draws nothing: PS_NULL pens, null brushes
    bool pooled;       // deleted: waiting in the pool for the next creation
};

struct Context {
    uint32_t* bits;    // the frame's rows
    int width, height;
    uint8_t* painted;  // the frame's tile flags
    int tiles_wide;    // tiles in a row of flags
    HGDIOBJ pen;
    HGDIOBJ brush;
    POINT position;
};

namespace {

int live = 0;

// Deleted objects are kept for the next creation rather than freed, so that
// a drawing loop that makes and deletes a pen per line allocates nothing.
// Under AddressSanitizer a pooled object is poisoned: a use after its
// deletion is still reported.
class ObjectPool {
public:
    ~ObjectPool()
    {
        for (int i = 0; i < count_; ++i) {
            unpoison(free_[i]);
            delete free_[i];
        }
    }
    Object* make(const Object& value)
    {
        ++live;
        if (count_ == 0)
            return new Object(value);
        Object* object = free_[--count_];
        unpoison(object);
        *object = value;
        return object;
    }
    void take_back(Object* object)
    {
        --live;
        if (count_ == kCapacity) {
            delete object;
            return;
        }
        object->pooled = true;
        poison(object);
        free_[count_++] = object;
    }

private:
    static void poison(Object* object)
    {
#if defined(__SANITIZE_ADDRESS__)
        ASAN_POISON_MEMORY_REGION(object, sizeof *object);
#else
        (void)object;
#endif
    }
    static void unpoison(Object* object)
    {
#if defined(__SANITIZE_ADDRESS__)
        ASAN_UNPOISON_MEMORY_REGION(object, sizeof *object);
#else
        (void)object;
#endif
    }
    static constexpr int kCapacity = 256;
    Object* free_[kCapacity];
    int count_ = 0;
};

ObjectPool pool;

Object stock_objects[] = {
    {ObjectKind::Brush, true, RGB(255, 255, 255), 0, 0, false, false},
    {ObjectKind::Brush, true, RGB(192, 192, 192), 0, 0, false, false},
    {ObjectKind::Brush, true, RGB(128, 128, 128), 0, 0, false, false},
    {ObjectKind::Brush, true, RGB(64, 64, 64), 0, 0, false, false},
    {ObjectKind::Brush, true, RGB(0, 0, 0), 0, 0, false, false},
    {ObjectKind::Brush, true, 0, 0, 0, true, false},
    {ObjectKind::Pen, true, RGB(255, 255, 255), PS_SOLID, 0, false, false},
    {ObjectKind::Pen, true, RGB(0, 0, 0), PS_SOLID, 0, false, false},
    {ObjectKind::Pen, true, 0, PS_NULL, 0, true, false},
};

// ---- Pixels and spans ----------------------------------------------------

constexpr int kTileShift = Canvas::kTileShift;

inline void mark(Context* dc, long long x, long long y)
{
    dc->painted[(y >> kTileShift) * dc->tiles_wide + (x >> kTileShift)] = 1;
}

inline void put(Context* dc, int x, int y, COLORREF c)
{
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(dc->width) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(dc->height))
        return;
    dc->bits[static_cast<size_t>(y) * dc->width + x] = frame_word(c);
    mark(dc, x, y);
}

// n words of w from p on: black as memset writes it, other colours two
// words to a store (spans are where most of a frame's painting goes).
void fill_words(uint32_t* p, size_t n, uint32_t w)
{
    if (w == 0) {
        std::memset(p, 0, n * sizeof *p);
        return;
    }
    const uint32_t pair[2] = {w, w};
    uint32_t* end = p + n;
    for (; end - p >= 8; p += 8) {
        std::memcpy(p, pair, 8);
        std::memcpy(p + 2, pair, 8);
        std::memcpy(p + 4, pair, 8);
        std::memcpy(p + 6, pair, 8);
    }
    for (; p < end; ++p)
        *p = w;
}

// Pixels x0 .. x1 - 1 of row y.
void fill_span(Context* dc, int y, long long x0, long long x1, COLORREF c)
{
    if (y < 0 || y >= dc->height)
        return;
    x0 = std::max<long long>(x0, 0);
    x1 = std::min<long long>(x1, dc->width);
    if (x0 >= x1)
        return;
    fill_words(dc->bits + static_cast<size_t>(y) * dc->width + static_cast<size_t>(x0), static_cast<size_t>(x1 - x0),
               frame_word(c));
    uint8_t* flags = dc->painted + (y >> kTileShift) * dc->tiles_wide;
    std::fill(flags + (x0 >> kTileShift), flags + ((x1 - 1) >> kTileShift) + 1, 1);
}

// The rectangle [left, right) x [top, bottom).
void fill_box(Context* dc, long long left, long long top, long long right, long long bottom, COLORREF c)
{
    const long long y0 = std::max<long long>(top, 0), y1 = std::min<long long>(bottom, dc->height);
    for (long long y = y0; y < y1; ++y)
        fill_span(dc, static_cast<int>(y), left, right, c);
}

long long ceil_div(long long a, long long b)  // b > 0
{
    return a >= 0 ? (a + b - 1) / b : -(-a / b);
}

// ---- One-pixel lines -----------------------------------------------------

// The step index along the major axis at which the minor offset first
// reaches k: the offset at step i is floor((2 i m + n - bias) / 2n).
long long first_step_with_offset(long long k, long long n, long long m, long long bias)
{
    if (k <= 0)
        return 0;
    if (m == 0)
        return n;  // never
    return ceil_div(2 * n * k - n + bias, 2 * m);
}

// Steps [lo, hi) whose minor coordinate, start + sign * offset, lies in [0, limit).
void clip_minor(long long start, int sign, long long limit, long long n, long long m, long long bias, long long* lo,
                long long* hi)
{
    long long a, b;  // offsets allowed: [a, b]
    if (sign > 0) {
        a = -start;
        b = limit - 1 - start;
    } else {
        a = start - (limit - 1);
        b = start;
    }
    if (b < 0) {
        *hi = *lo;
        return;
    }
    *lo = std::max(*lo, first_step_with_offset(a, n, m, bias));
    *hi = std::min(*hi, first_step_with_offset(b + 1, n, m, bias));
}

// Steps along a one-pixel line, setting pixels and marking the tiles it
// enters (the tile flag moves with the pixel, one tile across at a time).
struct LineWalk {
    uint32_t word;
    uint32_t* p;                      // the pixel at the current step
    ptrdiff_t major_step, minor_step;  // in words
    uint8_t* flag;                    // the current pixel's tile flag
    ptrdiff_t flag_major, flag_minor;  // in flags
    int major_sign, minor_sign;

    // Steps [lo, hi) with the error term's remainder at lo, all on the frame.
    template <typename Int, typename Keep>
    void run(long long lo, long long hi, long long remainder0, long long two_n0, long long two_m0, long long major0,
             long long minor0, Keep keep)
    {
        const Int two_n = static_cast<Int>(two_n0), two_m = static_cast<Int>(two_m0);
        Int remainder = static_cast<Int>(remainder0);
        // Positions inside the tile, counted in the direction of travel: a
        // step that takes one to kTileSize enters the next tile.
        constexpr int kInTile = (1 << kTileShift) - 1;
        int major_in = static_cast<int>(major_sign > 0 ? major0 & kInTile : kInTile - (major0 & kInTile));
        int minor_in = static_cast<int>(minor_sign > 0 ? minor0 & kInTile : kInTile - (minor0 & kInTile));
        *flag = 1;
        for (long long i = lo;;) {
            if (keep(i))
                *p = word;
            if (++i == hi)
                break;
            p += major_step;
            bool entered = false;  // another tile, marked once the step is whole
            if (++major_in > kInTile) {
                major_in = 0;
                flag += flag_major;
                entered = true;
            }
            remainder += two_m;
            if (remainder >= two_n) {
                remainder -= two_n;
                p += minor_step;
                if (++minor_in > kInTile) {
                    minor_in = 0;
                    flag += flag_minor;
                    entered = true;
                }
            }
            if (entered)
                *flag = 1;
        }
    }
};

// The one-pixel line from (x0, y0) towards (x1, y1), without its last pixel.
// When the exact position lies halfway between two pixels, the one with the
// lower minor coordinate is set, whichever way the line runs. `keep` is
// told each pixel's step index and keeps it or not (dashed pens).
template <typename Keep>
void thin_line(Context* dc, long long x0, long long y0, long long x1, long long y1, COLORREF c, Keep keep)
{
    const long long dx = x1 - x0, dy = y1 - y0;
    const bool x_major = std::llabs(dx) >= std::llabs(dy);
    const long long n = x_major ? std::llabs(dx) : std::llabs(dy);
    if (n == 0)
        return;
    const long long m = x_major ? std::llabs(dy) : std::llabs(dx);
    const int major_sign = (x_major ? dx : dy) > 0 ? 1 : -1;
    const int minor_sign = (x_major ? dy : dx) > 0 ? 1 : -1;
    const long long bias = minor_sign > 0 ? 1 : 0;
    const long long major0 = x_major ? x0 : y0, minor0 = x_major ? y0 : x0;
    const long long major_limit = x_major ? dc->width : dc->height;
    const long long minor_limit = x_major ? dc->height : dc->width;

    long long lo = 0, hi = n;
    const bool inside = x0 >= 0 && x0 < dc->width && x1 >= 0 && x1 < dc->width && y0 >= 0 && y0 < dc->height &&
                        y1 >= 0 && y1 < dc->height;
    if (!inside) {  // a line with both ends on the frame needs no clipping (nor its divisions)
        if (major_sign > 0) {
            lo = std::max(lo, -major0);
            hi = std::min(hi, major_limit - major0);
        } else {
            lo = std::max(lo, major0 - (major_limit - 1));
            hi = std::min(hi, major0 + 1);
        }
        if (lo >= hi)
            return;
        clip_minor(minor0, minor_sign, minor_limit, n, m, bias, &lo, &hi);
        if (lo >= hi)
            return;
    }

    // Incremental from step lo: numerator 2 i m + n - bias over 2n.
    const long long two_n = 2 * n, two_m = 2 * m;
    const long long numerator = 2 * lo * m + n - bias;
    const long long offset = lo == 0 ? 0 : numerator / two_n;  // n - bias < 2n
    const long long major = major0 + major_sign * lo, minor = minor0 + minor_sign * offset;
    LineWalk walk;
    walk.word = frame_word(c);
    walk.p = dc->bits + (x_major ? minor * dc->width + major : major * dc->width + minor);
    walk.major_step = (x_major ? 1 : dc->width) * major_sign;
    walk.minor_step = (x_major ? dc->width : 1) * minor_sign;
    const long long tile_x = (x_major ? major : minor) >> kTileShift, tile_y = (x_major ? minor : major) >> kTileShift;
    walk.flag = dc->painted + tile_y * dc->tiles_wide + tile_x;
    walk.flag_major = (x_major ? 1 : dc->tiles_wide) * major_sign;
    walk.flag_minor = (x_major ? dc->tiles_wide : 1) * minor_sign;
    walk.major_sign = major_sign;
    walk.minor_sign = minor_sign;
    // Small lines (all of them on a frame, bar freak end points) step in 32-bit arithmetic.
    if (two_n + two_m < (1LL << 30))
        walk.run<int32_t>(lo, hi, lo == 0 ? numerator : numerator % two_n, two_n, two_m, major, minor, keep);
    else
        walk.run<long long>(lo, hi, numerator % two_n, two_n, two_m, major, minor, keep);
}

struct EveryPixel {
    bool operator()(long long) const { return true; }
};

// ---- Filled polygons -----------------------------------------------------

struct Edge {
    long long x0, y0, x1, y1;  // y0 < y1
    int direction;              // +1 downward, -1 upward as given
};

std::vector<Edge> edge_buffer;
std::vector<std::pair<long long, int>> crossing_buffer;

// Fills the polygon by the alternate (odd crossings) or winding rule: row y
// meets an edge when y0 <= y < y1, at the exact x rounded up; pixels from a
// left crossing up to, not including, the right one.
void fill_polygon(Context* dc, const POINT* points, int count, bool winding, COLORREF c)
{
    if (count < 3)
        return;
    std::vector<Edge>& edges = edge_buffer;
    edges.clear();
    long long top = 0, bottom = 0;
    for (int i = 0; i < count; ++i) {
        const POINT& a = points[i];
        const POINT& b = points[(i + 1) % count];
        if (a.y == b.y)
            continue;
        Edge e = a.y < b.y ? Edge{a.x, a.y, b.x, b.y, 1} : Edge{b.x, b.y, a.x, a.y, -1};
        if (edges.empty()) {
            top = e.y0;
            bottom = e.y1;
        }
        top = std::min(top, e.y0);
        bottom = std::max(bottom, e.y1);
        edges.push_back(e);
    }
    if (edges.empty())
        return;
    top = std::max<long long>(top, 0);
    bottom = std::min<long long>(bottom, dc->height);
    std::vector<std::pair<long long, int>>& crossings = crossing_buffer;
    for (long long y = top; y < bottom; ++y) {
        crossings.clear();
        for (const Edge& e : edges) {
            if (y < e.y0 || y >= e.y1)
                continue;
            const long long x = e.x0 + ceil_div((y - e.y0) * (e.x1 - e.x0) - 0, e.y1 - e.y0);
            crossings.emplace_back(x, e.direction);
        }
        std::sort(crossings.begin(), crossings.end());
        if (!winding) {
            for (size_t i = 0; i + 1 < crossings.size(); i += 2)
                fill_span(dc, static_cast<int>(y), crossings[i].first, crossings[i + 1].first, c);
        } else {
            int turns = 0;
            for (size_t i = 0; i + 1 < crossings.size(); ++i) {
                turns += crossings[i].second;
                if (turns != 0)
                    fill_span(dc, static_cast<int>(y), crossings[i].first, crossings[i + 1].first, c);
            }
        }
    }
}

// ---- Pens ------------------------------------------------------------------

bool is_wide(const Object* pen)
{
    return (pen->style & PS_TYPE_MASK) == PS_GEOMETRIC && pen->width > 1;
}

int pen_width(const Object* pen) { return is_wide(pen) ? static_cast<int>(pen->width) : 1; }

// Dash pattern, on and off lengths in pixels (0: solid).
void dash_pattern(const Object* pen, int* on, int* off)
{
    const int unit = pen_width(pen);
    switch (pen->style & PS_STYLE_MASK) {
    case PS_DASH:
        *on = 3 * unit;
        *off = unit;
        break;
    case PS_DOT:
        *on = unit;
        *off = unit;
        break;
    default:
        *on = *off = 0;
        break;
    }
}

std::vector<POINT> shape_buffer;

void ellipse_quadrant(int width, int height, std::vector<POINT>& points);
std::vector<POINT> disc_buffer;

// The filled ellipse of a box, outline pixels included: on every row, from
// the leftmost to the rightmost of the box's ellipse points.
void fill_ellipse_box(Context* dc, long long left, long long top, int width, int height, COLORREF c)
{
    std::vector<POINT>& q = disc_buffer;
    ellipse_quadrant(width, height, q);
    // Quadrant points run from 3 o'clock upward; row offsets grow as x shrinks.
    long long last_row = -1;
    for (const POINT& p : q) {
        if (p.y == last_row)
            continue;
        last_row = p.y;
        const long long x_right = left + width / 2 + p.x, x_left = left + width - 1 - width / 2 - p.x;
        fill_span(dc, static_cast<int>(top + height / 2 + p.y), x_left, x_right + 1, c);
        fill_span(dc, static_cast<int>(top + height - 1 - height / 2 - p.y), x_left, x_right + 1, c);
    }
}

// A round cap or join: the disc of the pen's width on (x, y).
void fill_disc(Context* dc, long long x, long long y, int width, COLORREF c)
{
    fill_ellipse_box(dc, x - width / 2, y - width / 2, width, width, c);
}

// The two corners of a wide segment's flat end: side 0 on the right of the
// segment's direction as the screen shows it (y downward), side 1 on its left.
struct Face {
    POINT side[2];
};

// One segment of a wide pen from a to b (a != b), and its two end faces.
// Along an axis it is the box of the pen's width (the half below or right of
// the line rounded down), lengthened by half the width at a square cap.
// Otherwise a quadrilateral whose corners are the end points moved across
// the line by the two halves of the width, each half rounded to whole pixels
// separately (the wider one on side 1).
//
// The faces are those of the segment without square caps, where the joins
// take them: the corners at each end, except that a box's end face stands one
// pixel back from b, on its last row or column of pixels.
struct WideSegment {
    POINT corner[4];  // start side 0, start side 1, end side 1, end side 0
    bool box;         // along an axis: corner[0] and corner[2] are opposite box corners
    POINT end_step;   // for a box, the unit step from a to b; else (0, 0)
    Face start() const { return Face{{corner[0], corner[1]}}; }
    Face end() const
    {
        return Face{{{corner[3].x - end_step.x, corner[3].y - end_step.y},
                     {corner[2].x - end_step.x, corner[2].y - end_step.y}}};
    }
};

WideSegment wide_segment_shape(POINT a, POINT b, int width, bool square_start, bool square_end)
{
    const long long dx = static_cast<long long>(b.x) - a.x, dy = static_cast<long long>(b.y) - a.y;
    WideSegment s;
    s.box = dx == 0 || dy == 0;
    s.end_step = {s.box ? (dx > 0) - (dx < 0) : 0, s.box ? (dy > 0) - (dy < 0) : 0};
    if (dy == 0) {
        LONG left = std::min(a.x, b.x), right = std::max(a.x, b.x);
        const LONG top = a.y - width / 2, bottom = top + width;
        if ((square_start && dx > 0) || (square_end && dx < 0))
            left -= width / 2;
        if ((square_end && dx > 0) || (square_start && dx < 0))
            right += width / 2;
        const LONG first = dx > 0 ? left : right, last = dx > 0 ? right : left;
        s.corner[0] = {first, bottom};
        s.corner[1] = {first, top};
        s.corner[2] = {last, top};
        s.corner[3] = {last, bottom};
        if (dx < 0)
            std::swap(s.corner[0], s.corner[1]), std::swap(s.corner[2], s.corner[3]);
        return s;
    }
    if (dx == 0) {
        LONG top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
        const LONG left = a.x - width / 2, right = left + width;
        if ((square_start && dy > 0) || (square_end && dy < 0))
            top -= width / 2;
        if ((square_end && dy > 0) || (square_start && dy < 0))
            bottom += width / 2;
        const LONG first = dy > 0 ? top : bottom, last = dy > 0 ? bottom : top;
        s.corner[0] = {left, first};
        s.corner[1] = {right, first};
        s.corner[2] = {right, last};
        s.corner[3] = {left, last};
        if (dy < 0)
            std::swap(s.corner[0], s.corner[1]), std::swap(s.corner[2], s.corner[3]);
        return s;
    }
    const double length = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    const double width_x = width * static_cast<double>(std::llabs(dy)) / length;
    const double width_y = width * static_cast<double>(std::llabs(dx)) / length;
    POINT narrow = {static_cast<LONG>(std::floor(width_x / 2 + 0.5)), static_cast<LONG>(std::floor(width_y / 2 + 0.5))};
    POINT wide = {static_cast<LONG>(std::floor((width_x + 1) / 2 + 0.5)),
                  static_cast<LONG>(std::floor((width_y + 1) / 2 + 0.5))};
    if (dx < 0) {
        wide.y = -wide.y;
        narrow.y = -narrow.y;
    }
    if (dy < 0) {
        std::swap(narrow, wide);
        narrow.x = -narrow.x;
        wide.x = -wide.x;
    }
    s.corner[0] = {a.x - narrow.x, a.y + narrow.y};
    s.corner[1] = {a.x + wide.x, a.y - wide.y};
    s.corner[2] = {b.x + wide.x, b.y - wide.y};
    s.corner[3] = {b.x - narrow.x, b.y + narrow.y};
    if (square_start) {
        s.corner[0].x -= narrow.y;
        s.corner[1].x -= narrow.y;
        s.corner[0].y -= narrow.x;
        s.corner[1].y -= narrow.x;
    }
    if (square_end) {
        s.corner[2].x += wide.y;
        s.corner[3].x += wide.y;
        s.corner[2].y += wide.x;
        s.corner[3].y += wide.x;
    }
    return s;
}

void fill_wide_segment(Context* dc, const WideSegment& s, COLORREF c)
{
    if (s.box) {
        fill_box(dc, std::min(s.corner[0].x, s.corner[2].x), std::min(s.corner[0].y, s.corner[2].y),
                 std::max(s.corner[0].x, s.corner[2].x), std::max(s.corner[0].y, s.corner[2].y), c);
        return;
    }
    fill_polygon(dc, s.corner, 4, false, c);
}

// One segment with the caps it is given; returns its shape without square
// caps, for the joins.
WideSegment wide_segment(Context* dc, const Object* pen, POINT a, POINT b, bool cap_start, bool cap_end)
{
    const COLORREF c = pen->colour;
    const int width = static_cast<int>(pen->width);
    const DWORD cap = pen->style & PS_ENDCAP_MASK;
    const bool square_start = cap_start && cap == PS_ENDCAP_SQUARE, square_end = cap_end && cap == PS_ENDCAP_SQUARE;
    const WideSegment plain = wide_segment_shape(a, b, width, false, false);
    fill_wide_segment(dc, square_start || square_end ? wide_segment_shape(a, b, width, square_start, square_end) : plain, c);
    if (cap == PS_ENDCAP_ROUND) {
        if (cap_start)
            fill_disc(dc, a.x, a.y, width, c);
        if (cap_end)
            fill_disc(dc, b.x, b.y, width, c);
    }
    return plain;
}

// A mitre whose point lies further from the vertex than this many pen
// widths is cut to a bevel (a limit of 10 on the ratio of the mitre's length
// to the pen's width, measured to the point the join's corners give).
constexpr double kMiterReach = 5.0;

long long cross(long long ax, long long ay, long long bx, long long by) { return ax * by - ay * bx; }

// The join at b of the segment from a, ending in face `in`, and the segment
// to c, starting with face `out`: a disc for round joins; otherwise the
// polygon through the inner corner of `in`, the inner corner of `out`, the
// outer corner of `in`, for a mitre the point where the two outer sides
// meet, and the outer corner of `out`. That polygon crosses itself; filled by
// the winding rule it covers the bevel outside the vertex and the wedge
// between the two faces inside it.
void wide_join(Context* dc, const Object* pen, POINT a, POINT b, POINT c, const Face& in, const Face& out)
{
    const COLORREF colour = pen->colour;
    const int width = static_cast<int>(pen->width);
    const DWORD join = pen->style & PS_JOIN_MASK;
    if (join == PS_JOIN_ROUND) {
        fill_disc(dc, b.x, b.y, width, colour);
        return;
    }
    const long long d1x = static_cast<long long>(b.x) - a.x, d1y = static_cast<long long>(b.y) - a.y;
    const long long d2x = static_cast<long long>(c.x) - b.x, d2y = static_cast<long long>(c.y) - b.y;
    const long long turn = cross(d1x, d1y, d2x, d2y);
    if (turn == 0)
        return;
    // The outer side is the one the path turns away from: a positive turn
    // bends to the right as the screen shows it.
    const int outer = turn > 0 ? 1 : 0;
    const POINT p = in.side[outer], q = out.side[outer];
    POINT corners[5];
    int count = 0;
    corners[count++] = in.side[1 - outer];
    corners[count++] = out.side[1 - outer];
    corners[count++] = p;
    if (join == PS_JOIN_MITER) {
        // Where the outer side through p along the first segment meets the
        // one through q along the second.
        const double t = static_cast<double>(cross(q.x - p.x, q.y - p.y, d2x, d2y)) / static_cast<double>(turn);
        const double mx = p.x + t * static_cast<double>(d1x), my = p.y + t * static_cast<double>(d1y);
        const double ex = mx - b.x, ey = my - b.y, reach = kMiterReach * width;
        if (ex * ex + ey * ey <= reach * reach)
            corners[count++] = {static_cast<LONG>(std::floor(mx + 0.5)), static_cast<LONG>(std::floor(my + 0.5))};
    }
    corners[count++] = q;
    fill_polygon(dc, corners, count, true, colour);
}

// Cuts a segment into its dashes and hands each on; `phase` carries the
// pattern position from segment to segment.
template <typename Draw>
void dashed(POINT a, POINT b, int on, int off, long long* phase, Draw draw)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    const int period = on + off;
    double done = 0;
    while (done < length) {
        const long long at = *phase % period;
        const double piece = std::min<double>(length - done, static_cast<double>(at < on ? on - at : period - at));
        if (at < on) {
            const POINT p = {static_cast<LONG>(std::lround(a.x + dx * done / length)),
                             static_cast<LONG>(std::lround(a.y + dy * done / length))};
            const POINT q = {static_cast<LONG>(std::lround(a.x + dx * (done + piece) / length)),
                             static_cast<LONG>(std::lround(a.y + dy * (done + piece) / length))};
            draw(p, q);
        }
        done += piece;
        *phase += static_cast<long long>(std::ceil(piece));
    }
}

std::vector<POINT> path_buffer;
std::vector<WideSegment> segment_buffer;

// A wide path of no length: the disc of a round cap when it is open, of a
// round join when it is closed, else nothing.
void wide_dot(Context* dc, const Object* pen, POINT p, bool closed)
{
    const bool round = closed ? (pen->style & PS_JOIN_MASK) == PS_JOIN_ROUND
                              : (pen->style & PS_ENDCAP_MASK) == PS_ENDCAP_ROUND;
    if (round)
        fill_disc(dc, p.x, p.y, static_cast<int>(pen->width), pen->colour);
}

// Draws the polyline through points with the pen selected in dc; closed
// joins the last point to the first.
void pen_lines(Context* dc, const POINT* points, int count, bool closed)
{
    const Object* pen = dc->pen;
    if (!pen || pen->null_object || count < 1)
        return;
    int on = 0, off = 0;
    dash_pattern(pen, &on, &off);
    const int segments = closed ? count : count - 1;
    if (!is_wide(pen)) {
        long long phase = 0;
        // A geometric pen of one pixel also sets the end pixel of a slanted
        // segment (not of one along an axis); a cosmetic pen never does.
        const bool end_pixel = (pen->style & PS_TYPE_MASK) == PS_GEOMETRIC;
        for (int i = 0; i < segments; ++i) {
            const POINT a = points[i], b = points[(i + 1) % count];
            if (!on) {
                thin_line(dc, a.x, a.y, b.x, b.y, pen->colour, EveryPixel());
                if (end_pixel && a.x != b.x && a.y != b.y)
                    put(dc, b.x, b.y, pen->colour);
                continue;
            }
            const long long start = phase;
            const long long steps = std::max(std::llabs(static_cast<long long>(b.x) - a.x),
                                             std::llabs(static_cast<long long>(b.y) - a.y));
            thin_line(dc, a.x, a.y, b.x, b.y, pen->colour,
                      [&](long long i) { return (start + i) % (on + off) < on; });
            phase += steps;
        }
        return;
    }
    if (on) {
        long long phase = 0;
        for (int i = 0; i < segments; ++i) {
            const POINT a = points[i], b = points[(i + 1) % count];
            dashed(a, b, on, off, &phase, [&](POINT p, POINT q) {
                if (p.x != q.x || p.y != q.y)
                    wide_segment(dc, pen, p, q, true, true);
                else
                    wide_dot(dc, pen, p, false);
            });
        }
        return;
    }
    // Segments of no length are skipped; each vertex joins the segments on either side of it.
    std::vector<POINT>& path = path_buffer;
    path.clear();
    for (int i = 0; i < count; ++i)
        if (path.empty() || points[i].x != path.back().x || points[i].y != path.back().y)
            path.push_back(points[i]);
    if (closed && path.size() > 1 && path.front().x == path.back().x && path.front().y == path.back().y)
        path.pop_back();
    const int n = static_cast<int>(path.size());
    if (n == 1) {
        wide_dot(dc, pen, path[0], closed);
        return;
    }
    const int pieces = closed ? n : n - 1;
    std::vector<WideSegment>& shapes = segment_buffer;
    shapes.clear();
    for (int i = 0; i < pieces; ++i)
        shapes.push_back(wide_segment(dc, pen, path[i], path[(i + 1) % n], !closed && i == 0,
                                      !closed && i == pieces - 1));
    for (int i = closed ? 0 : 1; i < pieces; ++i) {
        const int before = (i + pieces - 1) % pieces;
        wide_join(dc, pen, path[before], path[i], path[(i + 1) % n], shapes[before].end(), shapes[i].start());
    }
}

// ---- Ellipses --------------------------------------------------------------

std::vector<POINT> quadrant_buffer;
std::vector<POINT> arc_buffer;

// The points of the ellipse through the outer pixels of a width x height box,
// for the quadrant from 3 o'clock to 12 o'clock, relative to the box centre
// (width / 2, height / 2) with y upward. Integer midpoint stepping: the
// error term picks, at each step, x, y or both.
void ellipse_quadrant(int width, int height, std::vector<POINT>& points)
{
    points.clear();
    const long long a = width - 1, b = height - 1;
    const long long b_odd = b & 1;
    const long long step_x = 8 * b * b, step_y = 8 * a * a;
    long long ex = 4 * b * b * (1 - a), ey = 4 * a * a * (1 + b_odd);
    long long error = ex + ey + a * a * b_odd;
    long long x = a, y = height / 2;
    while (x >= width / 2) {
        points.push_back({static_cast<LONG>(x - width / 2), static_cast<LONG>(y - height / 2)});
        const long long twice = 2 * error;
        if (twice >= ex) {
            --x;
            ex += step_x;
            error += ex;
        }
        if (twice <= ey) {
            ++y;
            ey += step_y;
            error += ey;
        }
    }
}

// Where, counting quadrant points counter-clockwise from 3 o'clock, the
// direction (x, y) (y upward) is first reached.
int direction_index(const std::vector<POINT>& q, long long x, long long y)
{
    const int count = static_cast<int>(q.size());
    int i = 0;
    if (y >= 0) {
        if (x >= 0) {
            while (i < count && !(q[i].x * y <= q[i].y * x))
                ++i;
            return i;
        }
        while (i < count && !(q[i].x * y < q[i].y * -x))
            ++i;
        return 2 * count - i;
    }
    if (x < 0) {
        while (i < count && !(q[i].x * -y <= q[i].y * -x))
            ++i;
        return 2 * count + i;
    }
    while (i < count && !(q[i].x * -y < q[i].y * x))
        ++i;
    return 4 * count - i;
}

// The screen points of the arc of the box's ellipse counter-clockwise from
// the start direction to the end direction (each seen from the centre).
void arc_points(const RECT& box, POINT start, POINT end, std::vector<POINT>& out)
{
    const int width = box.right - box.left, height = box.bottom - box.top;
    std::vector<POINT>& q = quadrant_buffer;
    ellipse_quadrant(width, height, q);
    out.clear();
    const int count = static_cast<int>(q.size());
    if (!count)
        return;
    const long long cx = box.left + width / 2, cy = box.top + height / 2;
    const int first = direction_index(q, start.x - cx, cy - start.y);
    int last = direction_index(q, end.x - cx, cy - end.y);
    if (last <= first)
        last += 4 * count;
    for (int i = first; i < last; ++i) {
        const int k = i % count;
        const POINT p = q[k], r = q[count - 1 - k];
        switch ((i / count) % 4) {
        case 0: out.push_back({box.left + width / 2 + p.x, box.bottom - 1 - height / 2 - p.y}); break;
        case 1: out.push_back({box.right - 1 - width / 2 - r.x, box.bottom - 1 - height / 2 - r.y}); break;
        case 2: out.push_back({box.right - 1 - width / 2 - p.x, box.top + height / 2 + p.y}); break;
        default: out.push_back({box.left + width / 2 + r.x, box.top + height / 2 + r.y}); break;
        }
    }
}

RECT normalised(int left, int top, int right, int bottom)
{
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

BOOL draw_arc(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye, bool pie)
{
    if (!dc)
        return FALSE;
    const RECT box = normalised(left, top, right, bottom);
    if (box.right - box.left < 1 || box.bottom - box.top < 1)
        return TRUE;
    std::vector<POINT>& points = arc_buffer;
    arc_points(box, {xs, ys}, {xe, ye}, points);
    if (pie) {
        points.push_back({box.left + (box.right - box.left) / 2, box.top + (box.bottom - box.top) / 2});
        if (dc->brush && !dc->brush->null_object)
            fill_polygon(dc, points.data(), static_cast<int>(points.size()), false, dc->brush->colour);
    }
    pen_lines(dc, points.data(), static_cast<int>(points.size()), pie);
    return TRUE;
}

} // namespace

HGDIOBJ GetStockObject(int which)
{
    return which >= 0 && which <= NULL_PEN ? &stock_objects[which] : nullptr;
}

BOOL DeleteObject(HGDIOBJ object)
{
    if (!object)
        return FALSE;
    if (object->pooled)
        return FALSE;  // deleted twice
    if (object->stock)
        return TRUE;
    pool.take_back(object);
    return TRUE;
}

HPEN CreatePen(int style, int width, COLORREF colour)
{
    return pool.make(Object{ObjectKind::Pen, false, colour, static_cast<DWORD>(style) & PS_STYLE_MASK,
                                static_cast<DWORD>(width < 0 ? 0 : width), (style & PS_STYLE_MASK) == PS_NULL,
                                false});
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD, const DWORD*)
{
    const bool null_pen = (style & PS_STYLE_MASK) == PS_NULL || (brush && brush->lbStyle == BS_NULL);
    return pool.make(Object{ObjectKind::Pen, false, brush ? brush->lbColor : 0, style, width, null_pen, false});
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    return pool.make(Object{ObjectKind::Brush, false, colour, 0, 0, false, false});
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    if (!dc || !object)
        return nullptr;
    HGDIOBJ& slot = object->kind == ObjectKind::Pen ? dc->pen : dc->brush;
    HGDIOBJ previous = slot;
    slot = object;
    return previous;
}

int FillRect(HDC dc, const RECT* r, HBRUSH brush)
{
    if (!dc || !r || !brush || brush->null_object)
        return 0;
    // An inverted side keeps the pixel it starts on and leaves the one it ends on.
    const long long left = r->left <= r->right ? r->left : r->right + 1LL;
    const long long right = r->left <= r->right ? r->right : r->left + 1LL;
    const long long top = r->top <= r->bottom ? r->top : r->bottom + 1LL;
    const long long bottom = r->top <= r->bottom ? r->bottom : r->top + 1LL;
    fill_box(dc, left, top, right, bottom, brush->colour);
    return 1;
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF colour)
{
    if (!dc)
        return FALSE;
    put(dc, x, y, colour);
    return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous)
{
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->position;
    dc->position = {x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y)
{
    if (!dc)
        return FALSE;
    const Object* pen = dc->pen;
    const POINT from = dc->position;
    dc->position = {x, y};
    if ((pen->style & PS_TYPE_MASK) == PS_COSMETIC && (pen->style & PS_STYLE_MASK) == PS_SOLID) {
        thin_line(dc, from.x, from.y, x, y, pen->colour, EveryPixel());  // the hot path
        return TRUE;
    }
    const POINT line[2] = {from, {x, y}};
    pen_lines(dc, line, 2, false);
    return TRUE;
}

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int x_start, int y_start, int x_end, int y_end)
{
    return draw_arc(dc, left, top, right, bottom, x_start, y_start, x_end, y_end, false);
}

BOOL Pie(HDC dc, int left, int top, int right, int bottom, int x_start, int y_start, int x_end, int y_end)
{
    return draw_arc(dc, left, top, right, bottom, x_start, y_start, x_end, y_end, true);
}

BOOL Polygon(HDC dc, const POINT* points, int count)
{
    if (!dc || !points || count < 2)
        return FALSE;
    if (dc->brush && !dc->brush->null_object)
        fill_polygon(dc, points, count, false, dc->brush->colour);
    pen_lines(dc, points, count, true);
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    if (!dc)
        return FALSE;
    const RECT r = normalised(left, top, right, bottom);
    const bool outline = dc->pen && !dc->pen->null_object;
    if (dc->brush && !dc->brush->null_object) {
        if (outline)
            fill_box(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, dc->brush->colour);
        else
            fill_box(dc, r.left, r.top, r.right - 1, r.bottom - 1, dc->brush->colour);
    }
    if (outline && r.right > r.left && r.bottom > r.top) {
        // Counter-clockwise as the screen shows it, as the platform goes round:
        // the joins of a wide pen depend on the direction.
        const POINT corners[4] = {{r.left, r.top}, {r.left, r.bottom - 1}, {r.right - 1, r.bottom - 1},
                                  {r.right - 1, r.top}};
        pen_lines(dc, corners, 4, true);
    }
    return TRUE;
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), tiles_wide_((width + kTileSize - 1) >> kTileShift),
      tiles_high_((height + kTileSize - 1) >> kTileShift), words_(static_cast<size_t>(width) * height, 0),
      painted_(static_cast<size_t>(tiles_wide_) * tiles_high_, 0),
      dc_(new Context{words_.data(), width, height, painted_.data(), tiles_wide_, &stock_objects[BLACK_PEN],
                      &stock_objects[WHITE_BRUSH], {0, 0}})
{
}

Canvas::~Canvas() { delete dc_; }

bool Canvas::changed() const
{
    return std::find(painted_.begin(), painted_.end(), 1) != painted_.end();
}

namespace {

long long area(const RECT& r) { return static_cast<long long>(r.right - r.left) * (r.bottom - r.top); }

bool overlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT bound(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

} // namespace

void Canvas::take_changes(std::vector<RECT>* boxes)
{
    const size_t first_box = boxes->size();
    // Along each tile row, the runs of painted tiles; a run goes on over a
    // gap narrower than a box's cost. A run lengthens the box above it when
    // that box is the only one it touches and their bounds waste less than a
    // box's cost, without reaching over any other box or run; else it
    // starts a box of its own.
    constexpr int kGapTiles = (kCallPixels - 1) / (kTileSize * kTileSize);
    std::vector<RECT> runs;
    std::vector<size_t> open, next_open;  // boxes reaching the row above, and this row
    for (int ty = 0; ty < tiles_high_; ++ty) {
        uint8_t* flags = &painted_[static_cast<size_t>(ty) * tiles_wide_];
        const LONG top = ty << kTileShift, bottom = std::min((ty + 1) << kTileShift, height_);
        runs.clear();
        for (int tx = 0; tx < tiles_wide_;) {
            if (!flags[tx]) {
                ++tx;
                continue;
            }
            const int first = tx;
            int end = tx;  // one past the run's last painted tile
            for (int gap = 0; tx < tiles_wide_ && gap <= kGapTiles; ++tx) {
                if (flags[tx]) {
                    flags[tx] = 0;
                    end = tx + 1;
                    gap = 0;
                } else {
                    ++gap;
                }
            }
            tx = end;
            runs.push_back(RECT{first << kTileShift, top, std::min(end << kTileShift, width_), bottom});
        }
        next_open.clear();
        for (size_t r = 0; r < runs.size(); ++r) {
            const RECT& run = runs[r];
            size_t above = SIZE_MAX;
            int touched = 0;
            for (size_t b : open)
                if ((*boxes)[b].left < run.right && run.left < (*boxes)[b].right) {
                    above = b;
                    ++touched;
                }
            bool joined = false;
            if (touched == 1 && std::find(next_open.begin(), next_open.end(), above) == next_open.end()) {
                const RECT joint = bound((*boxes)[above], run);
                bool clear = area(joint) - area((*boxes)[above]) - area(run) <= kCallPixels;
                for (size_t b = first_box; clear && b < boxes->size(); ++b)
                    clear = b == above || !overlap(joint, (*boxes)[b]);
                for (size_t o = 0; clear && o < runs.size(); ++o)
                    clear = o == r || !overlap(joint, runs[o]);
                if (clear) {
                    (*boxes)[above] = joint;
                    next_open.push_back(above);
                    joined = true;
                }
            }
            if (!joined) {
                boxes->push_back(run);
                next_open.push_back(boxes->size() - 1);
            }
        }
        open.swap(next_open);
    }
    // Many boxes cost more than one round them all when they fill it well.
    const size_t count = boxes->size() - first_box;
    if (count < 2)
        return;
    RECT all = (*boxes)[first_box];
    long long covered = 0;
    for (size_t i = first_box; i < boxes->size(); ++i) {
        covered += area((*boxes)[i]);
        all = bound(all, (*boxes)[i]);
    }
    if (kCallPixels + area(all) <= static_cast<long long>(count) * kCallPixels + covered) {
        boxes->resize(first_box);
        boxes->push_back(all);
    }
}

int live_objects() { return live; }

} // namespace softgdi

// What the drawing layer's call log drew, read as marks on the window: each
// line, point, arc and fill with the pen and brush it was drawn in.
//
// The log holds GDI calls ("CreatePen 0 0 16777215", "SelectObject 3",
// "MoveToEx 3 4", "LineTo 9 9", ...). A LogReader follows the objects the
// layer creates, selects and deletes, so a mark carries the colour it really
// shows in, however the layer came by its pen and brush. Tests predict marks
// from colour indices and compare them with what a mode drew.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "modes/mode.h"
#include "xdraw/color.h"
#include "xdraw/gdi.h"

namespace marks {

// One logged call: its name and numbers.
struct Call {
    std::string name;
    std::vector<long long> args;
    // Argument i as the int it was logged from; every coordinate, width and colour fits.
    int arg(size_t i) const { return static_cast<int>(args.at(i)); }
};

inline Call read_call(const std::string& line)
{
    Call call;
    const size_t space = line.find(' ');
    call.name = line.substr(0, space);
    if (space == std::string::npos)
        return call;
    const char* p = line.c_str() + space;
    for (char* end = nullptr;; p = end) {
        const long long v = std::strtoll(p, &end, 10);
        if (end == p)
            return call;
        call.args.push_back(v);
    }
}

// The colour a colour index is drawn in: ramp slots 0..ramp_count-1, then white and black.
inline COLORREF table_colour(int index)
{
    return RGB(colour_table.red_table[index], colour_table.green_table[index], colour_table.blue_table[index]);
}

// The first ramp slot drawn in this colour; -1 for a colour outside the ramp.
inline int ramp_slot_of(COLORREF colour)
{
    for (int slot = 0; slot < colour_table.ramp_count; ++slot)
        if (table_colour(slot) == colour)
            return slot;
    return -1;
}

// The first colour index, white and black included, drawn in this colour; -1 for none.
inline int table_index_of(COLORREF colour)
{
    for (int index = 0; index < colour_table.ramp_count + 2; ++index)
        if (table_colour(index) == colour)
            return index;
    return -1;
}

// A pen as it was created: the one-pixel solid pen of a foreground colour is
// style 0 width 0; wide pens carry their PS_GEOMETRIC style bits.
struct Pen {
    unsigned style = 0;
    int width = 0;
    COLORREF colour = 0;
    bool operator==(const Pen& o) const { return style == o.style && width == o.width && colour == o.colour; }
    bool operator!=(const Pen& o) const { return !(*this == o); }
};

// The one-pixel pen XSetForeground selects for a colour index.
inline Pen thin_pen(int index) { return Pen{0, 0, table_colour(index)}; }

enum class Kind { Clear, Line, Point, Arc, Pie, Polygon, Rectangle };

// One drawing call's mark. `at` holds its numbers as logged:
//   Clear, Rectangle  left top right bottom
//   Line              x1 y1 x2 y2
//   Point             x y
//   Arc, Pie          the box and the start and end points GDI takes (eight numbers)
//   Polygon           x y of every corner
struct Mark {
    Kind kind = Kind::Clear;
    std::vector<int> at;
    Pen pen;              // lines and arcs, and the outlines of pies, polygons and rectangles
    COLORREF colour = 0;  // what it shows in: the pen's colour, the pixel's, the brush's for a fill, black for a clear

    int operator[](size_t i) const { return at.at(i); }
    bool is(Kind k) const { return kind == k; }
    bool is_fill() const { return kind == Kind::Pie || kind == Kind::Polygon || kind == Kind::Rectangle; }
};

// Two marks are alike when they would leave the same pixels.
inline bool operator==(const Mark& a, const Mark& b)
{
    if (a.kind != b.kind || a.at != b.at)
        return false;
    switch (a.kind) {
    case Kind::Clear:
        return true;
    case Kind::Point:
        return a.colour == b.colour;
    case Kind::Line:
    case Kind::Arc:
        return a.pen == b.pen;
    default:
        return a.pen == b.pen && a.colour == b.colour;
    }
}
inline bool operator!=(const Mark& a, const Mark& b) { return !(a == b); }

inline std::string colour_text(COLORREF c)
{
    char text[32];
    const int index = table_index_of(c);
    if (index >= 0)
        std::snprintf(text, sizeof text, "#%06x(index %d)", static_cast<unsigned>(c), index);
    else
        std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(c));
    return text;
}

inline std::string to_string(const Mark& m)
{
    static const char* const kNames[] = {"clear", "line", "point", "arc", "pie", "polygon", "rectangle"};
    std::string text = kNames[static_cast<int>(m.kind)];
    for (int v : m.at)
        text += " " + std::to_string(v);
    if (m.kind == Kind::Point || m.is_fill())
        text += " in " + colour_text(m.colour);
    if (m.kind != Kind::Point && m.kind != Kind::Clear) {
        text += " pen " + colour_text(m.pen.colour);
        if (m.pen.width != 0 || m.pen.style != 0)
            text += " width " + std::to_string(m.pen.width) + " style " + std::to_string(m.pen.style);
    }
    return text;
}

inline std::ostream& operator<<(std::ostream& out, const Mark& m) { return out << to_string(m); }
inline std::ostream& operator<<(std::ostream& out, const Pen& p)
{
    return out << "pen " << colour_text(p.colour) << " width " << p.width << " style " << p.style;
}

// Reads call logs into marks. The reader keeps the objects and selections it
// has seen, so the lines of one start and its ticks are read in order, piece
// by piece, by one reader; it must see the log from the attachment of the
// drawing surface (object numbers count from the attachment of the log).
class LogReader {
public:
    std::vector<Mark> read(const std::vector<std::string>& lines)
    {
        std::vector<Mark> out;
        selected_.clear();
        for (const std::string& line : lines)
            read_line(line, out);
        return out;
    }

    const Pen& pen() const { return pen_; }
    COLORREF brush() const { return brush_; }
    // Every pen selected while the last read's lines were made, in order: also
    // the pens a later selection replaced before anything was drawn in them.
    const std::vector<Pen>& pens_selected() const { return selected_; }

private:
    struct Object {
        bool is_pen;
        Pen pen;
        COLORREF brush;
    };

    void read_line(const std::string& line, std::vector<Mark>& out)
    {
        const Call c = read_call(line);
        if (c.name == "CreatePen" || c.name == "ExtCreatePen") {
            objects_[++created_] = Object{true, Pen{static_cast<unsigned>(c.arg(0)), c.arg(1),
                                                    static_cast<COLORREF>(c.args.at(2))},
                                          0};
        } else if (c.name == "CreateSolidBrush") {
            objects_[++created_] = Object{false, Pen{}, static_cast<COLORREF>(c.args.at(0))};
        } else if (c.name == "SelectObject") {
            const auto found = objects_.find(c.arg(0));
            if (found != objects_.end()) {
                if (found->second.is_pen) {
                    pen_ = found->second.pen;
                    selected_.push_back(pen_);
                } else {
                    brush_ = found->second.brush;
                }
            }
        } else if (c.name == "DeleteObject") {
            objects_.erase(c.arg(0));
        } else if (c.name == "FillRect") {
            out.push_back(mark(Kind::Clear, c, 0, RGB(0, 0, 0)));
        } else if (c.name == "MoveToEx") {
            x_ = c.arg(0);
            y_ = c.arg(1);
        } else if (c.name == "LineTo") {
            Mark m{Kind::Line, {x_, y_, c.arg(0), c.arg(1)}, pen_, pen_.colour};
            x_ = c.arg(0);
            y_ = c.arg(1);
            out.push_back(m);
        } else if (c.name == "SetPixelV") {
            Mark m{Kind::Point, {c.arg(0), c.arg(1)}, pen_, static_cast<COLORREF>(c.args.at(2))};
            out.push_back(m);
        } else if (c.name == "Arc") {
            out.push_back(mark(Kind::Arc, c, 0, pen_.colour));
        } else if (c.name == "Pie") {
            out.push_back(mark(Kind::Pie, c, 0, brush_));
        } else if (c.name == "Rectangle") {
            out.push_back(mark(Kind::Rectangle, c, 0, brush_));
        } else if (c.name == "Polygon") {
            out.push_back(mark(Kind::Polygon, c, 1, brush_));
        }
    }

    Mark mark(Kind kind, const Call& c, size_t first, COLORREF colour) const
    {
        Mark m{kind, {}, pen_, colour};
        for (size_t i = first; i < c.args.size(); ++i)
            m.at.push_back(c.arg(i));
        return m;
    }

    std::map<int, Object> objects_;
    int created_ = 0;
    Pen pen_;
    COLORREF brush_ = 0;
    std::vector<Pen> selected_;
    int x_ = 0, y_ = 0;  // the current position MoveToEx and LineTo leave
};

// The marks of one kind, in order.
inline std::vector<Mark> only(const std::vector<Mark>& drawn, Kind kind)
{
    std::vector<Mark> out;
    std::copy_if(drawn.begin(), drawn.end(), std::back_inserter(out), [&](const Mark& m) { return m.kind == kind; });
    return out;
}
inline std::vector<Mark> lines(const std::vector<Mark>& drawn) { return only(drawn, Kind::Line); }
inline std::vector<Mark> points(const std::vector<Mark>& drawn) { return only(drawn, Kind::Point); }
inline std::vector<Mark> fills(const std::vector<Mark>& drawn)
{
    std::vector<Mark> out;
    std::copy_if(drawn.begin(), drawn.end(), std::back_inserter(out), [](const Mark& m) { return m.is_fill(); });
    return out;
}
inline size_t count(const std::vector<Mark>& drawn, Kind kind)
{
    return static_cast<size_t>(std::count_if(drawn.begin(), drawn.end(), [&](const Mark& m) { return m.kind == kind; }));
}

// The colours the marks show in, each change of colour once: the sequence of
// foregrounds a mode drew with.
inline std::vector<COLORREF> colour_changes(const std::vector<Mark>& drawn)
{
    std::vector<COLORREF> out;
    for (const Mark& m : drawn)
        if (m.kind != Kind::Clear && (out.empty() || out.back() != m.colour))
            out.push_back(m.colour);
    return out;
}

// Predicted marks, in table colours.
inline Mark clear(int width, int height) { return Mark{Kind::Clear, {0, 0, width, height}, Pen{}, RGB(0, 0, 0)}; }
inline Mark line(int x1, int y1, int x2, int y2, const Pen& pen) { return Mark{Kind::Line, {x1, y1, x2, y2}, pen, pen.colour}; }
inline Mark line(int x1, int y1, int x2, int y2, int index) { return line(x1, y1, x2, y2, thin_pen(index)); }
inline Mark point(int x, int y, int index) { return Mark{Kind::Point, {x, y}, Pen{}, table_colour(index)}; }
inline Mark rectangle(int left, int top, int right, int bottom, int index)
{
    return Mark{Kind::Rectangle, {left, top, right, bottom}, thin_pen(index), table_colour(index)};
}
inline Mark polygon(const std::vector<int>& xy, int index)
{
    return Mark{Kind::Polygon, xy, thin_pen(index), table_colour(index)};
}
// Arcs and pies by the eight numbers GDI takes (the drawing layer's arc geometry).
inline Mark arc(const std::vector<int>& box_and_ends, const Pen& pen)
{
    return Mark{Kind::Arc, box_and_ends, pen, pen.colour};
}
inline Mark pie(const std::vector<int>& box_and_ends, int index)
{
    return Mark{Kind::Pie, box_and_ends, thin_pen(index), table_colour(index)};
}

// The eight numbers the drawing layer gives GDI for an X arc in the box x, y,
// width, height from angle1 over angle2 (1/64 degree, anticlockwise from three
// o'clock): the box, then the start and end points on the ellipse, truncated.
inline std::vector<int> arc_numbers(int x, int y, int width, int height, int angle1, int angle2)
{
    const double radians_per_unit = 0.000272707695624114;  // 1/64 degree, measured the way y grows down
    const double cx = x + (width >> 1), cy = y + (height >> 1), rx = width * 0.5, ry = height * 0.5;
    const double t1 = (kFullCircle - angle1) * radians_per_unit, t2 = (kFullCircle - angle2) * radians_per_unit;
    return {x, y, x + width, y + height, static_cast<int>(cx + rx * std::cos(t1)),
            static_cast<int>(cy + ry * std::sin(t1)), static_cast<int>(cx + rx * std::cos(t2)),
            static_cast<int>(cy + ry * std::sin(t2))};
}
// A whole circle or disc of this diameter with its box's corner at x, y.
inline std::vector<int> circle_numbers(int x, int y, int diameter)
{
    return arc_numbers(x, y, diameter, diameter, 0, 360 * 64);
}

// Reports the first mark where what was drawn and what was predicted part,
// or a difference in their numbers.
inline ::testing::AssertionResult same_marks(const std::vector<Mark>& drawn, const std::vector<Mark>& expected)
{
    for (size_t i = 0; i < std::min(drawn.size(), expected.size()); ++i)
        if (drawn[i] != expected[i])
            return ::testing::AssertionFailure() << "mark " << i << ": drawn \"" << drawn[i] << "\", expected \""
                                                 << expected[i] << "\"";
    if (drawn.size() != expected.size())
        return ::testing::AssertionFailure() << drawn.size() << " marks drawn, " << expected.size() << " expected"
                                             << (drawn.size() > expected.size()
                                                     ? ", first extra: \"" + to_string(drawn[expected.size()]) + "\""
                                                     : ", first missing: \"" + to_string(expected[drawn.size()]) + "\"");
    return ::testing::AssertionSuccess();
}

} // namespace marks

#include "xdraw/Xapi.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "xdraw/color.h"

DrawingSurface drawing_surface = {};

namespace xdraw {

uint64_t gdi_calls = 0;

namespace {

std::vector<std::string>* call_log = nullptr;
std::unordered_map<const void*, int> object_numbers;  // only while a log is attached
int objects_created = 0;

int object_number(const void* object)
{
    auto found = object_numbers.find(object);
    return found == object_numbers.end() ? 0 : found->second;
}

void log_line(const char* name, std::initializer_list<long long> args)
{
    std::string line = name;
    char number[24];
    for (long long arg : args) {
        std::snprintf(number, sizeof number, " %lld", arg);
        line += number;
    }
    call_log->push_back(line);
}

} // namespace

} // namespace xdraw

// Each wrapper makes one GDI call, counts it and, with a log attached, records it.
namespace {

using xdraw::call_log;

HGDIOBJ stock_object(int which)
{
    ++xdraw::gdi_calls;
    if (call_log)
        xdraw::log_line("GetStockObject", {which});
    return GetStockObject(which);
}

void delete_object(HGDIOBJ object)
{
    ++xdraw::gdi_calls;
    if (call_log) {
        xdraw::log_line("DeleteObject", {xdraw::object_number(object)});
        xdraw::object_numbers.erase(object);
    }
    DeleteObject(object);
}

HGDIOBJ note_created(HGDIOBJ object)
{
    if (call_log && object)
        xdraw::object_numbers[object] = ++xdraw::objects_created;
    return object;
}

HGDIOBJ create_pen(int style, int width, COLORREF colour)
{
    ++xdraw::gdi_calls;
    if (call_log)
        xdraw::log_line("CreatePen", {style, width, colour});
    return note_created(CreatePen(style, width, colour));
}

HGDIOBJ ext_create_pen(DWORD style, DWORD width, COLORREF colour)
{
    ++xdraw::gdi_calls;
    if (call_log)
        xdraw::log_line("ExtCreatePen", {style, width, colour});
    LOGBRUSH brush = {BS_SOLID, colour, 0};
    return note_created(ExtCreatePen(style, width, &brush, 0, nullptr));
}

HGDIOBJ create_solid_brush(COLORREF colour)
{
    ++xdraw::gdi_calls;
    if (call_log)
        xdraw::log_line("CreateSolidBrush", {colour});
    return note_created(CreateSolidBrush(colour));
}

HGDIOBJ select_object(HDC dc, HGDIOBJ object)
{
    ++xdraw::gdi_calls;
    if (call_log)
        xdraw::log_line("SelectObject", {xdraw::object_number(object)});
    return SelectObject(dc, object);
}

COLORREF foreground()
{
    return RGB(drawing_surface.fg_red, drawing_surface.fg_green, drawing_surface.fg_blue);
}

void set_pixel(HDC dc, int x, int y)
{
    ++xdraw::gdi_calls;
    if (call_log)
        xdraw::log_line("SetPixelV", {x, y, foreground()});
    SetPixelV(dc, x, y, foreground());
}

// Angles in 1/64 degree, counter-clockwise from 3 o'clock, to radians measured
// the way GDI's arc end points are computed below (y grows downward).
constexpr double kRadiansPer64thDegreeBackwards = 0.000272707695624114;

// The box and the two end points Arc and Pie take for an X-style arc.
struct ArcGeometry {
    int left, top, right, bottom, x_start, y_start, x_end, y_end;
};

ArcGeometry arc_geometry(int x, int y, unsigned width, unsigned height, int angle1, int angle2)
{
    const int cx = x + static_cast<int>(width >> 1);
    const int cy = y + static_cast<int>(height >> 1);
    const double rx = width * 0.5;
    const double ry = height * 0.5;
    const double t1 = (23040 - angle1) * kRadiansPer64thDegreeBackwards;
    const double t2 = (23040 - angle2) * kRadiansPer64thDegreeBackwards;
    return {x,
            y,
            x + static_cast<int>(width),
            y + static_cast<int>(height),
            static_cast<int>(cx + rx * std::cos(t1)),
            static_cast<int>(cy + ry * std::sin(t1)),
            static_cast<int>(cx + rx * std::cos(t2)),
            static_cast<int>(cy + ry * std::sin(t2))};
}

// The pen and the brush kept for one colour; either is null until first needed.
struct KeptObjects {
    HGDIOBJ pen;
    HGDIOBJ brush;
};

// Keyed by the colour value, so table entries of equal colour share their objects.
std::unordered_map<COLORREF, KeptObjects> kept;

// Selects into dc a pen or brush the layer made (nothing if it could not be
// made), unless it is selected already. The object it displaces is deleted if
// it was loose; the new one is loose unless a colour keeps it.
void select_made(HDC dc, HGDIOBJ object, bool keep, HGDIOBJ& original, HGDIOBJ& selected, HGDIOBJ& loose)
{
    if (!object || object == selected)
        return;
    HGDIOBJ displaced = select_object(dc, object);
    if (!selected)
        original = displaced;
    if (loose)
        delete_object(loose);
    selected = object;
    loose = keep ? nullptr : object;
}

void select_pen(HDC dc, HGDIOBJ pen, bool keep)
{
    DrawingSurface& s = drawing_surface;
    select_made(dc, pen, keep, s.original_pen, s.selected_pen, s.loose_pen);
}

void select_brush(HDC dc, HGDIOBJ brush)
{
    DrawingSurface& s = drawing_surface;
    select_made(dc, brush, true, s.original_brush, s.selected_brush, s.loose_brush);
}

// Set by XSetForeground: the foreground's brush is to be selected before the
// next fill. Lines and points never use the brush, so a mode that only draws
// lines changes colour with one pen selection.
bool brush_pending = false;

KeptObjects& kept_for(COLORREF colour)
{
    KeptObjects& k = kept[colour];
    if (!k.pen)
        k.pen = create_pen(PS_SOLID, 0, colour);
    return k;
}

// Selects the brush of the foreground colour, made on its first use.
void ensure_brush(HDC dc)
{
    if (!brush_pending)
        return;
    brush_pending = false;
    KeptObjects& k = kept[foreground()];
    if (!k.brush)
        k.brush = create_solid_brush(foreground());
    select_brush(dc, k.brush);
}

} // namespace

namespace xdraw {

void set_call_log(std::vector<std::string>* log)
{
    if (log)
        forget_kept_colours();
    call_log = log;
    object_numbers.clear();
    objects_created = 0;
}

void forget_kept_colours()
{
    DrawingSurface& s = drawing_surface;
    for (auto& entry : kept) {
        // A selected object cannot be deleted yet: it goes once displaced.
        if (entry.second.pen == s.selected_pen)
            s.loose_pen = entry.second.pen;
        else if (entry.second.pen)
            delete_object(entry.second.pen);
        if (entry.second.brush == s.selected_brush)
            s.loose_brush = entry.second.brush;
        else if (entry.second.brush)
            delete_object(entry.second.brush);
    }
    kept.clear();
}

} // namespace xdraw

void attach_drawing_surface(HWND window, const RECT& client_rect, HDC dc)
{
    drawing_surface.window = window;
    drawing_surface.client_rect = client_rect;
    drawing_surface.device_context = dc;
    select_pen(dc, kept_for(RGB(255, 255, 255)).pen, true);
}

void release_drawing_surface()
{
    DrawingSurface& s = drawing_surface;
    // Nothing the layer made may stay selected when it is deleted.
    if (s.selected_pen && s.original_pen)
        select_object(s.device_context, s.original_pen);
    if (s.selected_brush && s.original_brush)
        select_object(s.device_context, s.original_brush);
    s.selected_pen = s.selected_brush = nullptr;
    brush_pending = false;
    s.original_pen = s.original_brush = nullptr;
    xdraw::forget_kept_colours();
    for (HGDIOBJ* loose : {&s.loose_pen, &s.loose_brush}) {
        if (*loose)
            delete_object(*loose);
        *loose = nullptr;
    }
}

int XClearWindow(Display*, Window)
{
    HBRUSH black = static_cast<HBRUSH>(stock_object(BLACK_BRUSH));
    const RECT& r = drawing_surface.client_rect;
    ++xdraw::gdi_calls;
    if (call_log)
        xdraw::log_line("FillRect", {r.left, r.top, r.right, r.bottom});
    FillRect(drawing_surface.device_context, &r, black);
    return 0;
}

int XSetForeground(Display*, GC gc, unsigned long pixel)
{
    // An index outside the table, or a table that could not be allocated, reads as black.
    const ColourTable& table = colour_table;
    const bool known = table.red_table && table.green_table && table.blue_table &&
                       pixel < static_cast<unsigned long>(table.ramp_count) + 2;
    drawing_surface.fg_red = known ? table.red_table[pixel] : 0;
    drawing_surface.fg_green = known ? table.green_table[pixel] : 0;
    drawing_surface.fg_blue = known ? table.blue_table[pixel] : 0;

    // One pen and one brush per colour: made on first use, selected again after.
    select_pen(gc, kept_for(foreground()).pen, true);
    brush_pending = true;
    return 0;
}

int XSetLineAttributes(Display*, GC gc, unsigned int line_width, int line_style, int cap_style, int join_style)
{
    DWORD style = PS_GEOMETRIC;
    if (line_style == LineOnOffDash)
        style |= PS_DASH;
    else if (line_style == LineDoubleDash)
        style |= PS_DOT;

    if (cap_style == CapNotLast || cap_style == CapButt)
        style |= PS_ENDCAP_FLAT;
    else if (cap_style == CapProjecting)
        style |= PS_ENDCAP_SQUARE;
    else
        style |= PS_ENDCAP_ROUND;

    if (join_style == JoinMiter)
        style |= PS_JOIN_MITER;
    else if (join_style == JoinBevel)
        style |= PS_JOIN_BEVEL;
    else
        style |= PS_JOIN_ROUND;

    select_pen(gc, ext_create_pen(style, line_width, foreground()), false);
    return 0;
}

int XDrawPoint(Display*, Drawable, GC gc, int x, int y)
{
    set_pixel(gc, x, y);
    return 0;
}

int XDrawPoints(Display*, Drawable, GC gc, const XPoint* points, int count, int mode)
{
    if (count < 1 || (mode != CoordModeOrigin && mode != CoordModePrevious))
        return 0;
    int x = 0, y = 0;
    for (int i = 0; i < count; ++i) {
        if (mode == CoordModePrevious && i > 0) {
            x += points[i].x;
            y += points[i].y;
        } else {
            x = points[i].x;
            y = points[i].y;
        }
        set_pixel(gc, x, y);
    }
    return 0;
}

int XDrawLine(Display*, Drawable, GC gc, int x1, int y1, int x2, int y2)
{
    xdraw::gdi_calls += 2;
    if (call_log) {
        xdraw::log_line("MoveToEx", {x1, y1});
        xdraw::log_line("LineTo", {x2, y2});
    }
    MoveToEx(gc, x1, y1, nullptr);
    LineTo(gc, x2, y2);
    return 0;
}

int XDrawArc(Display*, Drawable, GC gc, int x, int y, unsigned int width, unsigned int height, int angle1,
             int angle2)
{
    const ArcGeometry a = arc_geometry(x, y, width, height, angle1, angle2);
    ++xdraw::gdi_calls;
    if (call_log)
        xdraw::log_line("Arc", {a.left, a.top, a.right, a.bottom, a.x_start, a.y_start, a.x_end, a.y_end});
    Arc(gc, a.left, a.top, a.right, a.bottom, a.x_start, a.y_start, a.x_end, a.y_end);
    return 0;
}

int XFillArc(Display*, Drawable, GC gc, int x, int y, unsigned int width, unsigned int height, int angle1,
             int angle2)
{
    const ArcGeometry a = arc_geometry(x, y, width, height, angle1, angle2);
    ensure_brush(gc);
    ++xdraw::gdi_calls;
    if (call_log)
        xdraw::log_line("Pie", {a.left, a.top, a.right, a.bottom, a.x_start, a.y_start, a.x_end, a.y_end});
    Pie(gc, a.left, a.top, a.right, a.bottom, a.x_start, a.y_start, a.x_end, a.y_end);
    return 0;
}

int XFillPolygon(Display*, Drawable, GC gc, const XPoint* points, int count, int, int mode)
{
    if (count < 1)
        return 0;
    // An allocation failure draws nothing rather than reading through null.
    POINT* corners = static_cast<POINT*>(std::calloc(static_cast<size_t>(count), sizeof(POINT)));
    if (!corners)
        return 0;
    if (mode == CoordModeOrigin || mode == CoordModePrevious) {
        corners[0].x = points[0].x;
        corners[0].y = points[0].y;
        for (int i = 1; i < count; ++i) {
            corners[i].x = points[i].x + (mode == CoordModePrevious ? corners[i - 1].x : 0);
            corners[i].y = points[i].y + (mode == CoordModePrevious ? corners[i - 1].y : 0);
        }
    }
    ensure_brush(gc);
    ++xdraw::gdi_calls;
    if (call_log) {
        std::string line = "Polygon " + std::to_string(count);
        for (int i = 0; i < count; ++i)
            line += " " + std::to_string(corners[i].x) + " " + std::to_string(corners[i].y);
        call_log->push_back(line);
    }
    Polygon(gc, corners, count);
    std::free(corners);
    return 0;
}

int XFillRectangle(Display*, Drawable, GC gc, int x, int y, unsigned int width, unsigned int height)
{
    const int right = x + static_cast<int>(width);
    const int bottom = y + static_cast<int>(height);
    ensure_brush(gc);
    ++xdraw::gdi_calls;
    if (call_log)
        xdraw::log_line("Rectangle", {x, y, right, bottom});
    Rectangle(gc, x, y, right, bottom);
    return 0;
}

int XGetWindowAttributes(Display*, Window, XWindowAttributes* attributes)
{
    *attributes = XWindowAttributes{};
    attributes->width = drawing_surface.client_rect.right;
    attributes->height = drawing_surface.client_rect.bottom;
    attributes->depth = 8;
    attributes->root = drawing_surface.window;
    return 0;
}

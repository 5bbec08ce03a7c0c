#include "xdraw/Xapi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "softgdi/softgdi.h"
#include "xdraw/color.h"

DrawingSurface drawing_surface = {};

namespace {

DrawingSurface* active_surface = &drawing_surface;

} // namespace

DrawingSurface* use_drawing_surface(DrawingSurface* surface)
{
    DrawingSurface* before = active_surface;
    active_surface = surface ? surface : &drawing_surface;
    return before;
}

DrawingSurface& active_drawing_surface() { return *active_surface; }

namespace xdraw {

uint64_t gdi_calls = 0;

} // namespace xdraw

// Each wrapper makes one GDI call on the active surface's behalf, counted and
// logged through count_call, and made on the surface's route: softgdi on its
// frame, or the GDI of the build on the device context given (natively that
// is softgdi too).
namespace {

// The frame's device context when the active surface is on the frame route, else null.
softgdi::HDC frame_dc()
{
    const softgdi::Canvas* frame = active_surface->frame;
    return frame ? frame->dc() : nullptr;
}

// A pen or brush the frame route made, as the surface holds it.
#ifdef _WIN32
softgdi::HGDIOBJ soft(HGDIOBJ object) { return static_cast<softgdi::HGDIOBJ>(object); }
#else
softgdi::HGDIOBJ soft(HGDIOBJ object) { return object; }
#endif

// Writes a call's log line: the name and each argument.
std::string* write_line(std::vector<std::string>& log, const char* name, std::initializer_list<long long> args)
{
    log.emplace_back(name);
    std::string& line = log.back();
    char number[24];
    for (long long arg : args) {
        std::snprintf(number, sizeof number, " %lld", arg);
        line += number;
    }
    return &line;
}

int object_number(const void* object)
{
    const auto& numbers = active_surface->object_numbers;
    auto found = numbers.find(object);
    return found == numbers.end() ? 0 : found->second;
}

// A GDI object as a call's argument: its number in the log.
struct Numbered {
    const void* object;
};

long long log_value(long long value) { return value; }
long long log_value(Numbered numbered) { return object_number(numbered.object); }

// Counts one GDI call and, with a log attached to the active surface, writes
// its line: the name and each argument. Returns the line (for a caller that
// writes more arguments than it passes), or null without a log. Every drawing
// call passes here, so the arguments become a line only when one is written.
template <typename... Args>
inline std::string* count_call(const char* name, Args... args)
{
    ++xdraw::gdi_calls;
    std::vector<std::string>* log = active_surface->call_log;
    return log ? write_line(*log, name, {log_value(args)...}) : nullptr;
}

HGDIOBJ stock_object(int which)
{
    count_call("GetStockObject", which);
    if (frame_dc())
        return softgdi::GetStockObject(which);
    return GetStockObject(which);
}

void delete_object(HGDIOBJ object)
{
    if (count_call("DeleteObject", Numbered{object}))
        active_surface->object_numbers.erase(object);
    if (frame_dc())
        softgdi::DeleteObject(soft(object));
    else
        DeleteObject(object);
}

HGDIOBJ note_created(HGDIOBJ object)
{
    DrawingSurface& s = *active_surface;
    if (s.call_log && object)
        s.object_numbers[object] = ++s.objects_created;
    return object;
}

HGDIOBJ create_pen(int style, int width, COLORREF colour)
{
    count_call("CreatePen", style, width, colour);
    if (frame_dc())
        return note_created(softgdi::CreatePen(style, width, colour));
    return note_created(CreatePen(style, width, colour));
}

HGDIOBJ ext_create_pen(DWORD style, DWORD width, COLORREF colour)
{
    count_call("ExtCreatePen", style, width, colour);
    LOGBRUSH brush = {BS_SOLID, colour, 0};
    if (frame_dc())
        return note_created(softgdi::ExtCreatePen(style, width, &brush, 0, nullptr));
    return note_created(ExtCreatePen(style, width, &brush, 0, nullptr));
}

HGDIOBJ create_solid_brush(COLORREF colour)
{
    count_call("CreateSolidBrush", colour);
    if (frame_dc())
        return note_created(softgdi::CreateSolidBrush(colour));
    return note_created(CreateSolidBrush(colour));
}

HGDIOBJ select_object(HDC dc, HGDIOBJ object)
{
    count_call("SelectObject", Numbered{object});
    if (softgdi::HDC frame = frame_dc())
        return softgdi::SelectObject(frame, soft(object));
    return SelectObject(dc, object);
}

COLORREF foreground()
{
    const DrawingSurface& s = *active_surface;
    return RGB(s.fg_red, s.fg_green, s.fg_blue);
}

void set_pixel(HDC dc, int x, int y)
{
    const COLORREF colour = foreground();
    count_call("SetPixelV", x, y, colour);
    if (softgdi::HDC frame = frame_dc())
        softgdi::SetPixelV(frame, x, y, colour);
    else
        SetPixelV(dc, x, y, colour);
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
    const double t1 = (kFullCircle - angle1) * kRadiansPer64thDegreeBackwards;
    const double t2 = (kFullCircle - angle2) * kRadiansPer64thDegreeBackwards;
    return {x,
            y,
            x + static_cast<int>(width),
            y + static_cast<int>(height),
            static_cast<int>(cx + rx * std::cos(t1)),
            static_cast<int>(cy + ry * std::sin(t1)),
            static_cast<int>(cx + rx * std::cos(t2)),
            static_cast<int>(cy + ry * std::sin(t2))};
}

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
    DrawingSurface& s = *active_surface;
    select_made(dc, pen, keep, s.original_pen, s.selected_pen, s.loose_pen);
}

void select_brush(HDC dc, HGDIOBJ brush)
{
    DrawingSurface& s = *active_surface;
    select_made(dc, brush, true, s.original_brush, s.selected_brush, s.loose_brush);
}

// The objects the active surface keeps for a colour, through the little
// cache of colours used last: a mode changes colour for every few lines.
KeptObjects& kept_entry(COLORREF colour)
{
    DrawingSurface& s = *active_surface;
    constexpr size_t kSlots = sizeof s.recent_kept / sizeof s.recent_kept[0];
    RecentKept& slot = s.recent_kept[(colour ^ colour >> 7 ^ colour >> 15) % kSlots];
    if (slot.objects && slot.colour == colour)
        return *slot.objects;
    KeptObjects& k = s.kept[colour];
    slot = RecentKept{colour, &k};
    return k;
}

KeptObjects& kept_for(COLORREF colour)
{
    KeptObjects& k = kept_entry(colour);
    if (!k.pen)
        k.pen = create_pen(PS_SOLID, 0, colour);
    return k;
}

// Selects the brush of the foreground colour, made on its first use.
void ensure_brush(HDC dc)
{
    DrawingSurface& s = *active_surface;
    if (!s.brush_pending)
        return;
    s.brush_pending = false;
    KeptObjects& k = kept_entry(foreground());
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
    DrawingSurface& s = *active_surface;
    s.call_log = log;
    s.object_numbers.clear();
    s.objects_created = 0;
}

void forget_kept_colours()
{
    DrawingSurface& s = *active_surface;
    for (auto& entry : s.kept) {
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
    s.kept.clear();
    std::fill(std::begin(s.recent_kept), std::end(s.recent_kept), RecentKept{});
}

} // namespace xdraw

void attach_drawing_surface(HWND window, const RECT& client_rect, HDC dc, softgdi::Canvas* frame)
{
    DrawingSurface& s = *active_surface;
    s.window = window;
    s.client_rect = client_rect;
    s.device_context = dc;
    s.frame = frame;
    select_pen(dc, kept_for(RGB(255, 255, 255)).pen, true);
}

void release_drawing_surface()
{
    DrawingSurface& s = *active_surface;
    // Nothing the layer made may stay selected when it is deleted.
    if (s.selected_pen && s.original_pen)
        select_object(s.device_context, s.original_pen);
    if (s.selected_brush && s.original_brush)
        select_object(s.device_context, s.original_brush);
    s.selected_pen = s.selected_brush = nullptr;
    s.brush_pending = false;
    s.original_pen = s.original_brush = nullptr;
    xdraw::forget_kept_colours();
    for (HGDIOBJ* loose : {&s.loose_pen, &s.loose_brush}) {
        if (*loose)
            delete_object(*loose);
        *loose = nullptr;
    }
    // The window is gone from the surface; its next attachment starts afresh.
    s.window = nullptr;
    s.client_rect = RECT{};
    s.device_context = nullptr;
    s.frame = nullptr;
    s.fg_red = s.fg_green = s.fg_blue = 0;
}

int XClearWindow(Display*, Window)
{
    HBRUSH black = static_cast<HBRUSH>(stock_object(BLACK_BRUSH));
    const DrawingSurface& s = *active_surface;
    const RECT& r = s.client_rect;
    count_call("FillRect", r.left, r.top, r.right, r.bottom);
    if (softgdi::HDC frame = frame_dc())
        softgdi::FillRect(frame, &r, static_cast<softgdi::HBRUSH>(soft(black)));
    else
        FillRect(s.device_context, &r, black);
    return 0;
}

int XSetForeground(Display*, GC gc, unsigned long pixel)
{
    // An index outside the table, or a table that could not be allocated, reads as black.
    const ColourTable& table = active_colour_table();
    const bool known = table.red_table && table.green_table && table.blue_table &&
                       pixel < static_cast<unsigned long>(table.ramp_count) + 2;
    DrawingSurface& s = *active_surface;
    s.fg_red = known ? table.red_table[pixel] : 0;
    s.fg_green = known ? table.green_table[pixel] : 0;
    s.fg_blue = known ? table.blue_table[pixel] : 0;

    // One pen and one brush per colour: made on first use, selected again after.
    select_pen(gc, kept_for(foreground()).pen, true);
    s.brush_pending = true;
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
    count_call("MoveToEx", x1, y1);
    count_call("LineTo", x2, y2);
    if (softgdi::HDC frame = frame_dc()) {
        softgdi::MoveToEx(frame, x1, y1, nullptr);
        softgdi::LineTo(frame, x2, y2);
    } else {
        MoveToEx(gc, x1, y1, nullptr);
        LineTo(gc, x2, y2);
    }
    return 0;
}

int XDrawArc(Display*, Drawable, GC gc, int x, int y, unsigned int width, unsigned int height, int angle1,
             int angle2)
{
    const ArcGeometry a = arc_geometry(x, y, width, height, angle1, angle2);
    count_call("Arc", a.left, a.top, a.right, a.bottom, a.x_start, a.y_start, a.x_end, a.y_end);
    if (softgdi::HDC frame = frame_dc())
        softgdi::Arc(frame, a.left, a.top, a.right, a.bottom, a.x_start, a.y_start, a.x_end, a.y_end);
    else
        Arc(gc, a.left, a.top, a.right, a.bottom, a.x_start, a.y_start, a.x_end, a.y_end);
    return 0;
}

int XFillArc(Display*, Drawable, GC gc, int x, int y, unsigned int width, unsigned int height, int angle1,
             int angle2)
{
    const ArcGeometry a = arc_geometry(x, y, width, height, angle1, angle2);
    ensure_brush(gc);
    count_call("Pie", a.left, a.top, a.right, a.bottom, a.x_start, a.y_start, a.x_end, a.y_end);
    if (softgdi::HDC frame = frame_dc())
        softgdi::Pie(frame, a.left, a.top, a.right, a.bottom, a.x_start, a.y_start, a.x_end, a.y_end);
    else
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
    if (std::string* line = count_call("Polygon", count))
        for (int i = 0; i < count; ++i)
            *line += " " + std::to_string(corners[i].x) + " " + std::to_string(corners[i].y);
    if (softgdi::HDC frame = frame_dc())
        softgdi::Polygon(frame, corners, count);
    else
        Polygon(gc, corners, count);
    std::free(corners);
    return 0;
}

int XFillRectangle(Display*, Drawable, GC gc, int x, int y, unsigned int width, unsigned int height)
{
    const int right = x + static_cast<int>(width);
    const int bottom = y + static_cast<int>(height);
    ensure_brush(gc);
    count_call("Rectangle", x, y, right, bottom);
    if (softgdi::HDC frame = frame_dc())
        softgdi::Rectangle(frame, x, y, right, bottom);
    else
        Rectangle(gc, x, y, right, bottom);
    return 0;
}

int XGetWindowAttributes(Display*, Window, XWindowAttributes* attributes)
{
    const DrawingSurface& s = *active_surface;
    *attributes = XWindowAttributes{};
    attributes->width = s.client_rect.right;
    attributes->height = s.client_rect.bottom;
    attributes->depth = 8;
    attributes->root = s.window;
    return 0;
}

// The X-style drawing operations the modes draw with, on the active drawing
// surface: through the platform's GDI on its device context, or through
// softgdi on a frame in memory that the surface paints instead (the frame
// route; see attach_drawing_surface). Each keeps the name and argument list of
// the Xlib call it stands for; the display and drawable arguments are
// accepted and ignored, and the graphics context is the device context itself.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "xdraw/gdi.h"

struct Display;
namespace softgdi {
class Canvas;
}
typedef HWND Window;
typedef HWND Drawable;
typedef HDC GC;

struct XPoint {
    int32_t x, y;
};

// The 23-word record XGetWindowAttributes fills.
struct XWindowAttributes {
    int32_t x, y, width, height, border_width, depth;
    void* visual;
    Window root;
    int32_t window_class;
    int32_t further[14];
};

enum : int { CoordModeOrigin = 0, CoordModePrevious = 1 };
enum : int { LineSolid = 0, LineOnOffDash = 1, LineDoubleDash = 2 };
enum : int { CapNotLast = 0, CapButt = 1, CapRound = 2, CapProjecting = 3 };
enum : int { JoinMiter = 0, JoinRound = 1, JoinBevel = 2 };
enum : int { Complex = 0, Nonconvex = 1, Convex = 2 };

// X arc angles are in 1/64 degree: this is a whole turn.
constexpr int kFullCircle = 360 * 64;

// The pen and the brush a surface keeps for one colour; either is null until first needed.
struct KeptObjects {
    HGDIOBJ pen;
    HGDIOBJ brush;
};

// A colour looked up lately, and where the surface's map keeps its objects.
struct RecentKept {
    COLORREF colour;
    KeptObjects* objects;  // null: an empty slot
};

// One window's drawing state: its device context and everything the layer
// made and selected in it. The layer draws on the active surface (below);
// each surface keeps its own objects, so releasing one never touches what
// another has selected.
//
// A surface keeps one solid pen and one solid brush per foreground colour in
// use, made on the colour's first use and selected again whenever the
// foreground returns to it (the brush only once a figure is filled); a
// geometric pen from XSetLineAttributes is made per call. A selected object
// nothing keeps ("loose": a geometric pen, or a kept one whose colour table was
// replaced) is deleted once it is displaced.
//
// On the frame route every GDI call goes to softgdi on the frame, and the
// pens and brushes the surface keeps are softgdi's; the device context is
// still the window's, for whoever shows the frame there.
struct DrawingSurface {
    HWND window;             // the saver window
    RECT client_rect;        // its client rectangle at creation
    HDC device_context;      // held for the window's lifetime
    softgdi::Canvas* frame;  // the frame the layer paints instead of the context, or null
    HGDIOBJ original_pen;    // what the device context held before the layer's first pen
    HGDIOBJ original_brush;  // the same for brushes; null until the first XSetForeground
    HGDIOBJ selected_pen;    // the pen the layer last selected
    HGDIOBJ selected_brush;
    HGDIOBJ loose_pen;       // selected_pen when no colour keeps it, else null
    HGDIOBJ loose_brush;
    uint8_t fg_red, fg_green, fg_blue;  // the current foreground colour
    // Set by XSetForeground: the foreground's brush is to be selected before
    // the next fill. Lines and points never use the brush, so a mode that only
    // draws lines changes colour with one pen selection.
    bool brush_pending;
    std::unordered_map<COLORREF, KeptObjects> kept;  // keyed by colour: equal entries share
    RecentKept recent_kept[16];                       // a cache of entries of `kept`, by a hash of the colour
    // The call log of this surface's GDI calls, or null (see xdraw::set_call_log).
    std::vector<std::string>* call_log;
    std::unordered_map<const void*, int> object_numbers;  // only while a log is attached
    int objects_created;                                  // the last number given
};

// The process's own surface, active unless another is made active: what a
// single-window caller draws on.
extern DrawingSurface drawing_surface;

// Makes `surface` the one the layer draws on (null: the process's own) and
// returns the one active before.
DrawingSurface* use_drawing_surface(DrawingSurface* surface);
DrawingSurface& active_drawing_surface();

// Makes a surface active for a scope and the one before active again after it.
class ActiveSurface {
public:
    explicit ActiveSurface(DrawingSurface* surface) : before_(use_drawing_surface(surface)) {}
    ~ActiveSurface() { use_drawing_surface(before_); }
    ActiveSurface(const ActiveSurface&) = delete;
    ActiveSurface& operator=(const ActiveSurface&) = delete;

private:
    DrawingSurface* before_;
};

// Takes over a window's device context for the active surface: stores window,
// client rectangle and context and selects the white one-pixel pen. With a
// frame (the caller's, as large as the client rectangle, alive until the
// release) the layer paints the frame instead of the context from then on.
void attach_drawing_surface(HWND window, const RECT& client_rect, HDC dc, softgdi::Canvas* frame = nullptr);
// Gives the active surface's device context back the pen and brush it held
// before, deletes every pen and brush the layer made in it, and forgets the
// window, its rectangle, context and frame and the foreground. A call log
// stays attached.
void release_drawing_surface();

int XClearWindow(Display* display, Window window);
int XSetForeground(Display* display, GC gc, unsigned long pixel);
int XSetLineAttributes(Display* display, GC gc, unsigned int line_width, int line_style, int cap_style,
                       int join_style);
int XDrawPoint(Display* display, Drawable drawable, GC gc, int x, int y);
int XDrawPoints(Display* display, Drawable drawable, GC gc, const XPoint* points, int count, int mode);
int XDrawLine(Display* display, Drawable drawable, GC gc, int x1, int y1, int x2, int y2);
int XDrawArc(Display* display, Drawable drawable, GC gc, int x, int y, unsigned int width, unsigned int height,
             int angle1, int angle2);
int XFillArc(Display* display, Drawable drawable, GC gc, int x, int y, unsigned int width, unsigned int height,
             int angle1, int angle2);
int XFillPolygon(Display* display, Drawable drawable, GC gc, const XPoint* points, int count, int shape, int mode);
int XFillRectangle(Display* display, Drawable drawable, GC gc, int x, int y, unsigned int width,
                   unsigned int height);
int XGetWindowAttributes(Display* display, Window window, XWindowAttributes* attributes);

namespace xdraw {

// Every GDI call the layer makes is counted, on every surface; with a log
// attached to a surface each of its calls is also written as one line,
// "Name arg arg ...", with created objects numbered in order of creation on
// that surface (0 for an object the layer did not make there). Both builds
// write the same lines for the same calls, so logs can be compared and
// replayed.
extern uint64_t gdi_calls;
// Attaches a log to the active surface (null detaches it) and numbers its
// objects from 1 again. Attaching a log also stops the layer from selecting
// again the pens and brushes it made before, which the log could not name.
void set_call_log(std::vector<std::string>* log);

// Deletes the active surface's kept pens and brushes; the ones selected stay
// until displaced. Called when the colour table is rebuilt, so that the
// objects alive stay bounded by the colours of the table in use.
void forget_kept_colours();

} // namespace xdraw

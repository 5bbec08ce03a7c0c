// The X-style drawing operations the modes draw with, on one GDI device
// context. Each keeps the name and argument list of the Xlib call it stands
// for; the display and drawable arguments are accepted and ignored, and the
// graphics context is the device context itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xdraw/gdi.h"

struct Display;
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

// The drawing layer's process-wide state: one saver window per process.
//
// The layer keeps one solid pen and one solid brush per foreground colour in
// use, made on the colour's first use and selected again whenever the
// foreground returns to it (the brush only once a figure is filled); a
// geometric pen from XSetLineAttributes is made per call. A selected object nothing keeps ("loose": a geometric pen, or a
// kept one whose colour table was replaced) is deleted once it is displaced.
struct DrawingSurface {
    HWND window;            // the saver window
    RECT client_rect;       // its client rectangle at creation
    HDC device_context;     // held for the window's lifetime
    HGDIOBJ original_pen;   // what the device context held before the layer's first pen
    HGDIOBJ original_brush;  // the same for brushes; null until the first XSetForeground
    HGDIOBJ selected_pen;   // the pen the layer last selected
    HGDIOBJ selected_brush;
    HGDIOBJ loose_pen;      // selected_pen when no colour keeps it, else null
    HGDIOBJ loose_brush;
    uint8_t fg_red, fg_green, fg_blue;  // the current foreground colour
};

extern DrawingSurface drawing_surface;

// Takes over a window's device context: stores window, client rectangle and
// context and selects the white one-pixel pen.
void attach_drawing_surface(HWND window, const RECT& client_rect, HDC dc);
// Gives the device context back the pen and brush it held before, then
// deletes every pen and brush the layer made.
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

// Every GDI call the layer makes is counted; with a log attached each is also
// written as one line, "Name arg arg ...", with created objects numbered in
// order of creation (0 for an object the layer did not create). Both builds
// write the same lines for the same calls, so logs can be compared and replayed.
// Attaching a log also stops the layer from selecting again the pens and
// brushes it made before, which the log could not name.
extern uint64_t gdi_calls;
void set_call_log(std::vector<std::string>* log);

// Deletes the kept pens and brushes; the ones selected stay until displaced.
// Called when the colour table is rebuilt, so that the objects alive stay
// bounded by the colours of the table in use.
void forget_kept_colours();

} // namespace xdraw

// The monitor control: a picture of a monitor whose style word carries the
// four hot-corner states (MS_CORNERS) or whose screen holds a live preview
// (MS_PREVIEW). What the configuration dialog, the host and tests see of it.
#pragma once

#include "host/monitor_styles.h"
#include "host/prefs.h"
#include "host/quillon.h"

#include <custcntl.h>

constexpr char kMonitorClassName[] = MONITOR_CLASS;
// The class of the monitor's screen, the control's first child, which a
// preview saver window fills.
constexpr char kMonitorWindowClassName[] = "QuillonMonitorWindowClass";
// The buffer a class name is read into to tell whether a window is one of these.
constexpr int kClassNameCapacity = 49;

// The four corner states (CORNER_DEFAULT, CORNER_NOW, CORNER_NEVER) a style
// word holds. A corner with both of its bits set reads as Default.
void DecodeCorners(LONG style, uint8_t states[kCornerCount]);
// The style with its corner bits replaced by states; the other bits stay.
LONG EncodeCorners(LONG style, const uint8_t states[kCornerCount]);

// The command a corner menu's item sends: 4096 + 256 * corner + state.
constexpr UINT kCornerCommandBase = 4096;
constexpr UINT CornerCommand(int corner, int state) { return kCornerCommandBase + 256 * corner + state; }

// The shared drawing geometry: the monitor picture's size (half the monitor
// bitmap's width, its height), a corner button's size, the four corner
// rectangles and the screen area, in control pixels. All empty when the
// bitmaps or the geometry string are missing. The pictures and the geometry
// are those of 96 DPI scaled to the screen's DPI when the host starts.
struct MonitorLayout {
    int dpi;  // the screen's, which the sizes below are for
    SIZE monitor;
    SIZE corner;
    RECT corners[kCornerCount];
    RECT screen;
};
const MonitorLayout& GetMonitorLayout();

// The DPI the pictures and the corner geometry are drawn and written for.
constexpr int kBaseDpi = 96;
// A length in 96-DPI pixels at the given DPI, rounded to the nearest pixel.
int ScaleToDpi(int pixels, int dpi);

// Reads the four screen corners ("%i %i  %i %i  %i %i  %i %i": top-left,
// top-right, bottom-right, bottom-left, in 96-DPI pixels), scales them to
// dpi and makes the corner rectangles, each a corner button's size inside
// its screen corner, and the screen area. False, with everything left
// empty, when the text does not hold them.
bool ParseCornerGeometry(const char* text, SIZE corner, RECT corners[kCornerCount], RECT* screen,
                         int dpi = kBaseDpi);

// The popup menu of corner 0..3 (items Default, Now, Never), or null.
HMENU GetCornerMenu(int corner);

// The last System Agent detection (non-zero: an agent handles hot corners),
// and whether the warning about its absence was shown in this process. Both
// are cleared when the host initialises.
extern int agent_detection_result;
extern int agent_warning_shown;

// The custom-control information a dialog editor asks for: with a null
// record, the number of control classes (1); else fills the record and returns 1.
UINT CALLBACK MonitorControlInfo(LPCCINFOA info);

// The monitor control (QuillonMonitorClass) and the monitor window that holds
// a preview in its screen (QuillonMonitorWindowClass). The control keeps no
// memory of its own: its whole state is its style word. Menus, bitmaps and
// geometry are shared by every instance and live from the host's
// initialisation to its close.
#include "host/monitor_control.h"

#include <cstdio>
#include <cstring>

#include "host/monitor.h"
#include "host/support.h"
#include "host/timer.h"
#include "resources/config_resource.h"

// While this is zero, the first corner choice brings up the missing-agent message.
// InitMonitorResources clears it together with the shown flag, so the message can return after a
// new initialisation.
int agent_detection_result = 0;
int agent_warning_shown = 0;

namespace {

constexpr int kStateCount = 3;  // Default, Now, Never
constexpr int kNowBit = 4;      // corner i: bit 4 + 2i Now, bit 5 + 2i Never
constexpr UINT kCornerMenuStrings[kStateCount] = {IDS_CORNER_DEFAULT, IDS_CORNER_NOW, IDS_CORNER_NEVER};
// The pictures come drawn at two sizes: the 96-DPI one, and one twice as
// large that screens of 144 DPI and more start from.
struct PictureSet {
    int scale;  // how many times the 96-DPI size it is drawn at
    UINT monitor;
    UINT corners[kStateCount];  // Default, Now, Never
};
constexpr PictureSet kPictureSets[] = {
    {1, IDB_MONITOR, {IDB_CORNER_DEFAULT, IDB_CORNER_NOW, IDB_CORNER_NEVER}},
    {2, IDB_MONITOR_2X, {IDB_CORNER_DEFAULT_2X, IDB_CORNER_NOW_2X, IDB_CORNER_NEVER_2X}},
};
constexpr int kLargePictureDpi = 144;
constexpr char kMonitorWindowTitle[] = "Monitor window";
constexpr char kClassErrorCaption[] = "Quillon DLL";

// The shared resources of every monitor control.
struct MonitorResources {
    HMENU corner_menus[kCornerCount];  // one popup per corner: Default, Now, Never
    HBITMAP monitor_bitmap;            // image in the left half, its mask in the right half
    HBITMAP corner_bitmaps[kStateCount];  // the corner button per state
    MonitorLayout layout;
};
// Filled by InitMonitorResources and emptied by FreeMonitorResources; in between, the controls
// only read it, apart from the check mark that OnControlClick sets for a moment.
MonitorResources resources;

// The kind is a two-bit number, not a set of flags, so it is compared under the mask. A style
// whose low bits are 3 is neither corners nor preview.
bool IsCornersStyle(LONG style) { return (style & MS_KINDMASK) == MS_CORNERS; }
bool IsPreviewStyle(LONG style) { return (style & MS_KINDMASK) == MS_PREVIEW; }

// A null or unreadable bitmap counts as 0 by 0, which leaves the layout empty instead of
// undefined.
SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP info;
    if (!bitmap || !GetObjectA(bitmap, sizeof info, &info))
        return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

// The items go in by state order because OnControlClick checks them by position. The command
// carries both numbers: corner 2 with state 2 gives 4096 + 512 + 2 = 4610.
void CreateCornerMenus()
{
    for (int corner = 0; corner < kCornerCount; ++corner) {
        HMENU menu = CreatePopupMenu();
        resources.corner_menus[corner] = menu;
        if (!menu)
            continue;
        for (int state = 0; state < kStateCount; ++state) {
            const HostString item = LoadHostString(kCornerMenuStrings[state]);
            if (item.loaded)
                AppendMenuA(menu, MF_STRING, CornerCommand(corner, state), item.text);
        }
    }
}

// The screen's DPI, which dialogs are laid out at.
int ScreenDpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kBaseDpi;
}

// A bitmap drawn at scale times its 96-DPI size, at its size for dpi: the
// bitmap itself when that is its size, else a copy resized pixel by pixel
// (a mask must stay black and white) and the bitmap deleted. The image and
// the mask beside it grow alike, so the halves stay halves.
HBITMAP SizedForDpi(HBITMAP bitmap, int scale, int dpi)
{
    const SIZE drawn = BitmapSize(bitmap);
    const SIZE wanted = {ScaleToDpi(drawn.cx / scale, dpi), ScaleToDpi(drawn.cy / scale, dpi)};
    if (!bitmap || (wanted.cx == drawn.cx && wanted.cy == drawn.cy))
        return bitmap;
    HDC screen = GetDC(nullptr);
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    HBITMAP sized = CreateCompatibleBitmap(screen, wanted.cx, wanted.cy);
    if (from && to && sized) {
        HGDIOBJ from_previous = SelectObject(from, bitmap);
        HGDIOBJ to_previous = SelectObject(to, sized);
        SetStretchBltMode(to, COLORONCOLOR);
        StretchBlt(to, 0, 0, wanted.cx, wanted.cy, from, 0, 0, drawn.cx, drawn.cy, SRCCOPY);
        SelectObject(to, to_previous);
        SelectObject(from, from_previous);
    }
    if (to)
        DeleteDC(to);
    if (from)
        DeleteDC(from);
    ReleaseDC(nullptr, screen);
    if (!sized)
        return bitmap;
    DeleteObject(bitmap);
    return sized;
}

void LoadMonitorBitmaps(int dpi)
{
    const PictureSet& set = kPictureSets[dpi >= kLargePictureDpi ? 1 : 0];
    resources.monitor_bitmap =
        SizedForDpi(LoadBitmapA(host_instance, MAKEINTRESOURCEA(set.monitor)), set.scale, dpi);
    for (int state = 0; state < kStateCount; ++state)
        resources.corner_bitmaps[state] =
            SizedForDpi(LoadBitmapA(host_instance, MAKEINTRESOURCEA(set.corners[state])), set.scale, dpi);
    const SIZE monitor = BitmapSize(resources.monitor_bitmap);
    resources.layout.dpi = dpi;
    resources.layout.monitor = SIZE{monitor.cx / 2, monitor.cy};
    resources.layout.corner = BitmapSize(resources.corner_bitmaps[CORNER_DEFAULT]);
}

// The corner whose rectangle holds the point; when several do, the highest
// corner number. -1 for none.
int CornerAt(POINT point)
{
    // Without geometry the rectangles are empty and hold no point, so the result is -1 and clicks
    // do nothing.
    int found = -1;
    for (int corner = 0; corner < kCornerCount; ++corner)
        if (PtInRect(&resources.layout.corners[corner], point))
            found = corner;
    return found;
}

void ReportClassError(const char* line, const char* box)
{
    HostDebugLine(line);
    HostErrorBox(nullptr, box, kClassErrorCaption);
}

// ---- The control ----

// Sizes the control to the monitor picture around the centre of the box it
// was declared with, and gives an MS_PREVIEW control its monitor window.
void OnControlCreate(HWND control)
{
    const SIZE size = resources.layout.monitor;
    RECT box;
    GetWindowRect(control, &box);
    // GetWindowRect answers in screen coordinates, but SetWindowPos places a child in its
    // parent's, so both corners of the box are converted first.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&box), 2);
    if (box.right - box.left != size.cx || box.bottom - box.top != size.cy) {
        // The centre stays where the dialog template put it. A box from x = 10 to 110 has its
        // centre at 60; a picture 80 wide then starts at 60 - 40 = 20 and ends at 100.
        const int centre_x = (box.left + box.right) / 2;
        const int centre_y = (box.top + box.bottom) / 2;
        SetWindowPos(control, nullptr, centre_x - size.cx / 2, centre_y - size.cy / 2, size.cx, size.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    // The screen rectangle is in control pixels, so it fits only once the control has the
    // picture's size. No handle is kept: the window is a child and is destroyed with the control.
    if (IsPreviewStyle(GetWindowLongA(control, GWL_STYLE))) {
        const RECT& screen = resources.layout.screen;
        CreateWindowExA(0, kMonitorWindowClassName, kMonitorWindowTitle, WS_CHILD | WS_VISIBLE, screen.left,
                        screen.top, screen.right - screen.left, screen.bottom - screen.top, control,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(GetDlgCtrlID(control))), host_instance,
                        nullptr);
    }
}

// Draws the monitor over what lies under the control, through an off-screen
// image so that nothing flickers; the areas outside the monitor stay as the
// parent painted them.
void PaintMonitor(HWND control, HDC paint)
{
    const SIZE size = resources.layout.monitor;
    HDC image = CreateCompatibleDC(paint);
    HDC source = CreateCompatibleDC(paint);
    HBITMAP offscreen = CreateCompatibleBitmap(paint, size.cx, size.cy);
    // A null here means that there is no usable off-screen image; it both skips the drawing and
    // tells the clean-up that nothing has to be selected back.
    HGDIOBJ image_previous = image && offscreen ? SelectObject(image, offscreen) : nullptr;
    if (image && source && offscreen && image_previous) {
        // The control's class has no background brush, so the parent's pixels are still there to
        // be copied. The mask is white outside the monitor and the image black there, so the AND
        // and then the XOR leave those pixels alone. On a later repaint the copy already shows the
        // monitor, and the mask clears it again before the image goes in.
        BitBlt(image, 0, 0, size.cx, size.cy, paint, 0, 0, SRCCOPY);
        HGDIOBJ source_previous = SelectObject(source, resources.monitor_bitmap);
        BitBlt(image, 0, 0, size.cx, size.cy, source, size.cx, 0, SRCAND);    // the mask clears the monitor's area
        BitBlt(image, 0, 0, size.cx, size.cy, source, 0, 0, SRCINVERT);       // the image fills it
        const LONG style = GetWindowLongA(control, GWL_STYLE);
        if (IsCornersStyle(style)) {
            uint8_t states[kCornerCount];
            DecodeCorners(style, states);
            const SIZE corner = resources.layout.corner;
            // Buttons are drawn in rising order, so where two overlap the higher number lies on
            // top, which is also the one CornerAt picks for a click.
            for (int i = 0; i < kCornerCount; ++i) {
                SelectObject(source, resources.corner_bitmaps[states[i]]);
                BitBlt(image, resources.layout.corners[i].left, resources.layout.corners[i].top, corner.cx,
                       corner.cy, source, 0, 0, SRCCOPY);
            }
        }
        // The shared bitmaps must leave this context before it goes: a bitmap can be selected into
        // only one memory context at a time, and cannot be deleted while selected.
        if (source_previous)
            SelectObject(source, source_previous);
        BitBlt(paint, 0, 0, size.cx, size.cy, image, 0, 0, SRCCOPY);
    }
    // The off-screen bitmap has to be deselected before DeleteObject, which fails on a bitmap
    // still selected into a context.
    if (image_previous)
        SelectObject(image, image_previous);
    if (offscreen)
        DeleteObject(offscreen);
    if (source)
        DeleteDC(source);
    if (image)
        DeleteDC(image);
}

void OnControlPaint(HWND control)
{
    // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT.
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(control, &paint);
    if (dc)
        PaintMonitor(control, dc);
    EndPaint(control, &paint);
}

// A click in a corner opens that corner's menu with its current state
// checked; the choice comes back as WM_COMMAND.
void OnControlClick(HWND control, POINT point)
{
    const int corner = CornerAt(point);
    if (corner < 0)
        return;
    HMENU menu = resources.corner_menus[corner];
    uint8_t states[kCornerCount];
    DecodeCorners(GetWindowLongA(control, GWL_STYLE), states);
    const UINT item = states[corner];
    // The menu belongs to every control at once, so the mark is set just before it opens and taken
    // off when it closes. Left in place, it would show up as a second mark the next time the menu
    // opens for another state.
    CheckMenuItem(menu, item, MF_BYPOSITION | MF_CHECKED);
    POINT at = point;
    // TrackPopupMenu expects screen coordinates, while the click came in client coordinates. The
    // call returns only when the menu has closed.
    ClientToScreen(control, &at);
    TrackPopupMenu(menu, TPM_LEFTBUTTON, at.x, at.y, 0, control, nullptr);
    CheckMenuItem(menu, item, MF_BYPOSITION | MF_UNCHECKED);
}

// Hot corners act only with a System Agent running: say so once per process.
void WarnOfMissingAgent(HWND control)
{
    if (agent_detection_result || agent_warning_shown)
        return;
    const HostString text = LoadHostString(IDS_AGENT_WARNING);
    const HostString caption = LoadHostString(IDS_AGENT_WARNING_CAPTION);
    if (text.loaded && caption.loaded)
        MessageBoxA(GetParent(control), text.text, caption.text, MB_OK | MB_ICONWARNING);
    // Set even when a string could not be loaded and no box appeared, so later choices do not try
    // again.
    agent_warning_shown = 1;
}

// A corner menu's choice: stores the corner's new state in the style,
// repaints and tells the parent.
void OnControlCommand(HWND control, UINT command)
{
    WarnOfMissingAgent(control);
    // Undoes CornerCommand: 4610 is 0x1202, whose shifted value 0x12 loses the base under the mask
    // and leaves corner 2, and whose low byte is state 2.
    const int corner = (command >> 8) & 0xF;
    const int state = command & 0xFF;
    // Both numbers index fixed tables, here and later in PaintMonitor, so anything beyond them is
    // dropped before it reaches the style.
    if (corner >= kCornerCount || state >= kStateCount)
        return;
    // Read after the warning box has closed, because that box runs a message loop in which the
    // style could change.
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    uint8_t states[kCornerCount];
    DecodeCorners(style, states);
    states[corner] = static_cast<uint8_t>(state);
    SetWindowLongA(control, GWL_STYLE, EncodeCorners(style, states));
    // No erase is asked for, as PaintMonitor covers the old button with the new one.
    InvalidateRect(control, nullptr, FALSE);
    UpdateWindow(control);
    const int id = GetDlgCtrlID(control);
    // Sent last, and synchronously, so that a parent which reads the control's style while
    // handling the message already finds the new state.
    SendMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(control));
}

LRESULT CALLBACK MonitorControlProc(HWND control, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    // Creation goes on whether or not the monitor window could be made.
    case WM_CREATE:
        OnControlCreate(control);
        return 0;
    case WM_PAINT:
        OnControlPaint(control);
        return 0;
    case WM_LBUTTONDOWN:
        // The halves are taken as signed, since a coordinate can be negative: without the cast -1
        // would arrive as 65535.
        OnControlClick(control, POINT{static_cast<SHORT>(LOWORD(lparam)), static_cast<SHORT>(HIWORD(lparam))});
        return 0;
    case WM_COMMAND:
        OnControlCommand(control, LOWORD(wparam));
        return 0;
    default:
        return DefWindowProcA(control, message, wparam, lparam);
    }
}

// ---- The monitor window: the screen area of an MS_PREVIEW control ----

LRESULT CALLBACK MonitorWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    // The desktop colour shows wherever no preview covers the window. The brush belongs to the
    // system and must not be deleted; returning 1 says that the background is done.
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wparam), &client, GetSysColorBrush(COLOR_DESKTOP));
        return 1;
    }
    // A parent receives WM_DESTROY before its children are destroyed, so the preview can still be
    // found and its timer stopped here.
    case WM_DESTROY:
        // The preview inside goes with this window; its timer must not tick on.
        if (HWND preview = GetWindow(window, GW_CHILD))
            ScrStopTimer(preview);
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// ---- The dialog editor's view of the control ----

char style_names[][20] = {
    "MS_NOTHING", "MS_PREVIEW", "MS_CORNERS",
    "MS_CTOPLEFTDEF", "MS_CTOPLEFTNOW", "MS_CTOPLEFTNEV",
    "MS_CTOPRIGHTDEF", "MS_CTOPRIGHTNOW", "MS_CTOPRIGHTNEV",
    "MS_CBOTRIGHTDEF", "MS_CBOTRIGHTNOW", "MS_CBOTRIGHTNEV",
    "MS_CBOTLEFTDEF", "MS_CBOTLEFTNOW", "MS_CBOTLEFTNEV",
};
// A Default entry has the value 0, which says nothing without its mask, so that mask spans both
// bits of the corner: top right is Default when the style under 0x00C0 is 0. The entries point
// into style_names by position, so both tables must change together.
CCSTYLEFLAGA style_flags[] = {
    {MS_NOTHING, MS_KINDMASK, style_names[0]},
    {MS_PREVIEW, MS_KINDMASK, style_names[1]},
    {MS_CORNERS, MS_KINDMASK, style_names[2]},
    {MS_CTOPLEFTDEF, MS_CTOPLEFTNOW | MS_CTOPLEFTNEV, style_names[3]},
    {MS_CTOPLEFTNOW, MS_CTOPLEFTNOW, style_names[4]},
    {MS_CTOPLEFTNEV, MS_CTOPLEFTNEV, style_names[5]},
    {MS_CTOPRIGHTDEF, MS_CTOPRIGHTNOW | MS_CTOPRIGHTNEV, style_names[6]},
    {MS_CTOPRIGHTNOW, MS_CTOPRIGHTNOW, style_names[7]},
    {MS_CTOPRIGHTNEV, MS_CTOPRIGHTNEV, style_names[8]},
    {MS_CBOTRIGHTDEF, MS_CBOTRIGHTNOW | MS_CBOTRIGHTNEV, style_names[9]},
    {MS_CBOTRIGHTNOW, MS_CBOTRIGHTNOW, style_names[10]},
    {MS_CBOTRIGHTNEV, MS_CBOTRIGHTNEV, style_names[11]},
    {MS_CBOTLEFTDEF, MS_CBOTLEFTNOW | MS_CBOTLEFTNEV, style_names[12]},
    {MS_CBOTLEFTNOW, MS_CBOTLEFTNOW, style_names[13]},
    {MS_CBOTLEFTNEV, MS_CBOTLEFTNEV, style_names[14]},
};
constexpr DWORD kEditorStyleMask = 4083;  // the kind and corner bits (0xFF3)

BOOL CALLBACK EditStyle(HWND owner, LPCCSTYLEA)
{
    MessageBoxA(owner, "Function for changing style", "Custom control", MB_OK);
    return TRUE;
}

// The control displays no text, so the width is the picture's for any text and font.
INT CALLBACK SizeToText(DWORD, DWORD, HFONT, LPSTR) { return resources.layout.monitor.cx; }

} // namespace

// Each corner owns two neighbouring bits. In 0x0240 bit 6 is Now for corner 1 and bit 9 is Never
// for corner 2, so the states are Default, Now, Never, Default.
void DecodeCorners(LONG style, uint8_t states[kCornerCount])
{
    for (int i = 0; i < kCornerCount; ++i) {
        const bool now = style & (1L << (kNowBit + 2 * i));
        const bool never = style & (1L << (kNowBit + 2 * i + 1));
        states[i] = now && !never ? CORNER_NOW : never && !now ? CORNER_NEVER : CORNER_DEFAULT;
    }
}

LONG EncodeCorners(LONG style, const uint8_t states[kCornerCount])
{
    // The old bits must go first, or a change from Now to Never would leave both set and read back
    // as Default. For corner 0 of an MS_CORNERS control the style goes from 0x12 through 0x02 to
    // 0x22. A state other than Now or Never is stored as Default.
    style &= ~MS_CORNERMASK;
    for (int i = 0; i < kCornerCount; ++i) {
        if (states[i] == CORNER_NOW)
            style |= 1L << (kNowBit + 2 * i);
        else if (states[i] == CORNER_NEVER)
            style |= 1L << (kNowBit + 2 * i + 1);
    }
    return style;
}

int ScaleToDpi(int pixels, int dpi) { return MulDiv(pixels, dpi, kBaseDpi); }

bool ParseCornerGeometry(const char* text, SIZE corner, RECT corners[kCornerCount], RECT* screen, int dpi)
{
    for (int i = 0; i < kCornerCount; ++i)
        SetRectEmpty(&corners[i]);
    SetRectEmpty(screen);
    POINT p[kCornerCount];
    if (std::sscanf(text, "%li %li  %li %li  %li %li  %li %li", &p[0].x, &p[0].y, &p[1].x, &p[1].y, &p[2].x,
                    &p[2].y, &p[3].x, &p[3].y) != 2 * kCornerCount)
        return false;
    for (POINT& point : p)
        point = POINT{ScaleToDpi(point.x, dpi), ScaleToDpi(point.y, dpi)};
    const LONG w = corner.cx, h = corner.cy;
    corners[0] = RECT{p[0].x, p[0].y, p[0].x + w, p[0].y + h};
    corners[1] = RECT{p[1].x - w, p[1].y, p[1].x, p[1].y + h};
    corners[2] = RECT{p[2].x - w, p[2].y - h, p[2].x, p[2].y};
    corners[3] = RECT{p[3].x, p[3].y - h, p[3].x + w, p[3].y};
    *screen = RECT{p[0].x, p[0].y, p[2].x, p[2].y};
    return true;
}

const MonitorLayout& GetMonitorLayout() { return resources.layout; }

// The menu stays the property of the shared resources, so a caller must not destroy it.
HMENU GetCornerMenu(int corner)
{
    return corner >= 0 && corner < kCornerCount ? resources.corner_menus[corner] : nullptr;
}

void InitMonitorResources()
{
    agent_detection_result = 0;
    agent_warning_shown = 0;
    resources = MonitorResources{};
    CreateCornerMenus();
    const int dpi = ScreenDpi();
    LoadMonitorBitmaps(dpi);
    const HostString geometry = LoadHostString(IDS_CORNER_GEOMETRY);
    if (geometry.loaded)
        ParseCornerGeometry(geometry.text, resources.layout.corner, resources.layout.corners,
                            &resources.layout.screen, dpi);
}

// Call it once no control is left that could still paint. The menus are attached to no window, so
// nothing else would destroy them; the final reset lets a repeated call find only nulls.
void FreeMonitorResources()
{
    if (resources.monitor_bitmap)
        DeleteObject(resources.monitor_bitmap);
    for (HBITMAP bitmap : resources.corner_bitmaps)
        if (bitmap)
            DeleteObject(bitmap);
    for (HMENU menu : resources.corner_menus)
        if (menu)
            DestroyMenu(menu);
    resources = MonitorResources{};
}

int RegisterMonitorClasses()
{
    WNDCLASSA control{};
    // A global class can be used by dialogs that belong to another module of the process, not just
    // by windows created with host_instance.
    control.style = CS_GLOBALCLASS;
    control.lpfnWndProc = MonitorControlProc;
    control.hInstance = host_instance;
    control.lpszClassName = kMonitorClassName;
    if (!RegisterClassA(&control)) {
        ReportClassError("Quillon: failed to register monitor class", "Failed to register monitor class");
        return 0;
    }
    WNDCLASSA window{};
    window.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    window.lpfnWndProc = MonitorWindowProc;
    window.hInstance = host_instance;
    window.lpszClassName = kMonitorWindowClassName;
    if (!RegisterClassA(&window)) {
        ReportClassError("Quillon: Failed to register monitor window class", "Failed to register monitor window class");
        return 0;
    }
    HostDebugLine("Quillon: succesfully registered controls");
    return 1;
}

// Windows refuses to unregister a class that still has windows, so the controls must be gone by
// now. A failure on the first class does not keep the second from being tried.
int UnregisterMonitorClasses()
{
    bool ok = true;
    if (!UnregisterClassA(kMonitorWindowClassName, host_instance)) {
        HostDebugLine("Quillon: failed to unregister monitor window class");
        HostErrorBox(nullptr, "Failed to unregister monitor window class", "Quillon");
        ok = false;
    }
    if (!UnregisterClassA(kMonitorClassName, host_instance)) {
        HostDebugLine("Quillon: failed to unregister monitor class");
        HostErrorBox(nullptr, "Failed to unregister monitor class", "Quillon");
        ok = false;
    }
    HostDebugLine(ok ? "Quillon: successfully unregistered controls" : "Quillon: error unregistering controls...");
    return ok ? 1 : 0;
}

UINT CALLBACK MonitorControlInfo(LPCCINFOA info)
{
    if (!info)
        return 1;
    *info = CCINFOA{};
    std::strcpy(info->szClass, kMonitorClassName);
    info->flOptions = CCF_NOTEXT;
    std::strcpy(info->szDesc, "Monitor");
    // The default size is zero until InitMonitorResources has loaded the monitor bitmap.
    info->cxDefault = resources.layout.monitor.cx;
    info->cyDefault = resources.layout.monitor.cy;
    info->flStyleDefault = WS_VISIBLE | WS_CHILD | MS_PREVIEW;
    info->flExtStyleDefault = 0;
    info->flCtrlTypeMask = kEditorStyleMask;
    info->szTextDefault[0] = '\0';
    info->cStyleFlags = sizeof style_flags / sizeof style_flags[0];
    // The record receives a pointer, not a copy; the table is static and so outlives the call.
    info->aStyleFlags = style_flags;
    info->lpfnStyle = EditStyle;
    info->lpfnSizeToText = SizeToText;
    return 1;
}

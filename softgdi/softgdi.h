// softgdi: the GDI subset the drawing layer calls, painting a 32-bit frame in
// memory. Names, argument lists and drawing rules follow the platform's calls,
// so that the drawing layer and the modes compile unchanged over it.
//
// Everything softgdi defines lives in namespace softgdi, so that it builds
// beside <windows.h>: the Windows build paints the saver's frames with it, and
// there the plain types (RECT, POINT, COLORREF...), RGB() and the PS_, BS_ and
// stock-object constants are the platform's own. Elsewhere this header
// declares them itself, with the platform's values, and xdraw/gdi.h brings
// the calls into the global namespace under their usual names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
typedef int32_t BOOL;
typedef int32_t LONG;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef uint32_t COLORREF;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

struct RECT {
    LONG left, top, right, bottom;
};
struct POINT {
    LONG x, y;
};
typedef POINT* LPPOINT;
struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b)
{
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr unsigned GetRValue(COLORREF c) { return c & 0xFF; }
constexpr unsigned GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr unsigned GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }

// Stock objects.
enum : int {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
};

// Pen styles.
enum : DWORD {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_STYLE_MASK = 0x0000000F,
    PS_ENDCAP_ROUND = 0x00000000,
    PS_ENDCAP_SQUARE = 0x00000100,
    PS_ENDCAP_FLAT = 0x00000200,
    PS_ENDCAP_MASK = 0x00000F00,
    PS_JOIN_ROUND = 0x00000000,
    PS_JOIN_BEVEL = 0x00001000,
    PS_JOIN_MITER = 0x00002000,
    PS_JOIN_MASK = 0x0000F000,
    PS_COSMETIC = 0x00000000,
    PS_GEOMETRIC = 0x00010000,
    PS_TYPE_MASK = 0x000F0000,
};

enum : UINT { BS_SOLID = 0, BS_NULL = 1 };
#endif

namespace softgdi {

struct Object;
struct Context;
struct StandInWindow;
typedef Object* HGDIOBJ;
typedef Object* HPEN;
typedef Object* HBRUSH;
typedef Context* HDC;
typedef StandInWindow* HWND;

HGDIOBJ GetStockObject(int which);
BOOL DeleteObject(HGDIOBJ object);
HPEN CreatePen(int style, int width, COLORREF colour);
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD style_count, const DWORD* style_entries);
HBRUSH CreateSolidBrush(COLORREF colour);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL SetPixelV(HDC dc, int x, int y, COLORREF colour);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int x_start, int y_start, int x_end, int y_end);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int x_start, int y_start, int x_end, int y_end);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);

// The word a frame holds for a colour: 0x00RRGGBB, which a little-endian
// machine stores as the bytes blue, green, red, 0 (the layout of a 32-bit
// top-down device-independent bitmap).
constexpr uint32_t frame_word(COLORREF c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF colour_of_word(uint32_t word)
{
    return ((word >> 16) & 0xFF) | (word & 0xFF00) | ((word & 0xFF) << 16);
}

// A frame in memory with its own device context. The device context starts
// as a new window's does: the stock black pen and the stock white brush
// selected, pen position (0, 0), every pixel black.
//
// The frame remembers where it was painted, in tiles of kTileSize x kTileSize
// pixels, so that only those parts need showing: take_changes hands them out
// as boxes and starts afresh.
class Canvas {
public:
    static constexpr int kTileShift = 5;
    static constexpr int kTileSize = 1 << kTileShift;
    // Showing a box costs about as much, on top of its pixels, as copying
    // this many pixels more (measured for a window under Wine: about 1 us a
    // call against 0.12 ns a pixel); the boxes are chosen to keep the sum low.
    static constexpr int kCallPixels = 8 * kTileSize * kTileSize;

    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    // A stand-in window handle for this canvas: unique per canvas, never dereferenced.
    HWND window() const { return reinterpret_cast<HWND>(dc_); }
    int width() const { return width_; }
    int height() const { return height_; }
    COLORREF pixel(int x, int y) const { return colour_of_word(words_[static_cast<size_t>(y) * width_ + x]); }

    // The frame's pixels, the one way to read them in bulk: height() rows top
    // to bottom, each width() words of frame_word() (bytes B, G, R, 0).
    const uint32_t* pixels() const { return words_.data(); }

    // The parts painted since the last call (or since the canvas was made),
    // as boxes in frame coordinates that together cover every pixel painted,
    // none overlapping another: the painted tiles, each run of them along a
    // tile row one box (a run goes on over fewer than kCallPixels' worth of
    // unpainted tiles), runs of the same columns in consecutive tile rows
    // joined; or, when that costs less, one box round them all. Appends to
    // `boxes` and forgets the changes.
    void take_changes(std::vector<RECT>* boxes);
    // Whether any pixel was painted since the last take_changes.
    bool changed() const;

private:
    int width_;
    int height_;
    int tiles_wide_;
    int tiles_high_;
    std::vector<uint32_t> words_;
    std::vector<uint8_t> painted_;  // one flag per tile, rows of tiles_wide_
    HDC dc_;
};

// GDI objects created and not yet deleted (stock objects do not count).
int live_objects();

} // namespace softgdi

// Minimal first cut of the native GDI subset: objects, pixels and one-pixel
// lines. Wide pens, arcs, pies, polygons and rectangles come next.
#include "softgdi/softgdi.h"

#include <cstdlib>
#include <cstdlib>

enum class ObjectKind { Pen, Brush };

struct SoftObject {
    ObjectKind kind;
    bool stock;
    COLORREF colour;
    DWORD style;
    DWORD width;
    bool null_object;
};

struct SoftDC {
    softgdi::Canvas* canvas;
    HGDIOBJ pen;
    HGDIOBJ brush;
    POINT position;
};

namespace {

int live = 0;

SoftObject stock_objects[] = {
    {ObjectKind::Brush, true, RGB(255, 255, 255), 0, 0, false},
    {ObjectKind::Brush, true, RGB(192, 192, 192), 0, 0, false},
    {ObjectKind::Brush, true, RGB(128, 128, 128), 0, 0, false},
    {ObjectKind::Brush, true, RGB(64, 64, 64), 0, 0, false},
    {ObjectKind::Brush, true, RGB(0, 0, 0), 0, 0, false},
    {ObjectKind::Brush, true, 0, 0, 0, true},
    {ObjectKind::Pen, true, RGB(255, 255, 255), PS_SOLID, 0, false},
    {ObjectKind::Pen, true, RGB(0, 0, 0), PS_SOLID, 0, false},
    {ObjectKind::Pen, true, 0, PS_NULL, 0, true},
};

void put(HDC dc, int x, int y, COLORREF c)
{
    softgdi::Canvas* cv = dc->canvas;
    if (x < 0 || y < 0 || x >= cv->width() || y >= cv->height())
        return;
    uint8_t* p = const_cast<uint8_t*>(cv->rgb().data()) + (static_cast<size_t>(y) * cv->width() + x) * 3;
    p[0] = GetRValue(c);
    p[1] = GetGValue(c);
    p[2] = GetBValue(c);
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
    if (object->stock)
        return TRUE;
    delete object;
    --live;
    return TRUE;
}

HPEN CreatePen(int style, int width, COLORREF colour)
{
    ++live;
    return new SoftObject{ObjectKind::Pen, false, colour, static_cast<DWORD>(style), static_cast<DWORD>(width),
                          style == PS_NULL};
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD, const DWORD*)
{
    ++live;
    return new SoftObject{ObjectKind::Pen, false, brush ? brush->lbColor : 0, style, width, false};
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    ++live;
    return new SoftObject{ObjectKind::Brush, false, colour, 0, 0, false};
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
    for (int y = r->top; y < r->bottom; ++y)
        for (int x = r->left; x < r->right; ++x)
            put(dc, x, y, brush->colour);
    return 1;
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF colour)
{
    put(dc, x, y, colour);
    return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous)
{
    if (previous)
        *previous = dc->position;
    dc->position = {x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x2, int y2)
{
    int x = dc->position.x, y = dc->position.y;
    const int dx = std::abs(x2 - x), dy = -std::abs(y2 - y);
    const int sx = x < x2 ? 1 : -1, sy = y < y2 ? 1 : -1;
    int err = dx + dy;
    while (x != x2 || y != y2) {
        put(dc, x, y, dc->pen->colour);
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x += sx; }
        if (e2 <= dx) { err += dx; y += sy; }
    }
    dc->position = {x2, y2};
    return TRUE;
}

BOOL Arc(HDC, int, int, int, int, int, int, int, int) { return TRUE; }
BOOL Pie(HDC, int, int, int, int, int, int, int, int) { return TRUE; }
BOOL Polygon(HDC, const POINT*, int) { return TRUE; }
BOOL Rectangle(HDC, int, int, int, int) { return TRUE; }

namespace softgdi {

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), rgb_(static_cast<size_t>(width) * height * 3, 0),
      dc_(new SoftDC{this, &stock_objects[BLACK_PEN], &stock_objects[WHITE_BRUSH], {0, 0}})
{
}

Canvas::~Canvas() { delete dc_; }

COLORREF Canvas::pixel(int x, int y) const
{
    const uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
    return RGB(p[0], p[1], p[2]);
}

int live_objects() { return live; }

} // namespace softgdi

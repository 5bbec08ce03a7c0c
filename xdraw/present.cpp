#include "xdraw/present.h"

namespace xdraw {

namespace {

// The frame described as the bitmap whose bits its words are.
BITMAPINFO frame_bitmap(const softgdi::Canvas& frame)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = frame.width();
    info.bmiHeader.biHeight = -frame.height();  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// One box of the frame to the same place in dc. The source's y is counted
// from the bitmap's bottom row, as device-independent bitmaps count, even for
// a top-down one: the box's lowest row lies height - bottom rows above it.
void present_box(HDC dc, const softgdi::Canvas& frame, const BITMAPINFO& info, const RECT& box)
{
    SetDIBitsToDevice(dc, box.left, box.top, static_cast<DWORD>(box.right - box.left),
                      static_cast<DWORD>(box.bottom - box.top), box.left, frame.height() - box.bottom, 0,
                      static_cast<UINT>(frame.height()), frame.pixels(), &info, DIB_RGB_COLORS);
}

} // namespace

int present_changes(HDC dc, softgdi::Canvas& frame)
{
    static std::vector<RECT> boxes;
    boxes.clear();
    frame.take_changes(&boxes);
    if (boxes.empty())
        return 0;
    const BITMAPINFO info = frame_bitmap(frame);
    for (const RECT& box : boxes)
        present_box(dc, frame, info, box);
    return static_cast<int>(boxes.size());
}

void present_frame(HDC dc, const softgdi::Canvas& frame)
{
    present_box(dc, frame, frame_bitmap(frame), RECT{0, 0, frame.width(), frame.height()});
}

} // namespace xdraw

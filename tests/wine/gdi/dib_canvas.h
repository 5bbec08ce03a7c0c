// A 32-bit top-down DIB section in a memory DC: the platform's own drawing
// code paints it, as it paints a window's surface. Its words have the layout
// of a softgdi frame's.
#pragma once

#include <windows.h>

#include <cstdint>

#include "tools/ppm.h"

class DibCanvas {
public:
    DibCanvas(int width, int height) : width_(width), height_(height)
    {
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        if (bitmap_)
            original_ = SelectObject(dc_, bitmap_);
    }
    ~DibCanvas()
    {
        if (bitmap_) {
            SelectObject(dc_, original_);
            DeleteObject(bitmap_);
        }
        DeleteDC(dc_);
    }
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    bool ok() const { return dc_ && bitmap_ && bits_; }
    HDC dc() const { return dc_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The pixels, rows top to bottom (after the platform's drawing is flushed).
    const uint32_t* pixels() const
    {
        GdiFlush();
        return bits_;
    }
    RgbImage image() const
    {
        GdiFlush();
        return image_of_frame(bits_, width_, height_);
    }

private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ original_ = nullptr;
    uint32_t* bits_ = nullptr;
};

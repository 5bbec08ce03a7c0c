// A saver window's life on a native canvas, for the render and bench tools and
// the tests.
//
// SurfaceCanvas: a canvas with the drawing surface attached as SaverProc
// attaches it at WM_CREATE, and at its end released as at WM_DESTROY.
//
// CanvasRun: a catalogue row started on such a canvas as a saver started at
// second `seed` would have started it had its pick fallen on that row, its
// ticks, and the release at WM_DESTROY.
#pragma once

#include "saver/velm.h"
#include "softgdi/softgdi.h"
#include "xdraw/Xapi.h"

class SurfaceCanvas {
public:
    SurfaceCanvas(int width, int height) : canvas_(width, height)
    {
        attach_drawing_surface(canvas_.window(), RECT{0, 0, width, height}, canvas_.dc());
    }
    ~SurfaceCanvas()
    {
        release_drawing_surface();
        drawing_surface = DrawingSurface{};
    }
    SurfaceCanvas(const SurfaceCanvas&) = delete;
    SurfaceCanvas& operator=(const SurfaceCanvas&) = delete;

    const softgdi::Canvas& canvas() const { return canvas_; }
    HWND window() const { return canvas_.window(); }
    HDC dc() const { return canvas_.dc(); }

private:
    softgdi::Canvas canvas_;
};

class CanvasRun {
public:
    CanvasRun(int row, int seed, int width, int height) : surface_(width, height)
    {
        reset_mode_driver();
        start_mode_at(seed, row);
    }
    ~CanvasRun()
    {
        stop_mode();
        reset_mode_driver();
    }
    CanvasRun(const CanvasRun&) = delete;
    CanvasRun& operator=(const CanvasRun&) = delete;

    // One timer tick; returns the period the driver asks for.
    int tick() { return draw_tick(); }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            draw_tick();
    }
    const softgdi::Canvas& canvas() const { return surface_.canvas(); }

private:
    SurfaceCanvas surface_;
};

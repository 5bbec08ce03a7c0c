// A saver window's life on a native canvas, for the render and bench tools and
// the tests.
//
// SurfaceCanvas: a canvas with a drawing surface (the process's own unless
// given another) attached as SaverProc attaches it at WM_CREATE, and at its
// end released as at WM_DESTROY.
//
// CanvasRun: a catalogue row started on such a canvas as a saver started at
// second `seed` would have started it had its pick fallen on that row, its
// ticks, and the release at WM_DESTROY.
//
// RunCanvas: one of several saver windows in one process: a canvas, a drawing
// surface of its own attached to it (with a call log when given one) and a
// driver run of its own opened on it at a screen index; the run is closed and
// the surface released at its end.
#pragma once

#include <string>
#include <vector>

#include "driver/velm.h"
#include "softgdi/softgdi.h"
#include "xdraw/Xapi.h"

class SurfaceCanvas {
public:
    SurfaceCanvas(int width, int height, DrawingSurface* surface = nullptr)
        : canvas_(width, height), surface_(surface ? surface : &drawing_surface)
    {
        ActiveSurface active(surface_);
        attach_drawing_surface(canvas_.window(), RECT{0, 0, width, height}, canvas_.dc());
    }
    ~SurfaceCanvas()
    {
        ActiveSurface active(surface_);
        release_drawing_surface();
    }
    SurfaceCanvas(const SurfaceCanvas&) = delete;
    SurfaceCanvas& operator=(const SurfaceCanvas&) = delete;

    const softgdi::Canvas& canvas() const { return canvas_; }
    softgdi::Canvas& canvas() { return canvas_; }
    HWND window() const { return canvas_.window(); }
    HDC dc() const { return canvas_.dc(); }
    DrawingSurface* surface() const { return surface_; }

private:
    softgdi::Canvas canvas_;
    DrawingSurface* surface_;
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

class RunCanvas {
public:
    RunCanvas(int width, int height, int screen, std::vector<std::string>* log = nullptr)
        : log_(&surface_, log), surface_canvas_(width, height, &surface_)
    {
        open_driver_run(&run_, &surface_, screen);
    }
    ~RunCanvas() { close_driver_run(&run_); }
    RunCanvas(const RunCanvas&) = delete;
    RunCanvas& operator=(const RunCanvas&) = delete;

    DriverRun* run() { return &run_; }
    DrawingSurface* surface() { return &surface_; }
    const softgdi::Canvas& canvas() const { return surface_canvas_.canvas(); }
    softgdi::Canvas& canvas() { return surface_canvas_.canvas(); }

private:
    // Attaches the log before the surface is attached and detaches it after the surface is released.
    struct LogAttachment {
        LogAttachment(DrawingSurface* surface, std::vector<std::string>* log) : surface_(surface)
        {
            ActiveSurface active(surface_);
            xdraw::set_call_log(log);
        }
        ~LogAttachment()
        {
            ActiveSurface active(surface_);
            xdraw::set_call_log(nullptr);
        }
        DrawingSurface* surface_;
    };

    DrawingSurface surface_ = {};
    LogAttachment log_;
    SurfaceCanvas surface_canvas_;
    DriverRun run_ = {};
};

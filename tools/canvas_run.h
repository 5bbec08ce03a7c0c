// A saver window's life on a native canvas: the drawing surface set up as
// SaverProc does at WM_CREATE, a catalogue row started as a saver started at
// second `seed` would have started it had its pick fallen on that row, ticks,
// and the release at WM_DESTROY. Used by the render and bench tools and the tests.
#pragma once

#include "modes/velm.h"
#include "softgdi/softgdi.h"
#include "xdraw/Xapi.h"

class CanvasRun {
public:
    CanvasRun(int row, int seed, int width, int height) : canvas_(width, height)
    {
        reset_mode_driver();
        attach_drawing_surface(canvas_.window(), RECT{0, 0, width, height}, canvas_.dc());
        start_mode_at(seed, row);
    }
    ~CanvasRun()
    {
        stop_mode();
        release_drawing_surface();
        // What a window's end does for the pen and brush still selected.
        DeleteObject(SelectObject(canvas_.dc(), GetStockObject(BLACK_PEN)));
        DeleteObject(SelectObject(canvas_.dc(), GetStockObject(WHITE_BRUSH)));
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
    const softgdi::Canvas& canvas() const { return canvas_; }

private:
    softgdi::Canvas canvas_;
};

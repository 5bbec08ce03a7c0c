// A battery of small drawings, one per kind of GDI primitive the drawing layer
// uses, written against the GDI calls alone. The same source is compiled in
// both builds: natively it paints through softgdi (the reference tool writes
// the images), on Windows through the real GDI (the Windows test draws them
// again and compares pixel by pixel).
#pragma once

#include "xdraw/gdi.h"

struct PrimitiveScene {
    const char* name;
    int width, height;
    // Draws on a device context that starts as a fresh memory or window DC:
    // stock black pen, stock white brush, pen position (0, 0), all pixels black.
    // Deletes every object it creates and leaves the stock objects selected.
    void (*draw)(HDC dc);
};

extern const PrimitiveScene primitive_scenes[];
extern const int primitive_scene_count;

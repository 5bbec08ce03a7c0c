// Showing a softgdi frame in a window (Windows only). The frame's words are
// the pixels of a 32-bit top-down device-independent bitmap, so a window
// takes them as they are, with SetDIBitsToDevice; the frame's top left
// corner is the client area's.
#pragma once

#include <windows.h>

#include <vector>

#include "softgdi/softgdi.h"

namespace xdraw {

// Copies the parts of the frame painted since the last call (or since it was
// made) to dc and forgets them; returns the number of boxes copied.
int present_changes(HDC dc, softgdi::Canvas& frame);
// Copies the whole frame to dc: a repaint. The frame's changes are kept for
// the next present_changes, as a repaint's context may reach only part of
// the window.
void present_frame(HDC dc, const softgdi::Canvas& frame);

} // namespace xdraw

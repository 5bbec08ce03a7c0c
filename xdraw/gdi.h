// The one place that decides which GDI the drawing layer talks to: the
// platform's own in the Windows build, our native subset elsewhere.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include "softgdi/softgdi.h"
#endif

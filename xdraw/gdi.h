// The one place that decides which GDI the drawing layer talks to: the
// platform's own in the Windows build, softgdi elsewhere, under the
// platform's names.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include "softgdi/softgdi.h"

using softgdi::HBRUSH;
using softgdi::HDC;
using softgdi::HGDIOBJ;
using softgdi::HPEN;
using softgdi::HWND;

using softgdi::Arc;
using softgdi::CreatePen;
using softgdi::CreateSolidBrush;
using softgdi::DeleteObject;
using softgdi::ExtCreatePen;
using softgdi::FillRect;
using softgdi::GetStockObject;
using softgdi::LineTo;
using softgdi::MoveToEx;
using softgdi::Pie;
using softgdi::Polygon;
using softgdi::Rectangle;
using softgdi::SelectObject;
using softgdi::SetPixelV;
#endif

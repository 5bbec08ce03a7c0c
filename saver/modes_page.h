// The Modes page the saver program adds to the host's configuration sheet:
// a check list of the 29 modes in catalogue order, All and None, the
// highlighted mode's description and a live preview of it in a monitor
// control, the pace, what the other monitors show and how often the mode
// changes. The choice is written on OK and left as it was stored by Cancel
// and Escape.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// The page's dialog procedure, handed to ScrMain; its template is 2003.
INT_PTR CALLBACK ModesPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// What OK says when no mode is checked (the caption of its message box).
constexpr char kNoModeCaption[] = "Modes";
constexpr char kNoModeText[] = "Check at least one mode: the saver needs one to show.";

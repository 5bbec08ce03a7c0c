// The catalogue row a saver started in a given calendar second picks, and a
// wait for a second whose pick falls on a row that has a mode, so that a
// test of the real saver sees something drawn while some rows are still
// empty. The saver itself has no switch for its mode: the pick is a function
// of the second, so the test chooses the second.
#pragma once

#include <windows.h>

#include <cstdio>
#include <ctime>

#include "modes/mode.h"
#include "xdraw/utils.h"

namespace drawing_pick {

inline int PickedRow(int32_t second)
{
    seed_random(second);
    return next_random() % kModeCount;
}

inline bool RowHasMode(int row) { return mode_catalogue[row].init != empty_hook; }

// Sleeps into the first second s from now on where s and s + 1 both pick a
// row with a mode, so that a saver started now creates its window in such a
// second; returns that row.
inline int WaitForDrawingPick()
{
    for (;;) {
        const int32_t now = static_cast<int32_t>(std::time(nullptr));
        if (RowHasMode(PickedRow(now)) && RowHasMode(PickedRow(now + 1)))
            return PickedRow(now);
        // Wake just after the next second starts.
        SYSTEMTIME t;
        GetSystemTime(&t);
        Sleep(1000 - t.wMilliseconds + 5);
    }
}

} // namespace drawing_pick

// The catalogue row a saver started in a given calendar second picks: the
// saver has no switch for its mode, so a test that wants to know which mode it
// sees works it out from the second.
#pragma once

#include <cstdint>

#include "modes/mode.h"
#include "xdraw/utils.h"

namespace drawing_pick {

inline int PickedRow(int32_t second)
{
    seed_random(second);
    return next_random() % kModeCount;
}

} // namespace drawing_pick

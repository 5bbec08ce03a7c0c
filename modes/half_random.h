// A random integer that spends each random number twice, as drift and flame
// draw their small choices. Each of those modes keeps a spare of its own.
#pragma once

#include <cstdint>

#include "xdraw/utils.h"

// A random integer in 0..n-1: the whole of a fresh random number modulo n,
// then at the next call its upper half modulo n. An upper half of 0 cannot
// be told from "no spare", so the call after it draws afresh.
inline int16_t half_random(int16_t& spare_half, int32_t n)
{
    if (spare_half != 0) {
        const int16_t result = static_cast<int16_t>(static_cast<uint32_t>(spare_half) % static_cast<uint32_t>(n));
        spare_half = 0;
        return result;
    }
    const int32_t r = next_random();
    spare_half = static_cast<int16_t>(r >> 16);
    return static_cast<int16_t>(static_cast<uint32_t>(r) % static_cast<uint32_t>(n));
}

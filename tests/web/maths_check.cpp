// The WebAssembly side of the maths comparison: the value the WebAssembly
// build's maths library gives for one recorded call, for the browser test to
// set beside the native result.
#include <emscripten/emscripten.h>

#include <cmath>

#include "maths_functions.h"

extern "C" EMSCRIPTEN_KEEPALIVE double maths_value(int function, double x, double y)
{
    switch (function) {
#define KOSAVER_CHECK_ONE(name)                                                                                        \
    case kMaths_##name:                                                                                              \
        return ::name(x);
#define KOSAVER_CHECK_TWO(name)                                                                                        \
    case kMaths_##name:                                                                                              \
        return ::name(x, y);
#define KOSAVER_CHECK_FLOAT(name)                                                                                      \
    case kMaths_##name:                                                                                              \
        return ::name(static_cast<float>(x));
        KOSAVER_MATHS_FUNCTIONS(KOSAVER_CHECK_ONE, KOSAVER_CHECK_TWO, KOSAVER_CHECK_FLOAT)
    }
    return std::nan("");
}

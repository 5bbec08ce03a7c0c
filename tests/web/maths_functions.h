// The transcendental maths functions whose results may differ between the
// native build's maths library and the WebAssembly build's, numbered in the
// order both sides of the comparison use. Each entry names the function and
// its kind: ONE (double of a double), TWO (double of two doubles) or FLOAT
// (float of a float).
#pragma once

#include <cstdint>

#define KOSAVER_MATHS_FUNCTIONS(ONE, TWO, FLOAT)                                                                       \
    ONE(sin)                                                                                                           \
    ONE(cos)                                                                                                           \
    ONE(tan)                                                                                                           \
    ONE(asin)                                                                                                          \
    ONE(acos)                                                                                                          \
    ONE(atan)                                                                                                          \
    TWO(atan2)                                                                                                         \
    ONE(exp)                                                                                                           \
    ONE(exp2)                                                                                                          \
    ONE(expm1)                                                                                                         \
    ONE(log)                                                                                                           \
    ONE(log2)                                                                                                          \
    ONE(log10)                                                                                                         \
    ONE(log1p)                                                                                                         \
    TWO(pow)                                                                                                           \
    ONE(sinh)                                                                                                          \
    ONE(cosh)                                                                                                          \
    ONE(tanh)                                                                                                          \
    TWO(hypot)                                                                                                         \
    ONE(cbrt)                                                                                                          \
    FLOAT(sinf)                                                                                                        \
    FLOAT(cosf)                                                                                                        \
    FLOAT(expf)                                                                                                        \
    FLOAT(logf)

#define KOSAVER_MATHS_ID(name) kMaths_##name,
enum MathsFunction : int {
    KOSAVER_MATHS_FUNCTIONS(KOSAVER_MATHS_ID, KOSAVER_MATHS_ID, KOSAVER_MATHS_ID) kMathsFunctionCount
};
#undef KOSAVER_MATHS_ID

// One call as the trace records it: 32 bytes, the machine's byte order.
struct MathsCall {
    int32_t tick;  // 0: the start, k: the k-th tick
    int32_t function;
    double x, y;   // y is 0 for functions of one argument
    double result;
};
static_assert(sizeof(MathsCall) == 32, "a trace record is 32 bytes");

// Records every transcendental maths call a mode makes natively, for the
// check that finds the first tick where the WebAssembly build's maths library
// answers otherwise:
//   maths_trace --mode NAME --size WxH --ticks N --seed S --clock T --out FILE|-
// The mode starts as the render tool starts it (a saver started at second S
// whose pick fell on NAME) and runs N ticks; the clock mode reads a clock of
// its own, T seconds since 1970 at the start, advanced by the row's period at
// every tick. FILE (or the standard output for -) receives one 32-byte
// MathsCall per call, in call order, as the calls happen: a reader can stop
// at the first call that interests it.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "maths_functions.h"
#include "modes/clock.h"
#include "tools/canvas_run.h"

namespace {

int current_tick = 0;
std::FILE* trace = nullptr;

void record(MathsFunction function, double x, double y, double result)
{
    const MathsCall call{current_tick, function, x, y, result};
    if (trace && std::fwrite(&call, sizeof call, 1, trace) != 1)
        std::exit(1);  // the reader has gone: nothing more to tell it
}

} // namespace

// The link wraps each function of the list: a call from the core lands here,
// is recorded and passed on.
extern "C" {
#define KOSAVER_TRACE_ONE(name)                                                                                        \
    double __real_##name(double);                                                                                    \
    double __wrap_##name(double x)                                                                                   \
    {                                                                                                                \
        const double r = __real_##name(x);                                                                           \
        record(kMaths_##name, x, 0, r);                                                                              \
        return r;                                                                                                    \
    }
#define KOSAVER_TRACE_TWO(name)                                                                                        \
    double __real_##name(double, double);                                                                            \
    double __wrap_##name(double x, double y)                                                                         \
    {                                                                                                                \
        const double r = __real_##name(x, y);                                                                        \
        record(kMaths_##name, x, y, r);                                                                              \
        return r;                                                                                                    \
    }
#define KOSAVER_TRACE_FLOAT(name)                                                                                      \
    float __real_##name(float);                                                                                      \
    float __wrap_##name(float x)                                                                                     \
    {                                                                                                                \
        const float r = __real_##name(x);                                                                            \
        record(kMaths_##name, x, 0, r);                                                                              \
        return r;                                                                                                    \
    }
KOSAVER_MATHS_FUNCTIONS(KOSAVER_TRACE_ONE, KOSAVER_TRACE_TWO, KOSAVER_TRACE_FLOAT)

// The compiler joins a sine and a cosine of one angle into one sincos call:
// recorded as the two calls it stands for.
void __real_sincos(double, double*, double*);
void __wrap_sincos(double x, double* s, double* c)
{
    __real_sincos(x, s, c);
    record(kMaths_sin, x, 0, *s);
    record(kMaths_cos, x, 0, *c);
}
}

namespace {

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "maths_trace: %s\n", message.c_str());
    std::exit(2);
}

long parse_number(const std::string& flag, const char* text, long min, long max)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v < min || v > max)
        fail("bad " + flag + " " + text);
    return v;
}

long long clock_ms = 0;
std::time_t trace_clock() { return static_cast<std::time_t>(clock_ms / 1000); }

} // namespace

int main(int argc, char** argv)
{
    const char* mode = nullptr;
    const char* out = nullptr;
    long ticks = -1, seed = -1, clock_start = -1;
    int width = 0, height = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--mode")
            mode = value;
        else if (flag == "--out")
            out = value;
        else if (flag == "--ticks")
            ticks = parse_number(flag, value, 0, 100000000);
        else if (flag == "--seed")
            seed = parse_number(flag, value, 1, 2147483646);
        else if (flag == "--clock")
            clock_start = parse_number(flag, value, 0, 2147483647);
        else if (flag == "--size") {
            char extra = 0;
            if (std::sscanf(value, "%dx%d%c", &width, &height, &extra) != 2 || width < 1 || height < 1)
                fail("bad size " + std::string(value));
        } else {
            fail("unknown option " + flag);
        }
    }
    if (argc % 2 == 0 || !mode || !out || ticks < 0 || seed < 0 || clock_start < 0 || width < 1)
        fail("usage: maths_trace --mode NAME --size WxH --ticks N --seed S --clock T --out FILE");
    const int row = find_mode(mode);
    if (row < 0 || mode_catalogue[row].init == empty_hook)
        fail("unknown mode " + std::string(mode));

    const bool to_stdout = std::strcmp(out, "-") == 0;
    trace = to_stdout ? stdout : std::fopen(out, "wb");
    if (!trace)
        fail("cannot write " + std::string(out));
    static char buffer[1 << 16];
    std::setvbuf(trace, buffer, _IOFBF, sizeof buffer);

    clock_ms = clock_start * 1000LL;
    set_clock_time_source(trace_clock);
    const long long period_ms = mode_catalogue[row].delay / 1000;
    {
        current_tick = 0;
        CanvasRun run(row, static_cast<int>(seed), width, height);
        for (long t = 1; t <= ticks; ++t) {
            current_tick = static_cast<int>(t);
            clock_ms += period_ms;
            run.tick();
        }
        current_tick = static_cast<int>(ticks) + 1;  // the release, after the last tick
    }

    std::FILE* file = trace;
    trace = nullptr;
    if (std::fclose(file) != 0)
        fail("cannot write " + std::string(out));
    return 0;
}

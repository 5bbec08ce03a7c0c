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

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "maths_functions.h"
#include "modes/clock.h"
#include "tools/canvas_run.h"
#include "tools/options.h"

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

long long clock_ms = 0;
std::time_t trace_clock() { return static_cast<std::time_t>(clock_ms / 1000); }

} // namespace

int main(int argc, char** argv)
{
    const char* mode = nullptr;
    const char* out = nullptr;
    int row = -1, width = 0, height = 0;
    long ticks = 0, seed = 0, clock_start = 0;
    const std::vector<ToolOption> options = {
        {"--mode", "NAME", true, "the mode", read_mode(&mode, &row)},
        {"--size", "WxH", true, "the canvas in pixels", read_size(&width, &height, kMaxCanvasSide)},
        {"--ticks", "N", true, "ticks to run after the start", read_number(&ticks, 0, 100000000, "tick count")},
        {"--seed", "S", true, "the second (since 1970) the saver started in",
         read_number(&seed, 1, 2147483646, "seed")},
        {"--clock", "T", true, "the clock mode's clock: T seconds since 1970 at the start",
         read_number(&clock_start, 0, 2147483647, "--clock")},
        {"--out", "FILE", true, "where the calls are written, - for standard output", read_text(&out)},
    };
    if (wants_usage(argc, argv)) {
        std::fputs(tool_help("maths_trace", "Writes every maths call a mode makes natively, tick by tick.", options)
                       .c_str(),
                   stdout);
        return 0;
    }
    const std::string error = parse_tool_options(argc, argv, options);
    if (!error.empty())
        fail(error);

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

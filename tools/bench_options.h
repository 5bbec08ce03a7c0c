// The command line both benchmarks share:
//   [--mode NAME] [--ticks N] [--size WxH] [--seed S]
#pragma once

#include <string>
#include <vector>

#include "tools/options.h"

struct BenchOptions {
    const char* only = nullptr;  // one mode by name, or every mode
    int ticks;
    int seed = 1766361600;
    int width = 1920;
    int height = 1080;
};

// The options' table, reading into *options.
inline std::vector<ToolOption> bench_option_table(BenchOptions* options)
{
    return {
        {"--mode", "NAME", false, "only this mode (default: every mode)", read_mode(&options->only)},
        {"--ticks", "N", false, "timed ticks per mode", read_number(&options->ticks, 1, 100000000, "tick count")},
        {"--size", "WxH", false, "the canvas (default 1920x1080)",
         read_size(&options->width, &options->height, kMaxCanvasSide)},
        {"--seed", "S", false, "the start second the modes are seeded with (default 1766361600)",
         read_number(&options->seed, 1, 2147483646, "seed")},
    };
}

// An empty string for a sound command line, else a one-line error.
inline std::string parse_bench_options(int argc, char** argv, int default_ticks, BenchOptions* options)
{
    options->ticks = default_ticks;
    return parse_tool_options(argc, argv, bench_option_table(options));
}

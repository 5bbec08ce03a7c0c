// The command line both benchmarks share, and the list of mode names that
// the tools' errors show:
//   [--mode NAME] [--ticks N] [--seed S] [--size WxH]
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "modes/mode.h"

struct BenchOptions {
    const char* only = nullptr;  // one mode by name, or every mode that is built
    int ticks;
    int seed = 1766361600;
    int width = 1920;
    int height = 1080;
};

constexpr int kBenchMaxSide = 16384;

// The names of the modes, separated by blanks.
inline std::string mode_names()
{
    std::string names;
    for (const ModeEntry& entry : mode_catalogue)
        names += (names.empty() ? "" : " ") + std::string(entry.name);
    return names;
}

// A whole decimal number in [min, max].
inline bool parse_bench_int(const char* text, long min, long max, int* value)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v < min || v > max)
        return false;
    *value = static_cast<int>(v);
    return true;
}

// An empty string for a sound command line, else a one-line error.
inline std::string parse_bench_options(int argc, char** argv, int default_ticks, BenchOptions* options)
{
    options->ticks = default_ticks;
    for (int i = 1; i < argc; i += 2) {
        const std::string flag = argv[i];
        if (i + 1 >= argc)
            return "missing value after " + flag;
        const char* value = argv[i + 1];
        if (flag == "--mode") {
            if (find_mode(value) < 0)
                return "unknown mode " + std::string(value) + " (modes: " + mode_names() + ")";
            options->only = value;
        } else if (flag == "--ticks") {
            if (!parse_bench_int(value, 1, 100000000, &options->ticks))
                return "bad tick count " + std::string(value) + " (1..100000000)";
        } else if (flag == "--seed") {
            if (!parse_bench_int(value, 1, 2147483646, &options->seed))
                return "bad seed " + std::string(value) + " (1..2147483646)";
        } else if (flag == "--size") {
            char extra = 0;
            if (std::sscanf(value, "%dx%d%c", &options->width, &options->height, &extra) != 2 ||
                options->width < 1 || options->height < 1 || options->width > kBenchMaxSide ||
                options->height > kBenchMaxSide)
                return "bad size " + std::string(value) + " (WxH, 1.." + std::to_string(kBenchMaxSide) + ")";
        } else {
            return "unknown option " + flag;
        }
    }
    return "";
}

// True when the command line asks only for the usage.
inline bool wants_usage(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    return false;
}

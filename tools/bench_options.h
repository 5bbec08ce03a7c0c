// The command line both benchmarks share:
//   [--mode NAME] [--ticks N] [--seed S] [--size WxH]
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

struct BenchOptions {
    const char* only = nullptr;  // one mode by name, or every mode that is built
    int ticks;
    int seed = 1766361600;
    int width = 1920;
    int height = 1080;
};

// False for a malformed command line.
inline bool parse_bench_options(int argc, char** argv, int default_ticks, BenchOptions* options)
{
    options->ticks = default_ticks;
    if (argc % 2 == 0)
        return false;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--mode") == 0)
            options->only = argv[i + 1];
        else if (std::strcmp(argv[i], "--ticks") == 0)
            options->ticks = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--seed") == 0)
            options->seed = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--size") == 0)
            std::sscanf(argv[i + 1], "%dx%d", &options->width, &options->height);
        else
            return false;
    }
    return options->ticks >= 1 && options->width >= 1 && options->height >= 1;
}

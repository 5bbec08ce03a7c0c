// Per catalogue row: nanoseconds and GDI calls per tick on a
// native 1920x1080 canvas for a fixed seed. Not a test: figures to read.
//   bench [--mode NAME] [--ticks N] [--size WxH] [--seed S]
// Each row first runs a few ticks untimed, then N timed ticks (default 200).

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "modes/mode.h"
#include "tools/bench_options.h"
#include "tools/canvas_run.h"
#include "xdraw/Xapi.h"

int main(int argc, char** argv)
{
    BenchOptions options;
    if (wants_usage(argc, argv)) {
        std::fputs(tool_help("bench",
                             "Per mode: nanoseconds and GDI calls per tick on a native canvas, after a few\n"
                             "untimed ticks (200 timed ticks by default). Figures to read, not a test.",
                             bench_option_table(&options))
                       .c_str(),
                   stdout);
        return 0;
    }
    const std::string error = parse_bench_options(argc, argv, 200, &options);
    if (!error.empty()) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        return 2;
    }
    const int ticks = options.ticks;

    constexpr int kWarmUp = 5;
    std::printf("%-10s %8s %14s %14s %12s\n", "mode", "ticks", "ns/tick", "GDI calls/tick", "period ms");
    for (int row = 0; row < kModeCount; ++row) {
        const ModeEntry& entry = mode_catalogue[row];
        if (options.only && std::strcmp(options.only, entry.name) != 0)
            continue;
        CanvasRun run(row, options.seed, options.width, options.height);
        run.ticks(kWarmUp);
        const uint64_t calls_before = xdraw::gdi_calls;
        const auto start = std::chrono::steady_clock::now();
        run.ticks(ticks);
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        const double calls = static_cast<double>(xdraw::gdi_calls - calls_before);
        std::printf("%-10s %8d %14.0f %14.1f %12d\n", entry.name, ticks, ns / ticks, calls / ticks,
                    entry.delay / 1000);
    }
    return 0;
}

// Soak: every catalogue row runs many ticks at sizes from 1x1
// to 3840x2160, meant for the sanitizer build. Live GDI objects must stay
// bounded by the colours in use while a mode runs (a pen and a brush per
// colour of its table, and two loose ones) and return to where they were after
// it ends.
//   soak [--long] [--mode NAME]
// Prints one line per row and size; exits non-zero on any failure (the
// sanitizers abort the run themselves on a finding).

#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "modes/mode.h"
#include "softgdi/softgdi.h"
#include "tools/canvas_run.h"
#include "tools/options.h"
#include "xdraw/color.h"

namespace {

struct SoakSize {
    int width, height;
    int ticks;  // quick default; --long runs twenty times as many
    int seeds;
};

constexpr SoakSize kSizes[] = {
    {1, 1, 3000, 3},      {2, 2, 3000, 3},     {152, 112, 1500, 2},
    {640, 480, 400, 2},   {1920, 1080, 120, 1}, {3840, 2160, 40, 1},
};

// The drawing layer keeps one pen and one brush per colour in use; beyond
// those only a geometric pen, or a pen and brush of a replaced colour table,
// can be alive while selected.
constexpr int kLooseObjects = 2;

// The distinct colours of the colour table the row was started with.
int table_colours()
{
    std::set<COLORREF> colours;
    for (int i = 0; i < colour_table.ramp_count + 2; ++i)
        colours.insert(RGB(colour_table.red_table[i], colour_table.green_table[i], colour_table.blue_table[i]));
    return static_cast<int>(colours.size());
}

} // namespace

int main(int argc, char** argv)
{
    bool long_run = false;
    const char* only = nullptr;
    const std::vector<ToolOption> options = {
        {"--long", nullptr, false, "twenty times as many ticks", read_flag(&long_run)},
        {"--mode", "NAME", false, "only this mode (default: every mode)", read_mode(&only)},
    };
    if (wants_usage(argc, argv)) {
        std::fputs(tool_help("soak", "Runs every mode at sizes from 1x1 to 3840x2160 with live GDI objects bounded.",
                             options)
                       .c_str(),
                   stdout);
        return 0;
    }
    const std::string error = parse_tool_options(argc, argv, options);
    if (!error.empty()) {
        std::fprintf(stderr, "soak: %s\n", error.c_str());
        return 2;
    }
    const int scale = long_run ? 20 : 1;

    int failures = 0, runs = 0;
    for (int row = 0; row < kModeCount; ++row) {
        if (only && std::strcmp(only, mode_catalogue[row].name) != 0)
            continue;
        for (const SoakSize& size : kSizes) {
            const auto start = std::chrono::steady_clock::now();
            int worst_objects = 0;
            int bound = 0;
            for (int s = 0; s < size.seeds; ++s) {
                const int before = softgdi::live_objects();
                {
                    CanvasRun run(row, 1000003 + 7919 * s + row, size.width, size.height);
                    bound = 2 * table_colours() + kLooseObjects;
                    for (int t = 0; t < size.ticks * scale; ++t) {
                        run.tick();
                        const int live = softgdi::live_objects() - before;
                        if (live > worst_objects)
                            worst_objects = live;
                    }
                }
                const int left = softgdi::live_objects() - before;
                if (left != 0) {
                    std::printf("FAIL %s %dx%d: %d GDI objects left after the mode ended\n",
                                mode_catalogue[row].name, size.width, size.height, left);
                    ++failures;
                }
                ++runs;
            }
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const bool bounded = worst_objects <= bound;
            if (!bounded)
                ++failures;
            std::printf("%s %-10s %4dx%-4d %6d ticks x %d  objects %d (bound %d)  %.2f s\n",
                        bounded ? "ok  " : "FAIL", mode_catalogue[row].name, size.width, size.height,
                        size.ticks * scale, size.seeds, worst_objects, bound, seconds);
            std::fflush(stdout);
        }
    }
    std::printf("soak: %d runs, %d failures\n", runs, failures);
    return failures ? 1 : 0;
}

// Writes what the native build draws, for the Windows test that draws the same
// through the platform's GDI and compares:
//   reference OUTDIR [--ticks N] [--seed S] [--size WxH]
// Each row runs N ticks (default 100), or fewer for a row whose log reaches
// kLogLineBudget lines sooner: the comparison wants the first ticks of every
// mode, not megabytes of one.
// OUTDIR/rows.txt         one line per catalogue row:
//                         "row name ticks seed width height clock"
// OUTDIR/rows/NAME.log    the drawing layer's call log, each tick opened by a
//                         line "tick T transcendental K" (tick 0: the start),
//                         K being the calls of a transcendental maths function
//                         made during that tick (the two builds' maths
//                         libraries may differ there, nowhere else)
// OUTDIR/rows/NAME.ppm    the canvas after the last tick
// OUTDIR/primitives/SCENE.ppm  each scene of the primitive battery
// The clock mode reads a clock of the tool's own: `clock` seconds since 1970
// at the start, advanced by the row's period at every tick.

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "modes/clock.h"
#include "modes/mode.h"
#include "tools/ppm.h"
#include "tools/primitive_scenes.h"
#include "tools/canvas_run.h"

namespace {

long long transcendental_calls = 0;

} // namespace

// The link wraps every transcendental function of the maths library: a call
// from the core lands here, is counted and passed on.
extern "C" {
#define KOSAVER_WRAP1(name)                                                                                            \
    double __real_##name(double);                                                                                    \
    double __wrap_##name(double x)                                                                                   \
    {                                                                                                                \
        ++transcendental_calls;                                                                                      \
        return __real_##name(x);                                                                                     \
    }
#define KOSAVER_WRAP2(name)                                                                                            \
    double __real_##name(double, double);                                                                            \
    double __wrap_##name(double x, double y)                                                                         \
    {                                                                                                                \
        ++transcendental_calls;                                                                                      \
        return __real_##name(x, y);                                                                                  \
    }
#define KOSAVER_WRAP1F(name)                                                                                           \
    float __real_##name(float);                                                                                      \
    float __wrap_##name(float x)                                                                                     \
    {                                                                                                                \
        ++transcendental_calls;                                                                                      \
        return __real_##name(x);                                                                                     \
    }
KOSAVER_WRAP1(sin)
KOSAVER_WRAP1(cos)
KOSAVER_WRAP1(tan)
KOSAVER_WRAP1(asin)
KOSAVER_WRAP1(acos)
KOSAVER_WRAP1(atan)
KOSAVER_WRAP2(atan2)
KOSAVER_WRAP1(exp)
KOSAVER_WRAP1(exp2)
KOSAVER_WRAP1(expm1)
KOSAVER_WRAP1(log)
KOSAVER_WRAP1(log2)
KOSAVER_WRAP1(log10)
KOSAVER_WRAP1(log1p)
KOSAVER_WRAP2(pow)
KOSAVER_WRAP1(sinh)
KOSAVER_WRAP1(cosh)
KOSAVER_WRAP1(tanh)
KOSAVER_WRAP2(hypot)
KOSAVER_WRAP1(cbrt)
KOSAVER_WRAP1F(sinf)
KOSAVER_WRAP1F(cosf)
KOSAVER_WRAP1F(expf)
KOSAVER_WRAP1F(logf)
void __real_sincos(double, double*, double*);
void __wrap_sincos(double x, double* s, double* c)
{
    transcendental_calls += 2;
    __real_sincos(x, s, c);
}
}

namespace {

constexpr int kDefaultTicks = 100;
constexpr int kDefaultSeed = 1766361600;  // 2025-12-22 00:00 UTC
constexpr int kDefaultWidth = 320;
constexpr int kDefaultHeight = 240;
constexpr size_t kLogLineBudget = 100000;
constexpr long long kClockStart = 1766404800;  // 2025-12-22 12:00 UTC

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "reference: %s\n", message.c_str());
    std::exit(2);
}

void make_directory(const std::string& path)
{
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        fail("cannot create " + path);
}

long long clock_ms = 0;
std::time_t reference_clock() { return static_cast<std::time_t>(clock_ms / 1000); }

void write_row(const std::string& dir, int row, int ticks, int seed, int width, int height, std::FILE* manifest)
{
    const ModeEntry& entry = mode_catalogue[row];
    const std::string stem = dir + "/rows/" + entry.name;
    std::FILE* log_file = std::fopen((stem + ".log").c_str(), "w");
    if (!log_file)
        fail("cannot write " + stem + ".log");

    clock_ms = kClockStart * 1000;
    set_clock_time_source(reference_clock);
    std::vector<std::string> log;
    xdraw::set_call_log(&log);
    transcendental_calls = 0;
    size_t lines = 0;
    auto flush_tick = [&](int tick) {
        lines += log.size();
        std::fprintf(log_file, "tick %d transcendental %lld\n", tick, transcendental_calls);
        for (const std::string& line : log)
            std::fprintf(log_file, "%s\n", line.c_str());
        log.clear();
        transcendental_calls = 0;
    };
    {
        CanvasRun run(row, seed, width, height);
        flush_tick(0);
        const long long period_ms = entry.delay / 1000;
        int t = 0;
        while (t < ticks && lines < kLogLineBudget) {
            clock_ms += period_ms;
            run.tick();
            flush_tick(++t);
        }
        ticks = t;
        xdraw::set_call_log(nullptr);
        const softgdi::Canvas& canvas = run.canvas();
        if (!write_ppm(stem + ".ppm", image_of_frame(canvas.pixels(), width, height)))
            fail("cannot write " + stem + ".ppm");
    }
    set_clock_time_source(nullptr);
    if (std::fclose(log_file) != 0)
        fail("cannot write " + stem + ".log");
    std::fprintf(manifest, "%d %s %d %d %d %d %lld\n", row, entry.name, ticks, seed, width, height, kClockStart);
}

void write_primitives(const std::string& dir)
{
    for (int i = 0; i < primitive_scene_count; ++i) {
        const PrimitiveScene& scene = primitive_scenes[i];
        softgdi::Canvas canvas(scene.width, scene.height);
        scene.draw(canvas.dc());
        const std::string path = dir + "/primitives/" + scene.name + ".ppm";
        if (!write_ppm(path, image_of_frame(canvas.pixels(), scene.width, scene.height)))
            fail("cannot write " + path);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        fail("usage: reference OUTDIR [--ticks N] [--seed S] [--size WxH]");
    const std::string dir = argv[1];
    int ticks = kDefaultTicks, seed = kDefaultSeed, width = kDefaultWidth, height = kDefaultHeight;
    for (int i = 2; i < argc; i += 2) {
        if (i + 1 >= argc)
            fail(std::string("missing value after ") + argv[i]);
        const std::string flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--ticks")
            ticks = std::atoi(value);
        else if (flag == "--seed")
            seed = std::atoi(value);
        else if (flag == "--size" && std::sscanf(value, "%dx%d", &width, &height) == 2)
            continue;
        else
            fail("bad option " + flag);
    }
    if (ticks < 1 || seed < 1 || width < 1 || height < 1)
        fail("ticks, seed and size must be positive");

    make_directory(dir);
    make_directory(dir + "/rows");
    make_directory(dir + "/primitives");
    std::FILE* manifest = std::fopen((dir + "/rows.txt").c_str(), "w");
    if (!manifest)
        fail("cannot write " + dir + "/rows.txt");
    int rows = 0;
    for (int row = 0; row < kModeCount; ++row) {
        write_row(dir, row, ticks, seed, width, height, manifest);
        ++rows;
    }
    if (std::fclose(manifest) != 0)
        fail("cannot write " + dir + "/rows.txt");
    write_primitives(dir);
    std::printf("reference: %d rows of up to %d ticks and %d primitive scenes in %s\n", rows, ticks,
                primitive_scene_count, dir.c_str());
    return 0;
}

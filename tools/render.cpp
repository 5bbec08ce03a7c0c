// Renders a catalogue row on a native canvas to PNG:
//   render --mode NAME --size WxH --ticks N --seed S --out FILE.png [--every K] [--clock T]
// With --every K the canvas after every K-th tick is also written, as
// FILE-0010.png and so on, numbered by tick.
// With --clock T the clock mode reads a clock of the render's own instead of
// the real one: T seconds since 1970 at init, advanced by the row's period at
// every tick, so tick k sees T + k x period ms / 1000 (milliseconds
// accumulated, whole seconds read). The local time zone still applies (TZ).

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "modes/clock.h"
#include "tools/bench_options.h"
#include "tools/canvas_run.h"

namespace {

constexpr int kMaxSide = 16384;

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "render: %s\n", message.c_str());
    std::exit(2);
}

bool write_png(std::FILE* file, const softgdi::Canvas& canvas)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, canvas.width(), canvas.height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // PNG wants red, green, blue; the frame holds words of blue, green, red, 0.
    std::vector<png_byte> row(static_cast<size_t>(canvas.width()) * 3);
    for (int y = 0; y < canvas.height(); ++y) {
        const uint32_t* words = canvas.pixels() + static_cast<size_t>(canvas.width()) * y;
        for (int x = 0; x < canvas.width(); ++x) {
            row[3 * x] = static_cast<png_byte>(words[x] >> 16);
            row[3 * x + 1] = static_cast<png_byte>(words[x] >> 8);
            row[3 * x + 2] = static_cast<png_byte>(words[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

void write_png_file(const std::string& path, const softgdi::Canvas& canvas)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        fail("cannot write " + path);
    const bool ok = write_png(file, canvas);
    if (std::fclose(file) != 0 || !ok)
        fail("cannot write " + path);
}

// The render's clock: milliseconds since 1970, advanced by the tick loop.
long long render_clock_ms = 0;
std::time_t render_clock() { return static_cast<std::time_t>(render_clock_ms / 1000); }

bool parse_int(const char* text, long min, long max, long* value)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v < min || v > max)
        return false;
    *value = v;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const char* mode = nullptr;
    const char* size = nullptr;
    const char* out = nullptr;
    long ticks = -1, seed = -1, every = 0;
    long clock_start = -1;
    const char* usage =
        "usage: render --mode NAME --size WxH --ticks N --seed S --out FILE.png [--every K] [--clock T]";
    if (wants_usage(argc, argv)) {
        std::printf("%s\n", usage);
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc)
            fail("missing value after " + flag);
        const char* value = argv[++i];
        if (flag == "--mode")
            mode = value;
        else if (flag == "--size")
            size = value;
        else if (flag == "--out")
            out = value;
        else if (flag == "--ticks") {
            if (!parse_int(value, 0, 100000000, &ticks))
                fail("bad tick count " + std::string(value));
        } else if (flag == "--seed") {
            if (!parse_int(value, 1, 2147483646, &seed))
                fail("bad seed " + std::string(value) + " (1..2147483646)");
        } else if (flag == "--every") {
            if (!parse_int(value, 1, 100000000, &every))
                fail("bad --every " + std::string(value));
        } else if (flag == "--clock") {
            if (!parse_int(value, 0, 2147483647, &clock_start))
                fail("bad --clock " + std::string(value) + " (seconds since 1970)");
        } else {
            fail("unknown option " + flag);
        }
    }
    if (!mode || !size || !out || ticks < 0 || seed < 0)
        fail(usage);

    const int row = find_mode(mode);
    if (row < 0 || mode_catalogue[row].init == empty_hook)
        fail("unknown mode " + std::string(mode) + " (modes: " + built_mode_names() + ")");

    int width = 0, height = 0;
    char extra = 0;
    if (std::sscanf(size, "%dx%d%c", &width, &height, &extra) != 2 || width < 1 || height < 1 ||
        width > kMaxSide || height > kMaxSide)
        fail("bad size " + std::string(size) + " (WxH, 1.." + std::to_string(kMaxSide) + ")");

    // Only PNG is written, so a name that says otherwise is refused rather
    // than filled with PNG under a misleading name.
    const std::string out_name = out;
    if (out_name.size() <= 4 || out_name.compare(out_name.size() - 4, 4, ".png") != 0)
        fail("the output " + out_name + " must be a .png file");

    // Open the output first so that an unwritable path fails before any drawing.
    std::FILE* final_file = std::fopen(out, "wb");
    if (!final_file)
        fail("cannot write " + std::string(out));

    const std::string stem = out_name.substr(0, out_name.size() - 4);

    const long long period_ms = mode_catalogue[row].delay / 1000;
    if (clock_start >= 0) {
        render_clock_ms = clock_start * 1000LL;
        set_clock_time_source(render_clock);
    }

    CanvasRun run(row, static_cast<int>(seed), width, height);
    for (long t = 1; t <= ticks; ++t) {
        render_clock_ms += period_ms;
        run.tick();
        if (every && t % every == 0) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "-%04ld.png", t);
            write_png_file(stem + suffix, run.canvas());
        }
    }
    const bool ok = write_png(final_file, run.canvas());
    if (std::fclose(final_file) != 0 || !ok)
        fail("cannot write " + std::string(out));
    return 0;
}

// Renders a catalogue row on a native canvas to PNG:
//   render --mode NAME --size WxH --ticks N --seed S --out FILE.png [--every K] [--clock T]
// With --every K the canvas after every K-th tick is also written, as
// FILE-0010.png and so on, numbered by tick.
// With --clock T the clock mode reads a clock of the render's own instead of
// the real one: T seconds since 1970 at init, advanced by the row's period at
// every tick, so tick k sees T + k x period ms / 1000 (milliseconds
// accumulated, whole seconds read). The local time zone still applies (TZ).

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "modes/clock.h"
#include "tools/canvas_run.h"
#include "tools/options.h"
#include "tools/ppm.h"

namespace {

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
    // PNG wants red, green, blue: each row converted as the reference images are.
    std::vector<png_byte> row(static_cast<size_t>(canvas.width()) * 3);
    for (int y = 0; y < canvas.height(); ++y) {
        rgb_of_words(canvas.pixels() + static_cast<size_t>(canvas.width()) * y, canvas.width(), row.data());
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

} // namespace

int main(int argc, char** argv)
{
    const char* mode = nullptr;
    const char* out = nullptr;
    int row = -1, width = 0, height = 0;
    long ticks = 0, seed = 0, every = 0;
    long clock_start = -1;
    const std::vector<ToolOption> options = {
        {"--mode", "NAME", true, "the mode, one of those below", read_mode(&mode, &row)},
        {"--size", "WxH", true, "the canvas in pixels, each side 1..16384",
         read_size(&width, &height, kMaxCanvasSide)},
        {"--ticks", "N", true, "ticks to run after the start, 0..100000000",
         read_number(&ticks, 0, 100000000, "tick count")},
        {"--seed", "S", true, "the second (since 1970) the saver started in",
         read_number(&seed, 1, 2147483646, "seed")},
        {"--out", "FILE.png", true, "the PNG written after the last tick", read_text(&out)},
        {"--every", "K", false, "also write the canvas every K ticks, as FILE-0010.png and so on",
         read_number(&every, 1, 100000000, "--every")},
        {"--clock", "T", false, "the clock mode's own clock: T seconds since 1970 at the start",
         read_number(&clock_start, 0, 2147483647, "--clock")},
    };
    if (wants_usage(argc, argv)) {
        std::fputs(tool_help("render",
                             "Starts a mode on a native canvas as a saver started at second S whose pick fell\n"
                             "on it, runs N ticks and writes the canvas as a PNG.",
                             options)
                       .c_str(),
                   stdout);
        return 0;
    }
    const std::string error = parse_tool_options(argc, argv, options);
    if (!error.empty())
        fail(error);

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
    long frames = 0;
    std::string first_frame, last_frame;
    for (long t = 1; t <= ticks; ++t) {
        render_clock_ms += period_ms;
        run.tick();
        if (every && t % every == 0) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "-%04ld.png", t);
            last_frame = stem + suffix;
            write_png_file(last_frame, run.canvas());
            if (frames++ == 0)
                first_frame = last_frame;
        }
    }
    const bool ok = write_png(final_file, run.canvas());
    if (std::fclose(final_file) != 0 || !ok)
        fail("cannot write " + std::string(out));
    if (frames == 1)
        std::printf("render: wrote %s\n", first_frame.c_str());
    else if (frames > 1)
        std::printf("render: wrote %ld frames, %s to %s\n", frames, first_frame.c_str(), last_frame.c_str());
    std::printf("render: wrote %s (%s, %dx%d, %ld ticks from second %ld)\n", out, mode, width, height, ticks, seed);
    return 0;
}

// The platform's GDI against our native one (softgdi), pixel by pixel, from
// what tools/reference wrote in KOSAVER_REFERENCE_DIR:
// - the primitive battery drawn again here through the real GDI;
// - every catalogue row with a mode run here for the same ticks, seed and size,
//   its call log compared with the native one tick by tick, its canvas with the
//   native canvas, and the native log replayed here to separate what the
//   drawing rules differ in from what the maths libraries differ in.
// Images of this side and of the differences go to gdi-compare/ in the working
// directory (PPM; in a difference image grey is agreement, magenta a pixel only
// the platform set, cyan one only softgdi set, yellow two different colours).

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "modes/clock.h"
#include "modes/mode.h"
#include "driver/velm.h"
#include "tools/ppm.h"
#include "tools/primitive_scenes.h"
#include "xdraw/Xapi.h"
#include "dib_canvas.h"

namespace {

// The reference directory as this side opens it: Wine shows the Unix root as drive Z.
std::string reference_dir()
{
    const char* dir = std::getenv("KOSAVER_REFERENCE_DIR");
    if (!dir || !*dir)
        return "";
    return dir[0] == '/' ? std::string("Z:") + dir : std::string(dir);
}

const char kOutputDir[] = "gdi-compare";

struct Difference {
    long differing = 0;
    long total = 0;
    double share() const { return total ? static_cast<double>(differing) / total : 0.0; }
};

bool is_black(const RgbImage& image, size_t i)
{
    return !image.rgb[3 * i] && !image.rgb[3 * i + 1] && !image.rgb[3 * i + 2];
}

// Counts differing pixels and writes this side's image and the difference image.
Difference compare(const RgbImage& platform, const RgbImage& native, const std::string& name)
{
    Difference d;
    if (platform.width != native.width || platform.height != native.height) {
        d.total = d.differing = static_cast<long>(platform.width) * platform.height;
        return d;
    }
    const size_t count = static_cast<size_t>(platform.width) * platform.height;
    std::vector<uint8_t> diff(count * 3);
    for (size_t i = 0; i < count; ++i) {
        const bool same = std::memcmp(&platform.rgb[3 * i], &native.rgb[3 * i], 3) == 0;
        uint8_t* out = &diff[3 * i];
        if (same) {
            const uint8_t grey = static_cast<uint8_t>(
                (platform.rgb[3 * i] + platform.rgb[3 * i + 1] + platform.rgb[3 * i + 2]) / 12);
            out[0] = out[1] = out[2] = grey;
            continue;
        }
        ++d.differing;
        const bool platform_only = is_black(native, i), native_only = is_black(platform, i);
        out[0] = native_only ? 0 : 255;
        out[1] = platform_only ? 0 : 255;
        out[2] = platform_only || native_only ? 255 : 0;
    }
    d.total = static_cast<long>(count);
    CreateDirectoryA(kOutputDir, nullptr);
    const std::string stem = std::string(kOutputDir) + "/" + name;
    write_ppm(stem + "-platform.ppm", platform.width, platform.height, platform.rgb.data());
    write_ppm(stem + "-diff.ppm", platform.width, platform.height, diff.data());
    return d;
}

// Lowest pixel agreement (in percent) each scene of the battery must reach.
// Scenes not listed must agree exactly. The listed ones are what softgdi
// still draws its own way, none of which a mode draws: the dash lengths of
// styled pens, and a few end pixels of partial arcs and of pie edges.
struct AgreementFloor {
    const char* scene;
    double percent;
};
const AgreementFloor kAgreementFloors[] = {
    {"styled-dash-dot", 95.0},
    {"arc-partial", 99.98},
    {"pie-partial", 99.85},
};

double agreement_floor(const char* scene)
{
    for (const AgreementFloor& f : kAgreementFloors)
        if (std::strcmp(f.scene, scene) == 0)
            return f.percent;
    return 100.0;
}

TEST(GdiPrimitives, EachSceneAgreesWithTheNativeCanvas)
{
    const std::string dir = reference_dir();
    ASSERT_FALSE(dir.empty()) << "KOSAVER_REFERENCE_DIR must name the directory tools/reference wrote";
    std::printf("%-22s %10s %10s %8s\n", "scene", "agreement", "differing", "floor");
    for (int i = 0; i < primitive_scene_count; ++i) {
        const PrimitiveScene& scene = primitive_scenes[i];
        RgbImage native;
        ASSERT_TRUE(read_ppm(dir + "/primitives/" + scene.name + ".ppm", &native)) << scene.name;
        DibCanvas canvas(scene.width, scene.height);
        ASSERT_TRUE(canvas.ok());
        scene.draw(canvas.dc());
        const Difference d = compare(canvas.image(), native, std::string("primitive-") + scene.name);
        const double agreement = 100.0 * (1.0 - d.share());
        const double floor = agreement_floor(scene.name);
        std::printf("%-22s %9.3f%% %10ld %7.2f%%\n", scene.name, agreement, d.differing, floor);
        EXPECT_GE(agreement, floor) << scene.name << ": " << d.differing << " of " << d.total << " pixels differ";
    }
    std::fflush(stdout);
}

// One row of the manifest tools/reference wrote.
struct ReferenceRow {
    int row = 0;
    char name[32] = {};
    int ticks = 0, seed = 0, width = 0, height = 0;
    long long clock = 0;
};

struct Tick {
    long long transcendental = 0;
    std::vector<std::string> calls;
};

bool read_rows(const std::string& dir, std::vector<ReferenceRow>* rows)
{
    std::FILE* file = std::fopen((dir + "/rows.txt").c_str(), "r");
    if (!file)
        return false;
    ReferenceRow r;
    while (std::fscanf(file, "%d %31s %d %d %d %d %lld", &r.row, r.name, &r.ticks, &r.seed, &r.width, &r.height,
                       &r.clock) == 7)
        rows->push_back(r);
    std::fclose(file);
    return !rows->empty();
}

bool read_log(const std::string& path, std::vector<Tick>* ticks)
{
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return false;
    char buffer[1 << 16];
    while (std::fgets(buffer, sizeof buffer, file)) {
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        int tick = 0;
        long long transcendental = 0;
        if (std::sscanf(line.c_str(), "tick %d transcendental %lld", &tick, &transcendental) == 2) {
            ticks->push_back(Tick{transcendental, {}});
        } else if (!ticks->empty()) {
            ticks->back().calls.push_back(line);
        }
    }
    std::fclose(file);
    return !ticks->empty();
}

long long clock_ms = 0;
std::time_t test_clock() { return static_cast<std::time_t>(clock_ms / 1000); }

// Runs a row here as tools/reference ran it natively: same seed, size, clock
// and ticks (or only its first `tick_count`).
std::vector<Tick> run_row(const ReferenceRow& r, DibCanvas& canvas, int tick_count)
{
    clock_ms = r.clock * 1000;
    set_clock_time_source(test_clock);
    std::vector<Tick> ticks;
    std::vector<std::string> log;
    xdraw::set_call_log(&log);
    reset_mode_driver();
    // The driver takes the size from the surface once it has a window handle;
    // the drawing goes to the DIB section all the same.
    static HWND window = CreateWindowExA(0, "STATIC", "reference", WS_POPUP, 0, 0, r.width, r.height, nullptr,
                                         nullptr, GetModuleHandleA(nullptr), nullptr);
    attach_drawing_surface(window, RECT{0, 0, r.width, r.height}, canvas.dc());
    start_mode_at(r.seed, r.row);
    ticks.push_back(Tick{0, log});
    log.clear();
    const long long period_ms = mode_catalogue[r.row].delay / 1000;
    for (int t = 1; t <= tick_count; ++t) {
        clock_ms += period_ms;
        draw_tick();
        ticks.push_back(Tick{0, log});
        log.clear();
    }
    xdraw::set_call_log(nullptr);
    GdiFlush();
    return ticks;
}

void end_row()
{
    stop_mode();
    release_drawing_surface();
    reset_mode_driver();
    set_clock_time_source(nullptr);
}

std::vector<long> numbers_after(const std::string& line, size_t space)
{
    std::vector<long> numbers;
    const char* p = space == std::string::npos ? "" : line.c_str() + space;
    char* end = nullptr;
    for (long v = std::strtol(p, &end, 10); end != p; v = std::strtol(p, &end, 10)) {
        numbers.push_back(v);
        p = end;
    }
    return numbers;
}

// Replays logged calls on dc. Created objects are numbered from 1 in order of
// creation, as the log numbers them; 0 is an object the layer did not create.
void replay(HDC dc, const std::vector<Tick>& ticks)
{
    std::vector<HGDIOBJ> objects(1, nullptr);
    HBRUSH stock = nullptr;
    auto object = [&](long n) { return n > 0 && static_cast<size_t>(n) < objects.size() ? objects[n] : nullptr; };
    for (const Tick& tick : ticks)
        for (const std::string& line : tick.calls) {
            const size_t space = line.find(' ');
            const std::string name = line.substr(0, space);
            const std::vector<long> a = numbers_after(line, space);
            if (name == "GetStockObject" && a.size() == 1) {
                stock = static_cast<HBRUSH>(GetStockObject(a[0]));
            } else if (name == "DeleteObject" && a.size() == 1) {
                DeleteObject(object(a[0]));
            } else if (name == "CreatePen" && a.size() == 3) {
                objects.push_back(CreatePen(a[0], a[1], a[2]));
            } else if (name == "ExtCreatePen" && a.size() == 3) {
                LOGBRUSH brush = {BS_SOLID, static_cast<COLORREF>(a[2]), 0};
                objects.push_back(ExtCreatePen(a[0], a[1], &brush, 0, nullptr));
            } else if (name == "CreateSolidBrush" && a.size() == 1) {
                objects.push_back(CreateSolidBrush(a[0]));
            } else if (name == "SelectObject" && a.size() == 1) {
                if (HGDIOBJ o = object(a[0]))
                    SelectObject(dc, o);
            } else if (name == "SetPixelV" && a.size() == 3) {
                SetPixelV(dc, a[0], a[1], a[2]);
            } else if (name == "MoveToEx" && a.size() == 2) {
                MoveToEx(dc, a[0], a[1], nullptr);
            } else if (name == "LineTo" && a.size() == 2) {
                LineTo(dc, a[0], a[1]);
            } else if ((name == "Arc" || name == "Pie") && a.size() == 8) {
                (name == "Arc" ? Arc : Pie)(dc, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
            } else if (name == "Polygon" && !a.empty() && a.size() == 1 + 2 * static_cast<size_t>(a[0])) {
                std::vector<POINT> points(a[0]);
                for (long i = 0; i < a[0]; ++i)
                    points[i] = {a[1 + 2 * i], a[2 + 2 * i]};
                Polygon(dc, points.data(), a[0]);
            } else if (name == "Rectangle" && a.size() == 4) {
                Rectangle(dc, a[0], a[1], a[2], a[3]);
            } else if (name == "FillRect" && a.size() == 4 && stock) {
                const RECT r = {a[0], a[1], a[2], a[3]};
                FillRect(dc, &r, stock);
            } else {
                ADD_FAILURE() << "cannot replay: " << line;
            }
        }
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    for (HGDIOBJ o : objects)
        if (o)
            DeleteObject(o);
}

// The first tick whose calls differ, or -1.
int first_diverging_tick(const std::vector<Tick>& platform, const std::vector<Tick>& native, std::string* where)
{
    const size_t n = platform.size() < native.size() ? platform.size() : native.size();
    for (size_t t = 0; t < n; ++t) {
        const std::vector<std::string>& a = platform[t].calls;
        const std::vector<std::string>& b = native[t].calls;
        if (a == b)
            continue;
        size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        *where = "call " + std::to_string(i) + ": here \"" + (i < a.size() ? a[i] : "(end)") + "\", native \"" +
                 (i < b.size() ? b[i] : "(end)") + "\"";
        return static_cast<int>(t);
    }
    return platform.size() == native.size() ? -1 : static_cast<int>(n);
}

// Whether a log selects a pen that softgdi draws its own way (dashed):
// everything else it draws exactly as the platform does.
bool uses_approximate_pens(const std::vector<Tick>& ticks)
{
    for (const Tick& tick : ticks)
        for (const std::string& line : tick.calls) {
            if (line.compare(0, 13, "ExtCreatePen ") != 0)
                continue;
            const std::vector<long> a = numbers_after(line, 12);
            if (a.size() == 3 && (a[0] & PS_STYLE_MASK) != PS_SOLID)
                return true;
        }
    return false;
}

// Share of differing pixels allowed where the same calls were drawn by both
// engines and they include dashed pens: the battery bounds those primitives'
// disagreement to a few pixels per dash.
constexpr double kReplayThreshold = 0.005;
// Share allowed on the live canvas once the two builds' calls have parted
// (only after a transcendental function: the maths libraries may differ in
// the last bit of a result). Such a difference moves a shape by a pixel where
// a truncation flips, and over the first ticks at 320x240 that touches a few
// hundred of 76800 pixels. A real fault shows far more: a rectangle call that
// draws nothing left 100% of deco's canvas different, a lost line 11% of qix's.
// The canvases are compared as they stand after the tick where the calls
// part: a mode that feeds its results back (an orbit iterated from tick to
// tick) carries a last-bit difference into every later point, so later ticks
// differ everywhere without saying more about either build.
constexpr double kLiveThreshold = 0.05;

// The first tick in which the native run called a transcendental function, or -1.
int first_transcendental_tick(const std::vector<Tick>& native)
{
    for (size_t t = 0; t < native.size(); ++t)
        if (native[t].transcendental > 0)
            return static_cast<int>(t);
    return -1;
}

TEST(GdiModes, FirstTicksMatchTheNativeBuild)
{
    const std::string dir = reference_dir();
    ASSERT_FALSE(dir.empty()) << "KOSAVER_REFERENCE_DIR must name the directory tools/reference wrote";
    std::vector<ReferenceRow> rows;
    ASSERT_TRUE(read_rows(dir, &rows)) << "no rows in " << dir << "/rows.txt";
    std::printf("maths@: first tick calling a transcendental function; diverges@: first tick whose calls differ;\n"
                "live diff: pixels differing from the native canvas (after the parting tick where calls part);\n"
                "replay diff: the native calls drawn here\n"
                "(thresholds: replay %.1f%% with dashed pens, else 0; live %.1f%% after the calls part)\n",
                100 * kReplayThreshold, 100 * kLiveThreshold);
    std::printf("%-10s %5s %7s %9s %11s %11s\n", "row", "ticks", "maths@", "diverges@", "live diff", "replay diff");
    for (const ReferenceRow& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<Tick> native_log;
        RgbImage native_image;
        ASSERT_TRUE(read_log(dir + "/rows/" + r.name + ".log", &native_log));
        ASSERT_TRUE(read_ppm(dir + "/rows/" + r.name + ".ppm", &native_image));
        ASSERT_EQ(static_cast<int>(native_log.size()), r.ticks + 1);

        DibCanvas live(r.width, r.height);
        ASSERT_TRUE(live.ok());
        const std::vector<Tick> live_log = run_row(r, live, r.ticks);
        const RgbImage live_image = live.image();
        end_row();

        DibCanvas replayed(r.width, r.height);
        ASSERT_TRUE(replayed.ok());
        replay(replayed.dc(), native_log);
        const RgbImage replay_image = replayed.image();

        std::string where;
        const int diverges = first_diverging_tick(live_log, native_log, &where);
        const int maths = first_transcendental_tick(native_log);
        const Difference replay_diff = compare(replay_image, native_image, std::string("row-") + r.name + "-replay");
        // Where the calls part, both canvases as they stand after that tick:
        // the live run again up to it, and the native calls up to it replayed here.
        Difference live_diff;
        if (diverges < 0) {
            live_diff = compare(live_image, native_image, std::string("row-") + r.name);
        } else {
            DibCanvas live_then(r.width, r.height), native_then(r.width, r.height);
            ASSERT_TRUE(live_then.ok() && native_then.ok());
            run_row(r, live_then, diverges);
            end_row();
            replay(native_then.dc(), std::vector<Tick>(native_log.begin(), native_log.begin() + diverges + 1));
            live_diff = compare(live_then.image(), native_then.image(), std::string("row-") + r.name + "-parted");
        }
        std::printf("%-10s %5d %7s %9s %10.4f%% %10.4f%%\n", r.name, r.ticks,
                    maths < 0 ? "-" : std::to_string(maths).c_str(),
                    diverges < 0 ? "-" : std::to_string(diverges).c_str(), 100.0 * live_diff.share(),
                    100.0 * replay_diff.share());
        if (diverges >= 0)
            std::printf("           first difference in tick %d, %s\n", diverges, where.c_str());
        std::fflush(stdout);

        // Identical arithmetic gives identical calls: the logs may part only
        // once a transcendental function has been called.
        EXPECT_TRUE(diverges < 0 || (maths >= 0 && diverges >= maths))
            << "calls diverge in tick " << diverges << " before any transcendental function (first in tick " << maths
            << "): " << where;
        // The same calls paint the same pixels on the platform.
        if (diverges < 0) {
            EXPECT_TRUE(live_image.rgb == replay_image.rgb) << "identical call logs painted different pixels";
        }
        // The same calls: softgdi must paint what the platform paints, up to
        // the dashed pens it is known to approximate.
        if (uses_approximate_pens(native_log)) {
            EXPECT_LE(replay_diff.share(), kReplayThreshold) << "native calls replayed here differ too much";
        } else {
            EXPECT_EQ(replay_diff.differing, 0) << "native calls replayed here paint other pixels";
        }
        EXPECT_LE(live_diff.share(), diverges < 0 ? replay_diff.share() : kLiveThreshold)
            << "live canvas differs from the native one";
    }
}

} // namespace

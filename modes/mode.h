// The mode runtime's records and the catalogue of the 29 modes.
#pragma once

#include <cstdint>

#include "xdraw/Xapi.h"

struct ModeInfo;
typedef void (*ModeHook)(ModeInfo* mi);

// A mode's option descriptor; nothing in the system reads one.
struct ModeOptions {
    int option_count;
    const void* options;
    int variable_count;
    const void* variables;
    const void* help;
};

// One catalogue row.
struct ModeEntry {
    const char* name;
    ModeHook init;
    ModeHook draw;
    ModeHook release;  // may be null: the driver then skips it
    ModeHook refresh;  // never called in this system
    ModeHook change;   // never called in this system
    ModeHook reserved_hook;
    const ModeOptions* options;
    int32_t delay;  // microseconds between frames
    int32_t batchcount;
    int32_t cycles;
    int32_t size;
    float saturation;  // of the 64-colour hue ramp
    const char* imagefile;
    const char* description;
    uint32_t flags;  // bit 0 while the mode is initialised
    void* user_data;
};

// The screen's colour and drawing-context record.
struct ScreenInfo {
    int32_t colour_info[4];  // first word: number of ramp colours
    GC gc;                   // the saver window's device context
    int32_t npixels;         // number of ramp colours: 64
    uint32_t pixels[64];     // slot i holds colour index i
};

// Flag bits of ModeInfo::flags.
enum : uint32_t {
    MI_SET_UP = 1u << 0,
    MI_VIEW_SWITCH = 1u << 1,
    MI_MONO = 1u << 2,
    MI_INSTALL = 1u << 6,
    MI_DEBUG = 1u << 7,
    MI_USE3D = 1u << 8,
    MI_VERBOSE = 1u << 9,
    MI_FULLRANDOM = 1u << 10,
    MI_WIREFRAME = 1u << 11,
    MI_JUST_INITIALISED = 1u << 12,
};

// Bit 0 of ModeEntry::flags.
constexpr uint32_t ME_INITIALISED = 1u << 0;

// The per-screen record every mode hook receives.
struct ModeInfo {
    Display* display;     // always null
    void* screen_handle;  // always null
    int32_t screen;       // index of this screen (0)
    int32_t screen_id;
    int32_t num_screens;  // 1
    int32_t screen_limit;
    Window window;
    int32_t width;   // client size at window creation
    int32_t height;
    int32_t depth;   // 8
    void* visual;
    int32_t window_kind;
    int32_t colour_info[4];
    Window root_window;
    uint32_t black_pixel;  // 65
    uint32_t white_pixel;  // 64
    uint32_t flags;
    float delta3d;
    ScreenInfo* screen_info;
    int32_t reserved;
    int32_t delay;  // from the catalogue row, microseconds
    int32_t batchcount;
    int32_t cycles;
    int32_t size;
    float saturation;
    const char* imagefile;
    const ModeEntry* mode_entry;
};

#ifdef _WIN32
static_assert(sizeof(ModeEntry) == 17 * 4, "a catalogue row is seventeen 32-bit words");
static_assert(sizeof(ModeInfo) == 30 * 4, "ModeInfo is thirty 32-bit words");
#endif

constexpr int kModeCount = 29;
extern ModeEntry mode_catalogue[kModeCount];

// The hooks several rows share.
void clear_window_hook(ModeInfo* mi);
void empty_hook(ModeInfo* mi);

// Puts the module-level state a mode keeps for the life of the process (it
// outlives release by design) back as at program start: for tools and tests
// that start many modes in one process.
void reset_mode_process_state();

// Index of the row with this name, or -1.
int find_mode(const char* name);

// Shorthands the mode files use to read ModeInfo.
inline ScreenInfo* screen_info(ModeInfo* mi) { return mi->screen_info; }
inline GC mode_gc(ModeInfo* mi) { return mi->screen_info->gc; }
inline int mode_npixels(ModeInfo* mi) { return mi->screen_info->npixels; }
inline uint32_t mode_pixel(ModeInfo* mi, int slot) { return mi->screen_info->pixels[slot]; }

// Idioms the mode files share.
constexpr double kPi = 3.14159265358979323846;

// A screen with a hue ramp to draw in; without one a mode draws in white.
inline bool has_colour(ModeInfo* mi) { return mode_npixels(mi) > 2; }

// The foreground becomes the ramp colour at `slot`, which moves on to the
// next slot, wrapping at the end of the ramp; white without a ramp.
inline void set_next_ramp_colour(ModeInfo* mi, int32_t& slot)
{
    if (has_colour(mi)) {
        XSetForeground(mi->display, mode_gc(mi), mode_pixel(mi, slot));
        if (++slot >= mode_npixels(mi))
            slot = 0;
    } else {
        XSetForeground(mi->display, mode_gc(mi), mi->white_pixel);
    }
}

/*
 * Builds the one table through which the program reaches its modes: each row ties a name to a
 * mode's hooks and to its starting values for delay, batchcount, cycles, size and saturation. A
 * caller gets a row number, at random or by looking up a name, and then works through the function
 * pointers in that row, so no mode has to be known by name elsewhere. The rows are writable and
 * shared by the whole process, and each starts with flags at 0, meaning not initialised. Two small
 * hooks fill the refresh column for modes without a refresh routine of their own, and a reset
 * function covers state that lives outside the table.
 */
#include "modes/mode.h"

#include <cstring>

#include "modes/modes.h"

namespace {

// No command line or resource ever reaches a mode, so every row points at an
// empty option descriptor and every option keeps its initial value, off.
const ModeOptions kNoOptions = {0, nullptr, 0, nullptr, nullptr};

} // namespace

// Stands in the refresh column of blot, drift, flame and hop. It wipes the pixels but leaves the
// mode's own state alone, so the picture does not restart: later draw calls carry on from where
// they were, on an empty window.
void clear_window_hook(ModeInfo* mi) { XClearWindow(mi->display, mi->window); }

// Gives a row a callable refresh that changes nothing, so the column holds no null pointer. Rows
// such as braid and galaxy use it.
void empty_hook(ModeInfo*) {}

// Row order fixes which random number selects which mode.
// name, init, draw, release, refresh, change, reserved, options,
// delay (us), batchcount, cycles, size, saturation, imagefile, description, flags, user data
ModeEntry mode_catalogue[kModeCount] = {
    {"blot", init_blot, draw_blot, release_blot, clear_window_hook, init_blot, nullptr, &kNoOptions, 200000, 6, 30, 1, 0.4f, "",
     "Shows Rorschach's ink blot test", 0, nullptr},
    {"braid", init_braid, draw_braid, release_braid, empty_hook, init_braid, nullptr, &kNoOptions, 1000, 15, 100, 1, 1.0f, "",
     "Shows random braids and knots", 0, nullptr},
    {"clock", init_clock, draw_clock, release_clock, refresh_clock, init_clock, nullptr, &kNoOptions, 100000, -16, 200, -200, 1.0f, "",
     "Shows Marl's clock", 0, nullptr},
    {"coral", init_coral, draw_coral, release_coral, init_coral, init_coral, nullptr, &kNoOptions, 60000, -3, 1, 35, 0.8f, "",
     "Shows a coral reef", 0, nullptr},
    {"daisy", init_daisy, draw_daisy, release_daisy, refresh_daisy, init_daisy, nullptr, &kNoOptions, 100000, 300, 350, 1, 1.0f, "",
     "Shows a meadow of daisies", 0, nullptr},
    {"deco", init_deco, draw_deco, release_deco, init_deco, init_deco, nullptr, &kNoOptions, 1000000, -30, 2, -10, 0.8f, "",
     "Shows art as ugly as sin", 0, nullptr},
    {"drift", init_drift, draw_drift, release_drift, clear_window_hook, init_drift, nullptr, &kNoOptions, 10000, 30, 1, 1, 1.0f, "",
     "Shows cosmic drifting flame fractals", 0, nullptr},
    {"fadeplot", init_fadeplot, draw_fadeplot, release_fadeplot, empty_hook, init_fadeplot, nullptr, &kNoOptions, 30000, 10, 1500, 1, 0.6f, "",
     "Shows a fading plot of sine squared", 0, nullptr},
    {"flame", init_flame, draw_flame, release_flame, clear_window_hook, init_flame, nullptr, &kNoOptions, 750000, 20, 10000, 1, 1.0f, "",
     "Shows cosmic flame fractals", 0, nullptr},
    {"forest", init_forest, draw_forest, release_forest, refresh_forest, init_forest, nullptr, &kNoOptions, 400000, 100, 200, 1, 1.0f, "",
     "Shows binary trees of a fractal forest", 0, nullptr},
    {"galaxy", init_galaxy, draw_galaxy, release_galaxy, empty_hook, init_galaxy, nullptr, &kNoOptions, 100, -5, 250, -3, 1.0f, "",
     "Shows crashing spiral galaxies", 0, nullptr},
    {"geometry", init_geometry, draw_geometry, release_geometry, empty_hook, init_geometry, nullptr, &kNoOptions, 10000, -10, 1, 1, 1.0f, "",
     "Shows morphing of a complete graph", 0, nullptr},
    {"grav", init_grav, draw_grav, release_grav, empty_hook, init_grav, nullptr, &kNoOptions, 10000, -12, 1, 1, 1.0f, "",
     "Shows orbiting planets", 0, nullptr},
    {"helix", init_helix, draw_helix, release_helix, refresh_helix, init_helix, nullptr, &kNoOptions, 25000, 1, 100, 1, 1.0f, "",
     "Shows string art", 0, nullptr},
    {"hop", init_hop, draw_hop, release_hop, clear_window_hook, init_hop, nullptr, &kNoOptions, 10000, 1000, 2500, 1, 1.0f, "",
     "Shows real plane iterated fractals", 0, nullptr},
    {"lightning", init_lightning, draw_lightning, release_lightning, empty_hook, init_lightning, nullptr, &kNoOptions, 10000, 1, 1, 1, 0.6f, "",
     "Shows Veck's fractal lightning bolts", 0, nullptr},
    {"lisa", init_lisa, draw_lisa, release_lisa, refresh_lisa, change_lisa, nullptr, &kNoOptions, 25000, 1, 256, -1, 1.0f, "",
     "Shows animated lisajous loops", 0, nullptr},
    {"lissie", init_lissie, draw_lissie, release_lissie, refresh_lissie, init_lissie, nullptr, &kNoOptions, 10000, 1, 2000, -200, 0.6f, "",
     "Shows lissajous worms", 0, nullptr},
    {"petal", init_petal, draw_petal, release_petal, refresh_petal, init_petal, nullptr, &kNoOptions, 10000, -500, 400, 1, 1.0f, "",
     "Shows various GCD Flowers", 0, nullptr},
    {"qix", init_qix, draw_qix, release_qix, refresh_qix, init_qix, nullptr, &kNoOptions, 30000, 1, 64, 1, 1.0f, "",
     "Shows spinning lines a la Qix(tm)", 0, nullptr},
    {"roll", init_roll, draw_roll, release_roll, empty_hook, init_roll, nullptr, &kNoOptions, 100000, 25, 1, -64, 0.6f, "",
     "Shows a rolling ball", 0, nullptr},
    {"rotor", init_rotor, draw_rotor, release_rotor, refresh_rotor, init_rotor, nullptr, &kNoOptions, 10000, 4, 20, 1, 0.4f, "",
     "Shows Dorn's Roto-Rooter", 0, nullptr},
    {"sierpinski", init_sierpinski, draw_sierpinski, release_sierpinski, empty_hook, init_sierpinski, nullptr, &kNoOptions, 400000, 2000, 100, 1, 1.0f, "",
     "Shows Sierpinski's triangle", 0, nullptr},
    {"sphere", init_sphere, draw_sphere, release_sphere, refresh_sphere, init_sphere, nullptr, &kNoOptions, 5000, 1, 20, 0, 1.0f, "",
     "Shows a bunch of shaded spheres", 0, nullptr},
    {"spiral", init_spiral, draw_spiral, release_spiral, refresh_spiral, init_spiral, nullptr, &kNoOptions, 5000, -40, 350, 1, 1.0f, "",
     "Shows a helical locus of points", 0, nullptr},
    {"spline", init_spline, draw_spline, release_spline, refresh_spline, init_spline, nullptr, &kNoOptions, 30000, -6, 2048, 1, 0.4f, "",
     "Shows colorful moving splines", 0, nullptr},
    {"triangle", init_triangle, draw_triangle, release_triangle, empty_hook, init_triangle, nullptr, &kNoOptions, 10000, 1, 1, 1, 1.0f, "",
     "Shows a triangle mountain range", 0, nullptr},
    {"turtle", init_turtle, draw_turtle, release_turtle, init_turtle, init_turtle, nullptr, &kNoOptions, 1000000, 1, 20, 1, 1.0f, "",
     "Shows turtle fractals", 0, nullptr},
    {"vines", init_vines, draw_vines, release_vines, empty_hook, init_vines, nullptr, &kNoOptions, 200000, 0, 1, 1, 1.0f, "",
     "Shows fractals", 0, nullptr},
};

// A linear search by exact, case-sensitive comparison: "braid" gives 1, the second row, while
// "Braid" gives -1. The name must be a non-null, terminated string, since strcmp reads it
// unchecked.
int find_mode(const char* name)
{
    // The bound is the declared array size, not the number of rows written. If kModeCount were
    // raised without adding a row, the spare entry would have a null name and strcmp would read
    // through it; too many rows fail to compile.
    for (int i = 0; i < kModeCount; ++i)
        if (std::strcmp(mode_catalogue[i].name, name) == 0)
            return i;
    // Not a usable index, so a caller has to test for it before reading the catalogue.
    return -1;
}

// Works mode by mode through functions the modes supply. It does not itself write to the
// catalogue, so the initialised bits and any values changed in the rows are not put back by this
// body.
void reset_mode_process_state()
{
    // Flame and drift each have their own reset, and neither call here depends on a result from
    // the other. Another mode that starts keeping state past its release needs its call added
    // here, or that state would carry over from one run to the next.
    flame_reset_shared_state();
    drift_reset_shared_state();
}

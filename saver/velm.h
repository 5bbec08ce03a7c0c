// The mode driver: picks a catalogue row, keeps the per-screen records the
// hooks receive and calls the row's init, draw and release.
#pragma once

#include "modes/mode.h"
#include "saver/mode_choice.h"

// The process-wide settings get_mode_info fills ModeInfo from.
struct DriverSettings {
    int32_t delay;
    int32_t batchcount;
    int32_t cycles;
    int32_t size;
    float saturation;
    const char* imagefile;
    int32_t mono, install, debug, use3d, verbose, fullrandom, wireframe;
    int32_t further_switches[3];  // for flag bits 3, 4 and 5
    float delta3d;
    int32_t screen_count;
    Display* display;
};

// Seeds the generator with the time in seconds, picks a row and starts it.
void start_random_mode();
// The same for a given calendar second: the pick is a function of the second.
// It takes the row pick_row_for_second gives for the allowed set (one draw),
// or the required row when one is set.
void start_mode_for_second(int32_t second);
// The step under the random pick: start catalogue row `row` on the attached
// drawing surface, as a saver whose pick fell on that row would. The generator
// must already hold the state the pick left.
void start_mode_row(int row);
// Everything start_mode_row does before the row's init: the chosen row, the
// driver's settings, the colour table, the screen and mode records. Returns
// the record init will receive.
ModeInfo* set_up_mode_row(int row);
// The whole start of a saver at calendar second `seed` whose pick fell on `row`:
// seed, the one draw the pick spends, then the row's start.
void start_mode_at(int seed, int row);
// One draw; returns the milliseconds until the next tick: the row's period
// under the pace.
int draw_tick();
void stop_mode();

ModeInfo* get_mode_info(int screen, Window window, bool view_switch);
void run_init_hook(ModeEntry* entry, ModeInfo* mi);
void run_draw_hook(ModeEntry* entry, ModeInfo* mi);
void run_release_hook(ModeEntry* entry, ModeInfo* mi);

// The row chosen when the mode started.
int chosen_mode_index();
// The mode whose init ran last and whose release has not run yet, or null.
const ModeEntry* current_mode_entry();

// The user's choice the next pick and every tick honour (every mode and as
// designed at program start). An empty set is every mode.
void set_allowed_modes(ModeSet allowed);
ModeSet allowed_mode_set();
void set_mode_pace(ModePace pace);
ModePace current_mode_pace();
// A row the next starts take after the pick's draw, whatever it says (the
// preview of one mode); -1 (or a number that is no row) lets the pick decide.
void require_mode_row(int row);
int required_mode_row();

// Puts the driver back in its state at program start (tools and tests that
// start many modes in one process).
void reset_mode_driver();

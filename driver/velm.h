// The mode driver: picks a catalogue row, keeps the per-screen records the
// hooks receive and calls the row's init, draw and release.
#pragma once

#include "modes/mode.h"
#include "driver/mode_choice.h"
#include "xdraw/color.h"
#include "xdraw/Xapi.h"

// The settings a run's ModeInfo is filled from.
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

// One running mode: the records its hooks receive, the settings they are
// filled from, its colour table and generator, the row it runs and the
// surface it draws on. Several runs may draw at once, one per window, each on
// a screen index of its own; the modes keep their state per screen index.
//
// The driver's calls on a run make the run's surface, colour table and
// generator active for the length of the call and the ones before active again
// after it. The default run (the calls below without a run argument) has none
// of its own and uses whatever is active: the process's own surface, table and
// generator unless a caller made others active.
struct DriverRun {
    DrawingSurface* surface;   // where it draws; null: the active surface
    ColourTable* colours;      // its colour table; null: the active table
    int32_t* random_state;     // its generator's state; null: the current state
    int32_t screen;            // its screen index: mi->screen
    ModeInfo mode_info;        // the record its hooks receive
    ScreenInfo screen_info;    // reached through mode_info.screen_info
    DriverSettings settings;   // what mode_info is filled from
    int32_t chosen_index;      // the row chosen when its mode started
    ModeEntry* current_mode;   // the entry whose init ran last on it and whose release has not, or null
    ColourTable own_colours;   // what colours points at for an opened run
    int32_t own_random_state;  // what random_state points at for an opened run
    DriverRun* next_open;      // the next in the driver's list of opened runs
};

// Makes a run ready to start modes: drawing on `surface` (attached by the
// caller, for as long as the run is open), on screen index `screen`, with a
// colour table and a generator of its own. Two open runs must not share a
// screen index.
void open_driver_run(DriverRun* run, DrawingSurface* surface, int screen);
// Stops the run's mode if one is running and frees what the run holds.
void close_driver_run(DriverRun* run);

// The number of screens the caller means to run at once, announced before
// starting them: a mode's per-screen array gets room for this many at its
// first init, and a run on a screen beyond the room its row got then draws
// nothing while that array lives. 1 at program start (one window).
void announce_screens(int count);
int announced_screens();
// The lowest screen index that no open run holds (nor the default run while
// a mode runs on it).
int free_screen_index();

// The run's start for a calendar second: seeds the run's generator with the
// second, spends one draw on the pick and starts the row that
// pick_allowed_row_avoiding gives for the allowed set and `avoid`, or the
// required row when one is set. Two runs started for the same second draw the
// same numbers: a second window wanting a picture of its own takes another seed.
void start_run_for_second(DriverRun* run, int32_t second, ModeSet avoid = 0);
// A new pick for a run that ran before (a change of mode): one draw of the
// run's own generator as it stands, then as start_run_for_second. The mode
// that ran is released by the start when the row differs.
void start_run_next(DriverRun* run, ModeSet avoid);
// Starts row `row` on the run with its generator as it stands.
void start_run_row(DriverRun* run, int row);
// Seeds the run's generator, spends the pick's draw and starts row `row`.
void start_run_at(DriverRun* run, int seed, int row);
// Everything start_run_row does before the row's init; returns the record
// init will receive.
ModeInfo* set_up_run_row(DriverRun* run, int row);
// One draw of the run's mode; returns the milliseconds until its next tick.
int tick_run(DriverRun* run);
// Releases the run's mode. The row's release hook runs only when no other run
// has that row running: its per-screen array is shared by all screens.
void stop_run(DriverRun* run);
// The run's record, filled on first use and refreshed at every call.
ModeInfo* run_mode_info(DriverRun* run, Window window, bool view_switch);

// The default run, as one saver window uses it.
//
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

// The default run's record; it is screen 0, and no other screen has a record
// here (null).
ModeInfo* get_mode_info(int screen, Window window, bool view_switch);
// The hook runners, on the default run.
void run_init_hook(ModeEntry* entry, ModeInfo* mi);
void run_draw_hook(ModeEntry* entry, ModeInfo* mi);
void run_release_hook(ModeEntry* entry, ModeInfo* mi);

// The row chosen when the latest run set up (of any run) started its mode.
int chosen_mode_index();
// The mode running on that run, or null once released there.
const ModeEntry* current_mode_entry();

// The user's choice every start and every tick of every run honours (every
// mode and as designed at program start). An empty set is every mode.
void set_allowed_modes(ModeSet allowed);
ModeSet allowed_mode_set();
void set_mode_pace(ModePace pace);
ModePace current_mode_pace();
// A row the next starts take after the pick's draw, whatever it says (the
// preview of one mode); -1 (or a number that is no row) lets the pick decide.
void require_mode_row(int row);
int required_mode_row();

// Puts the default run and the user's choice back in their state at program
// start (tools and tests that start many modes in one process). Opened runs
// are their owners' to close.
void reset_mode_driver();

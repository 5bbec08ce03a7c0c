// The user's choice of modes and pace as the registry keeps it, under the
// saver's own key HKEY_CURRENT_USER\Software\Kosaver: the REG_SZ value
// "Modes" (the allowed modes' names separated by commas), the REG_DWORD
// values "Pace" (1 gentle, anything else as designed), "Monitors" (what the
// other monitors show) and "Cycle" (minutes between mode changes), and the
// REG_SZ value "Renderer" ("gdi" for the platform's GDI, else the frame),
// which no page writes.
#pragma once

#include "driver/mode_choice.h"

struct StoredChoice {
    ModeSet allowed = kAllModes;
    ModePace pace = kPaceAsDesigned;
    OtherMonitors monitors = kMonitorsBlack;
    int32_t cycle_minutes = 0;
    DrawingRoute route = kRouteFrame;
};

constexpr char kKosaverKey[] = "Software\\Kosaver";
constexpr char kModesValue[] = "Modes";
constexpr char kPaceValue[] = "Pace";
constexpr char kMonitorsValue[] = "Monitors";
constexpr char kCycleValue[] = "Cycle";
constexpr char kRendererValue[] = "Renderer";

// What the registry holds now. A missing key or value, a value of another
// type, an empty one or one that names no known mode read as the defaults
// above.
StoredChoice LoadStoredChoice();
// Writes Modes, Pace, Monitors and Cycle (never Renderer); false when the key
// cannot be opened or a write fails.
bool SaveStoredChoice(const StoredChoice& choice);

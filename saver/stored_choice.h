// The user's choice of modes and pace as the registry keeps it, under the
// saver's own key HKEY_CURRENT_USER\Software\Kosaver: the REG_SZ value
// "Modes" (the allowed modes' names separated by commas) and the REG_DWORD
// value "Pace" (1 gentle, anything else as designed).
#pragma once

#include "saver/mode_choice.h"

struct StoredChoice {
    ModeSet allowed;
    ModePace pace;
};

constexpr char kKosaverKey[] = "Software\\Kosaver";
constexpr char kModesValue[] = "Modes";
constexpr char kPaceValue[] = "Pace";

// What the registry holds now. A missing key or value, a value of another
// type, an empty one or one that names no known mode read as every mode and
// as designed.
StoredChoice LoadStoredChoice();
// Writes both values; false when the key cannot be opened or a write fails.
bool SaveStoredChoice(const StoredChoice& choice);

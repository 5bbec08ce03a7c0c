// The host's preferences (HostPrefs) and the user's screen-saver settings in
// the registry (GeneralDialog).
#pragma once

#include "host/quillon.h"

#include <type_traits>

// The host's own copy of its preferences.
extern HostPrefs host_prefs;

// Sets host_prefs to the defaults, once per process; later calls do nothing.
void ApplyDefaultPrefs();

// Hot-corner states, one byte per corner.
constexpr uint8_t CORNER_DEFAULT = 0;
constexpr uint8_t CORNER_NOW = 1;
constexpr uint8_t CORNER_NEVER = 2;
constexpr int kCornerCount = 4;  // top-left, top-right, bottom-right, bottom-left

// Mouse-sensitivity entries and password-delay units, as the General page offers them.
constexpr uint32_t kMaxPasswordDelayIndex = 1;  // 0 seconds, 1 minutes
constexpr uint32_t kMaxMouseThresholdIndex = 3;

// The user's settings as the General page edits them.
struct GeneralValues {
    uint8_t corners[kCornerCount];
    int32_t mute_sound;
    int32_t mouse_threshold;        // pixels
    int32_t mouse_threshold_index;  // 0..3
    int32_t password_delay;         // seconds
    int32_t password_delay_index;   // 0 seconds, 1 minutes
    int32_t active_config;
};
static_assert(std::has_unique_object_representations_v<GeneralValues>, "no padding: the record compares as bytes");
// Whether two records hold the same settings, every field of them.
bool SameGeneralValues(const GeneralValues& a, const GeneralValues& b);

// The user's settings: the current values (the record it is) and the
// remembered ones (saved), one record held twice. Reads the registry when
// constructed and remembers what it read.
class GeneralDialog : public GeneralValues {
public:
    GeneralDialog();

    // Reads every value the registry holds, with the read-time rules;
    // anything missing or not fitting keeps its current value. A delay or
    // threshold the General page could not have produced is brought to what
    // it can show, and stored_out_of_range is set so that the page writes
    // the value back.
    void ReadRegistry();
    // Writes every value; the status of the last key operation (0 on success).
    int32_t WriteRegistry();
    // Copies the current values to the remembered ones.
    void Remember();
    // Puts the remembered values back; 1 if anything changed, else 0.
    int32_t Revert();

    // The General page's side, with the configuration dialog.
    void SetupControls(HWND page);
    void ControlChanged(HWND page);
    LRESULT NotifyChange(HWND page, int accepted);

    int32_t updating;  // non-zero while the General page fills its controls, and once the sheet ends
    GeneralValues saved;          // the values Cancel puts back
    int32_t stored_out_of_range;  // non-zero when a read brought a stored value into range

private:
    void BringIntoRange();
};

// The mouse-sensitivity entries' thresholds, in list order, from their
// strings; how many there are (an entry whose string does not load is left
// out, as the page's list leaves it out).
int LoadMouseEntryThresholds(int32_t (&thresholds)[kMaxMouseThresholdIndex + 1]);

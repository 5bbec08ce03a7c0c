/*
 * Holds the host's preferences for the process and moves the user's screen-saver settings between
 * the registry and memory. An application gets a heap copy of the preferences from ScrGetPrefs,
 * changes it and hands it back to ScrSetPrefs, which copies it into host_prefs and frees it.
 * GeneralDialog starts from built-in values, overlays what the registry holds, brings delay and
 * threshold into range, and then remembers the result for Revert. Two preferences, has_sound and
 * allow_active_config, decide whether the matching registry values are read or written at all, so
 * they must be settled before a GeneralDialog is made.
 */
#include "host/prefs.h"

#include <cstring>
#include <new>

#include "host/entry.h"
#include "host/portable/settings_rules.h"
#include "host/support.h"
#include "resources/config_resource.h"

HostPrefs host_prefs;

namespace {

bool defaults_applied = false;

constexpr int32_t kDefaultPasswordDelay = 60;  // seconds
constexpr int kPrefsTextCapacity = 256;
// WriteRegistry writes these characters and CornerFromCharacter reads them back, so the two must
// change together.
constexpr char kCornerCharacters[] = "-YN";  // indexed by corner state
constexpr DWORD kCornersBufferSize = kCornerCount + 1;

// Copies a preference text, at most 255 characters and the NUL.
void CopyPrefsText(char* to, const char* from)
{
    // The length is bounded before copying, so a 256-byte text without a NUL is cut to 255
    // characters and not read past its end.
    const size_t length = strnlen(from, kPrefsTextCapacity - 1);
    std::memcpy(to, from, length);
    to[length] = '\0';
}

// Every field but size, in record order.
void CopyPrefs(HostPrefs& to, const HostPrefs& from)
{
    // Copying goes field by field, so a field added to HostPrefs must be added here too or it is
    // lost in both directions.
    to.allow_active_config = from.allow_active_config;
    to.has_sound = from.has_sound;
    to.debug_messages = from.debug_messages;
    to.debug_mode = from.debug_mode;
    to.hide_about = from.hide_about;
    to.no_preview_notify = from.no_preview_notify;
    to.no_timers = from.no_timers;
    CopyPrefsText(to.text_a, from.text_a);
    CopyPrefsText(to.text_b, from.text_b);
    to.always_require_password = from.always_require_password;
    to.never_require_password = from.never_require_password;
    to.password_for_active_config = from.password_for_active_config;
}

// The box's result is passed on because ScrSetPrefs returns it when it refuses a record.
int ReportPrefsError(const char* text)
{
    HostDebugLine(text);
    return HostErrorBox(nullptr, text, "Prefs error");
}

// A 32-bit value of the open key into field; false when it is missing or
// does not fit. The stored type is not checked; a shorter value fills the
// low bytes of a zeroed word.
bool QueryWord(HKEY key, UINT name_id, int32_t& field)
{
    const HostString name = LoadHostString(name_id);
    if (!name.loaded)
        return false;
    uint32_t value = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExA(key, name.text, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
        return false;
    // The field is touched only on success, which is how a missing value leaves the default or the
    // earlier setting in place.
    field = static_cast<int32_t>(value);
    return true;
}

void SetWord(HKEY key, UINT name_id, int32_t field)
{
    const HostString name = LoadHostString(name_id);
    if (name.loaded)
        RegSetValueExA(key, name.text, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&field), sizeof field);
}

// Any other character, lower-case 'y' and 'n' included, reads as Default.
uint8_t CornerFromCharacter(char c)
{
    switch (c) {
    case 'Y':
        return CORNER_NOW;
    case 'N':
        return CORNER_NEVER;
    default:
        return CORNER_DEFAULT;
    }
}

} // namespace

void ApplyDefaultPrefs()
{
    // ScrGetPrefs comes through here on every call; without this guard a later call would wipe
    // what ScrSetPrefs had stored.
    if (defaults_applied)
        return;
    host_prefs = HostPrefs{};
    host_prefs.allow_active_config = 0;
    host_prefs.has_sound = 1;
    host_prefs.debug_messages = 0;
    host_prefs.debug_mode = 0;
    host_prefs.hide_about = 0;
    host_prefs.no_preview_notify = 0;
    host_prefs.no_timers = 0;
    host_prefs.always_require_password = 0;
    host_prefs.never_require_password = 0;
    host_prefs.password_for_active_config = 1;
    defaults_applied = true;
}

HostPrefs* ScrGetPrefs()
{
    EnsureHostInitialised();
    ApplyDefaultPrefs();
    HostPrefs* prefs = new (std::nothrow) HostPrefs{};
    if (!prefs)
        return nullptr;
    prefs->size = sizeof(HostPrefs);
    CopyPrefs(*prefs, host_prefs);
    return prefs;
}

// Returns 0 when the record is taken. On a refusal host_prefs is unchanged and the record is not
// freed, so it still belongs to the caller.
int32_t ScrSetPrefs(HostPrefs* prefs)
{
    EnsureHostInitialised();
    if (host_running)
        return ReportPrefsError("You are not allowed to set prefs while screensaver is running");
    if (!prefs)
        return ReportPrefsError("ScrSetPrefs called with NULL preferences");
    CopyPrefs(host_prefs, *prefs);
    // This is a warning only: the contradictory record has already been copied, and the call still
    // frees it and returns 0.
    if (host_prefs.always_require_password && host_prefs.never_require_password)
        ReportPrefsError("You have set always-require-password AND never-require-password, which is silly!");
    // The record must be one from ScrGetPrefs, which allocates it with new; a local or static
    // record cannot be passed.
    delete prefs;
    return 0;
}

bool SameGeneralValues(const GeneralValues& a, const GeneralValues& b)
{
    return std::memcmp(&a, &b, sizeof(GeneralValues)) == 0;
}

// The values set here are the fallback for whatever the registry lacks. Remember runs after the
// read, so Revert returns to the values already brought into range, not to the raw stored ones.
GeneralDialog::GeneralDialog()
    : GeneralValues{{CORNER_DEFAULT, CORNER_DEFAULT, CORNER_DEFAULT, CORNER_DEFAULT}, 0, 0, 0, kDefaultPasswordDelay, 0, 0},
      updating(0),
      saved{},
      stored_out_of_range(0)
{
    ReadRegistry();
    Remember();
}

void GeneralDialog::ReadRegistry()
{
    const HostString key_name = LoadHostString(IDS_SETTINGS_KEY);
    if (!key_name.loaded)
        return;
    // Reading asks for reading only: a key that policy leaves read-only must
    // still give the user's settings, not the defaults.
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key_name.text, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return;

    QueryWord(key, IDS_PASSWORD_DELAY, password_delay);
    // The unsigned comparison also catches negative values: a stored -1 becomes 1, minutes. The
    // unit has to be settled before BringIntoRange, which uses it to limit the delay.
    if (QueryWord(key, IDS_PASSWORD_DELAY_INDEX, password_delay_index) &&
        static_cast<uint32_t>(password_delay_index) > kMaxPasswordDelayIndex)
        password_delay_index = kMaxPasswordDelayIndex;
    QueryWord(key, IDS_MOUSE_THRESHOLD, mouse_threshold);
    QueryWord(key, IDS_MOUSE_THRESHOLD_INDEX, mouse_threshold_index);
    if (static_cast<uint32_t>(mouse_threshold_index) > kMaxMouseThresholdIndex)
        mouse_threshold_index = kMaxMouseThresholdIndex;

    const HostString corners_name = LoadHostString(IDS_MOUSE_CORNERS);
    if (corners_name.loaded) {
        char text[kCornersBufferSize] = {};
        DWORD size = sizeof text;
        if (RegQueryValueExA(key, corners_name.text, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) ==
            ERROR_SUCCESS) {
            // Positions past the stored string (or past its NUL) count as Default.
            bool ended = false;
            // Once the end is met, ended stays true, so characters after an early NUL are ignored.
            // For example, "Y-N" gives Now, Default, Never and Default. A string too long for the
            // buffer fails the query and leaves the corners as they were.
            for (int i = 0; i < kCornerCount; ++i) {
                ended = ended || static_cast<DWORD>(i) >= size || text[i] == '\0';
                corners[i] = ended ? CORNER_DEFAULT : CornerFromCharacter(text[i]);
            }
        }
    }

    if (host_prefs.has_sound)
        QueryWord(key, IDS_MUTE_SOUND, mute_sound);
    if (host_prefs.allow_active_config)
        QueryWord(key, IDS_ACTIVE_CONFIG, active_config);
    RegCloseKey(key);
    BringIntoRange();
}

// What another tool or a value of the wrong type left in the registry: a
// delay beyond the page's 99 of its unit would switch the password off (the
// check compares it unsigned), and a threshold beyond the list's would close
// the saver by itself or ignore the mouse while the page says otherwise.
void GeneralDialog::BringIntoRange()
{
    // The limit depends on the unit: a stored 500 becomes 99 when the unit is seconds but stays
    // 500 with minutes, where up to 5940 fits.
    const int32_t delay = settings_rules::StoredPasswordDelay(static_cast<uint32_t>(password_delay),
                                                              password_delay_index);
    if (delay != password_delay) {
        password_delay = delay;
        stored_out_of_range = 1;
    }

    int32_t thresholds[kMaxMouseThresholdIndex + 1];
    const int count = LoadMouseEntryThresholds(thresholds);
    bool listed = false;
    // A threshold equal to an entry's is kept, and its stored index with it. Otherwise both are
    // replaced together: if the list held 5, 10 and 20, a stored 12 would become 10 with index 1.
    for (int i = 0; i < count; ++i)
        listed = listed || thresholds[i] == mouse_threshold;
    const int nearest = settings_rules::NearestEntry(static_cast<uint32_t>(mouse_threshold), thresholds, count);
    if (!listed && nearest >= 0) {
        mouse_threshold = thresholds[nearest];
        mouse_threshold_index = nearest;
        stored_out_of_range = 1;
    }
}

int LoadMouseEntryThresholds(int32_t (&thresholds)[kMaxMouseThresholdIndex + 1])
{
    int count = 0;
    for (uint32_t i = 0; i <= kMaxMouseThresholdIndex; ++i) {
        const HostString entry = LoadHostString(IDS_MOUSE_HIGH + i);
        // The slot counts only when the entry yields a threshold; a failed one is filled by the
        // next entry, so positions match the list without gaps.
        if (entry.loaded && settings_rules::EntryThreshold(entry.text, &thresholds[count]))
            ++count;
    }
    return count;
}

int32_t GeneralDialog::WriteRegistry()
{
    HostDebugLine("Quillon: GeneralDialog: WriteRegistry.");
    const HostString key_name = LoadHostString(IDS_SETTINGS_KEY);
    if (!key_name.loaded)
        return 0;
    HKEY key;
    // Creates the key when it does not exist yet and opens it otherwise, so a first save needs no
    // separate step.
    const LONG opened = RegCreateKeyExA(HKEY_CURRENT_USER, key_name.text, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (opened != ERROR_SUCCESS)
        return opened;

    SetWord(key, IDS_PASSWORD_DELAY, password_delay);
    SetWord(key, IDS_PASSWORD_DELAY_INDEX, password_delay_index);
    SetWord(key, IDS_MOUSE_THRESHOLD, mouse_threshold);
    SetWord(key, IDS_MOUSE_THRESHOLD_INDEX, mouse_threshold_index);
    const HostString corners_name = LoadHostString(IDS_MOUSE_CORNERS);
    if (corners_name.loaded) {
        char text[kCornersBufferSize];
        // A state above Never is written as '-', which keeps the index inside kCornerCharacters.
        // States 1, 0, 2, 0 give "Y-N-".
        for (int i = 0; i < kCornerCount; ++i)
            text[i] = kCornerCharacters[corners[i] <= CORNER_NEVER ? corners[i] : CORNER_DEFAULT];
        text[kCornerCount] = '\0';
        RegSetValueExA(key, corners_name.text, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    }
    if (host_prefs.has_sound)
        SetWord(key, IDS_MUTE_SOUND, mute_sound);
    if (host_prefs.allow_active_config)
        SetWord(key, IDS_ACTIVE_CONFIG, active_config);
    return RegCloseKey(key);
}

// Only the GeneralValues part is copied; updating and stored_out_of_range are not remembered.
void GeneralDialog::Remember() { saved = *this; }

int32_t GeneralDialog::Revert()
{
    if (SameGeneralValues(saved, *this))
        return 0;
    // The cast limits the assignment to the settings, leaving saved and the page's flags alone.
    static_cast<GeneralValues&>(*this) = saved;
    return 1;
}

void ScrGetGeneralSettings(GeneralSettings* settings)
{
    EnsureHostInitialised();
    GeneralDialog general;
    general.ReadRegistry();
    std::memcpy(settings->corners, general.corners, sizeof settings->corners);
    // Stays 0 when the host has no sound, since the registry value is then not read; active_config
    // likewise depends on allow_active_config.
    settings->mute_sound = general.mute_sound;
    settings->mouse_threshold = general.mouse_threshold;
    // Already in seconds whatever unit the page shows, so the unit index is not passed on.
    settings->password_delay = general.password_delay;
    settings->active_config = general.active_config;
}

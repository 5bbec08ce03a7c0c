/*
 * Keeps the user's choice in the registry under HKEY_CURRENT_USER, one value per setting. Loading
 * starts from a default StoredChoice and replaces only the fields whose values can be read with
 * the expected type, so a missing or mistyped value costs that one setting. Saving writes the
 * modes, pace, monitors and cycle but not the drawing route, which is only read.
 */
#include "saver/stored_choice.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#include <vector>

namespace {

// The text of a REG_SZ value, or false when it is missing or of another type.
bool ReadText(HKEY key, const char* name, std::string* text)
{
    DWORD type = 0, size = 0;
    // The first query, with no buffer, only asks for the type and the byte count.
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return false;
    // Room for a terminator the stored bytes may lack.
    std::vector<char> bytes(size + 1, '\0');
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    // Text stored as 3 bytes without a terminator gets a 4-byte buffer and its zero at index 3.
    bytes[size < bytes.size() ? size : bytes.size() - 1] = '\0';
    *text = bytes.data();
    return true;
}

// A REG_DWORD value, or false when it is missing or of another type or size.
bool ReadWord(HKEY key, const char* name, DWORD* word)
{
    DWORD type = 0, value = 0, size = sizeof value;
    // A longer value does not fit the four bytes and fails the query; a shorter one is caught by
    // the size check.
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return false;
    *word = value;
    return true;
}

} // namespace

StoredChoice LoadStoredChoice()
{
    StoredChoice choice;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKosaverKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return choice;
    std::string text;
    if (ReadText(key, kModesValue, &text))
        choice.allowed = parse_mode_set(text.c_str());
    DWORD word;
    if (ReadWord(key, kPaceValue, &word))
        choice.pace = pace_from_word(word);
    if (ReadWord(key, kMonitorsValue, &word))
        choice.monitors = monitors_from_word(word);
    if (ReadWord(key, kCycleValue, &word))
        choice.cycle_minutes = cycle_from_word(word);
    if (ReadText(key, kRendererValue, &text))
        choice.route = route_from_text(text.c_str());
    RegCloseKey(key);
    return choice;
}

bool SaveStoredChoice(const StoredChoice& choice)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kKosaverKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    // An empty set becomes empty text, which parse_mode_set reads back as every mode.
    const std::string text = format_mode_set(choice.allowed);
    const DWORD pace = choice.pace == kPaceGentle ? 1 : 0;
    const DWORD monitors = monitors_from_word(static_cast<uint32_t>(choice.monitors));
    const DWORD cycle = static_cast<DWORD>(cycle_from_word(static_cast<uint32_t>(choice.cycle_minutes)));
    auto write_word = [key](const char* name, DWORD word) {
        return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&word), sizeof word) ==
               ERROR_SUCCESS;
    };
    // The byte count includes the terminator, as REG_SZ expects. The first failed write skips the
    // rest, while values already written stay.
    const bool written = RegSetValueExA(key, kModesValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                        static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS &&
                         write_word(kPaceValue, pace) && write_word(kMonitorsValue, monitors) &&
                         write_word(kCycleValue, cycle);
    RegCloseKey(key);
    return written;
}

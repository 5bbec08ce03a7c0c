/*
 * Runs a test program a second time with a chosen dialog font and DPI in the current user's
 * registry. RequestedLook turns the environment variable into a look. RunInLook saves the three
 * values it will change, writes them, starts the child, waits for it and restores them, in that
 * order. LookTookEffect is the check for the child, which compares what GDI really gives with what
 * the look names. Parent and child run the same executable with the same command line, so an
 * inherited environment variable tells them apart and keeps the child from starting another.
 */
#include "look.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace config_test {

namespace {

constexpr char kLookVariable[] = "KOSAVER_TEST_LOOK";
// RunInLook asks only whether this has a non-empty value, not what the value is.
constexpr char kInsideVariable[] = "KOSAVER_TEST_LOOK_INSIDE";
// Longer than any run of the layout tests, shorter than CTest's limit for
// them: the look is put back before CTest would end this program.
constexpr DWORD kChildPatience = 200000;  // ms

// The name is the part before the dash in the environment variable, face is the family asked of
// GDI, and package appears only in the message about a missing font.
struct Font {
    const char* name;
    const char* face;
    const char* package;
};
constexpr Font kFonts[] = {
    {"liberation", "Liberation Sans", "fonts-liberation"},
    {"dejavu", "DejaVu Sans", "fonts-dejavu-core"},
};
// Each font goes with each DPI, which makes four looks: liberation-96, liberation-192, dejavu-96
// and dejavu-192.
constexpr int kDpis[] = {96, 192};

// Wine's font replacements name a family that stands in for a missing one:
// the pages' "MS Sans Serif" and the sheet's own "MS Shell Dlg", which Wine
// substitutes with "Tahoma".
constexpr char kReplacementsKey[] = "Software\\Wine\\Fonts\\Replacements";
constexpr const char* kReplacedFaces[] = {"MS Sans Serif", "Tahoma"};
constexpr char kDesktopKey[] = "Control Panel\\Desktop";
constexpr char kDpiValue[] = "LogPixels";

// A registry value as it was before the look, to be put back.
struct SavedValue {
    std::string key;
    std::string name;
    // False tells Restore to delete the value, since there was nothing to put back.
    bool existed = false;
    DWORD type = 0;
    std::vector<BYTE> data;
};

SavedValue Save(const char* key_name, const char* name)
{
    SavedValue saved;
    saved.key = key_name;
    saved.name = name;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key_name, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return saved;
    DWORD size = 0;
    // The first query has no buffer and only learns the type and size; the second reads the data,
    // and only its success sets existed.
    if (RegQueryValueExA(key, name, nullptr, &saved.type, nullptr, &size) == ERROR_SUCCESS) {
        saved.data.resize(size);
        saved.existed = RegQueryValueExA(key, name, nullptr, &saved.type, saved.data.data(), &size) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return saved;
}

// Creates the key when it is not there, so a prefix that has no replacements yet can be given a
// look too.
bool Write(const char* key_name, const char* name, DWORD type, const void* data, DWORD size)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key_name, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const bool written = RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

void Restore(const SavedValue& saved)
{
    if (saved.existed) {
        Write(saved.key.c_str(), saved.name.c_str(), saved.type, saved.data.data(),
              static_cast<DWORD>(saved.data.size()));
        return;
    }
    HKEY key;
    // Opened rather than created: without the key there is no value to delete.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, saved.key.c_str(), 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, saved.name.c_str());
        RegCloseKey(key);
    }
}

// Runs this program again with its own command line, its output going where
// this one's goes; the exit code, or -1 when it cannot be had in time.
int RunAgain()
{
    // Copied into a string because CreateProcessA takes the command line as a non-const pointer.
    std::string command = GetCommandLineA();
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    // The child can use these handles only if each is inheritable and CreateProcessA is told TRUE
    // for inheritance.
    for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
        if (handle && handle != INVALID_HANDLE_VALUE)
            SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    PROCESS_INFORMATION process = {};
    // Has to come before CreateProcessA, which is given no environment and so copies this
    // process's own as it stands at that moment.
    SetEnvironmentVariableA(kInsideVariable, "1");
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "look: cannot run %s again: %lu\n", command.c_str(), GetLastError());
        return -1;
    }
    int code = -1;
    if (WaitForSingleObject(process.hProcess, kChildPatience) == WAIT_OBJECT_0) {
        DWORD exit_code = 1;
        GetExitCodeProcess(process.hProcess, &exit_code);
        code = static_cast<int>(exit_code);
    } else {
        std::fprintf(stderr, "look: the run in the look did not end within %lu s\n", kChildPatience / 1000);
        TerminateProcess(process.hProcess, 1);
        // TerminateProcess does not wait for the end. This wait does, so the caller does not
        // restore the registry while the child still runs.
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// Being called at all means that a font matched, so it returns 0 to stop the enumeration at the
// first one.
int CALLBACK NoteFamily(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool FamilyInstalled(const char* face)
{
    HDC dc = GetDC(nullptr);
    LOGFONTA wanted = {};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(wanted.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    EnumFontFamiliesExA(dc, &wanted, NoteFamily, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}

// How wide a sample text is in a font of this name and pixel height, with
// its height: two fonts that measure alike at several sizes are one.
std::string Measure(const char* face, int height)
{
    HDC dc = GetDC(nullptr);
    // A negative height asks for the height of the characters; a positive one would mean the cell,
    // with its internal leading.
    HFONT font = CreateFontA(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
    HGDIOBJ previous = SelectObject(dc, font);
    const char sample[] = "Options for dismissing the screen saver, 0123456789";
    SIZE size = {};
    GetTextExtentPoint32A(dc, sample, sizeof sample - 1, &size);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    // The font must be out of the context before it is deleted.
    SelectObject(dc, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return std::to_string(size.cx) + "x" + std::to_string(metrics.tmHeight);
}

} // namespace

bool RequestedLook(Look* look, std::string* why)
{
    *look = Look{};
    char text[64] = {};
    const DWORD length = GetEnvironmentVariableA(kLookVariable, text, sizeof text);
    // An unset variable and an empty one both give length 0 and leave the default look, with its
    // empty name.
    if (length == 0)
        return true;
    // Builds each name and compares it exactly: "dejavu-192" is found, "DejaVu-192" and
    // "dejavu-120" are not.
    for (const Font& font : kFonts)
        for (int dpi : kDpis)
            if (std::string(font.name) + "-" + std::to_string(dpi) == text) {
                *look = Look{text, font.face, dpi};
                return true;
            }
    *why = std::string("no look is named \"") + text + "\"";
    return false;
}

int RunInLook(const Look& look)
{
    char inside[4] = {};
    if (look.name.empty() || GetEnvironmentVariableA(kInsideVariable, inside, sizeof inside) > 0)
        return -2;
    // All three values are saved before the first write, so a write that fails halfway can still
    // be undone.
    std::vector<SavedValue> saved;
    for (const char* face : kReplacedFaces)
        saved.push_back(Save(kReplacementsKey, face));
    saved.push_back(Save(kDesktopKey, kDpiValue));

    bool set = true;
    // The first failed write stops those after it. The size counts the string's ending null, as
    // REG_SZ data should.
    for (const char* face : kReplacedFaces)
        set = set && Write(kReplacementsKey, face, REG_SZ, look.face.c_str(), look.face.size() + 1);
    const DWORD dpi = static_cast<DWORD>(look.dpi);
    set = set && Write(kDesktopKey, kDpiValue, REG_DWORD, &dpi, sizeof dpi);
    const int code = set ? RunAgain() : -1;
    if (!set)
        std::fprintf(stderr, "look: cannot write the look %s into the registry\n", look.name.c_str());
    for (const SavedValue& value : saved)
        Restore(value);
    return code;
}

bool LookTookEffect(const Look& look, std::string* why, bool* missing)
{
    *missing = false;
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    if (dpi != look.dpi) {
        *why = "the screen has " + std::to_string(dpi) + " DPI, not " + std::to_string(look.dpi);
        return false;
    }
    const char* package = "";
    for (const Font& font : kFonts)
        if (look.face == font.face)
            package = font.package;
    // Asked before anything is measured: GDI would measure a missing family in some substitute,
    // and the message would then blame Wine's own fonts.
    if (!FamilyInstalled(look.face.c_str())) {
        *why = look.face + " is not installed (scripts/install-deps installs " + package + ")";
        *missing = true;
        return false;
    }
    // Two names at three heights make six comparisons, and the first difference ends the check.
    for (const char* face : kReplacedFaces)
        for (int height : {11, 16, 21})
            if (Measure(face, height) != Measure(look.face.c_str(), height)) {
                *why = std::string("Wine keeps a font of its own for \"") + face + "\" (fonts-wine is installed)";
                return false;
            }
    return true;
}

} // namespace config_test

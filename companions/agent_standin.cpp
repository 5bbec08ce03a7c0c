// Stand-ins for the Microsoft Plus! System Agent (Sage.DLL: System_Agent_Detect
// and Screen_Saver_Changed) and its hot-corner library (Cornice.dll:
// System_Agent_Detect), which this machine does not have. One source, built
// once per library; KOSAVER_AGENT names the library ("SAGE" or "CORNICE").
//
// The detection answers as the test chose, and every call is recorded where
// the test can read it: in the process environment (which outlives the
// library between the host's loads) and, for a saver in a process of its
// own, in a log file.
//
//   KOSAVER_<AGENT>_DETECT        the detection answer, a decimal number; unset: 0.
//   KOSAVER_AGENT_LOG             a file to append one line per call to.
//
// Recorded per call: KOSAVER_<AGENT>_DETECT_CALLS and
// KOSAVER_<AGENT>_CHANGED_CALLS (counts), and KOSAVER_<AGENT>_CHANGED_CORNERS,
// the "Mouse Corners" value the registry held when Screen_Saver_Changed came.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#ifndef KOSAVER_AGENT
#error "KOSAVER_AGENT names the library this build stands in for"
#endif

namespace {

constexpr char kAgent[] = KOSAVER_AGENT;
constexpr char kSettingsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers";

// KOSAVER_<AGENT>_<what>
void VariableName(const char* what, char* name, size_t capacity)
{
    std::snprintf(name, capacity, "KOSAVER_%s_%s", kAgent, what);
}

int EnvironmentNumber(const char* what, int fallback)
{
    char name[64], value[32];
    VariableName(what, name, sizeof name);
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::atoi(value) : fallback;
}

void SetEnvironmentText(const char* what, const char* text)
{
    char name[64];
    VariableName(what, name, sizeof name);
    SetEnvironmentVariableA(name, text);
}

void CountCall(const char* what)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d", EnvironmentNumber(what, 0) + 1);
    SetEnvironmentText(what, text);
}

void AppendToLog(const char* line)
{
    char path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("KOSAVER_AGENT_LOG", path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return;
    if (FILE* file = std::fopen(path, "ab")) {
        std::fprintf(file, "%s %s\n", kAgent, line);
        std::fclose(file);
    }
}

#ifdef KOSAVER_AGENT_HAS_CHANGED
// The corners as the registry holds them now ("" when there is no value).
void CurrentCorners(char* text, DWORD capacity)
{
    text[0] = '\0';
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    DWORD size = capacity;
    if (RegQueryValueExA(key, "Mouse Corners", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) !=
        ERROR_SUCCESS)
        text[0] = '\0';
    text[capacity - 1] = '\0';
    RegCloseKey(key);
}
#endif

} // namespace

extern "C" __declspec(dllexport) int WINAPI System_Agent_Detect()
{
    CountCall("DETECT_CALLS");
    const int answer = EnvironmentNumber("DETECT", 0);
    char line[64];
    std::snprintf(line, sizeof line, "System_Agent_Detect answer=%d", answer);
    AppendToLog(line);
    return answer;
}

#ifdef KOSAVER_AGENT_HAS_CHANGED
extern "C" __declspec(dllexport) int WINAPI Screen_Saver_Changed()
{
    CountCall("CHANGED_CALLS");
    char corners[16];
    CurrentCorners(corners, sizeof corners);
    SetEnvironmentText("CHANGED_CORNERS", corners);
    char line[64];
    std::snprintf(line, sizeof line, "Screen_Saver_Changed corners=%s", corners);
    AppendToLog(line);
    return 1;
}
#endif

// A stand-in for the platform's password provider PASSWORD.CPL, which Wine
// lacks. Its VerifyScreenSavePwd answers as the test chose, and records each
// call where the test can read it: in the process environment (which outlives
// the library between the saver's loads) and, for a saver in a process of its
// own, in a log file. No password is asked for or seen.
//
//   KOSAVER_PASSWORD_ANSWER_FILE  a file whose first character is the answer
//                                 ('1' accept, anything else refuse), read at
//                                 every call; else
//   KOSAVER_PASSWORD_ANSWER       '1' accept, anything else refuse; unset refuses.
//   KOSAVER_PASSWORD_HOLD_MS      keep "the dialog" up this long, serving the
//                                 messages of the thread meanwhile.
//   KOSAVER_PASSWORD_PROBE        "input": send the owner a key press and a
//                                 click during the call and note whether it
//                                 then asked itself to close.
//   KOSAVER_PASSWORD_LOG          a file to append one line per call to.
//
// Recorded per call: KOSAVER_PASSWORD_CALLS (count), KOSAVER_PASSWORD_OWNER
// (the owner window, hex), KOSAVER_PASSWORD_CURSOR (the cursor show count
// during the call), KOSAVER_PASSWORD_PROBE_CLOSE (0 or 1).

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int EnvironmentNumber(const char* name, int fallback)
{
    char value[32];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::atoi(value) : fallback;
}

void SetEnvironmentNumber(const char* name, unsigned long value, const char* format)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    SetEnvironmentVariableA(name, text);
}

BOOL ChosenAnswer()
{
    char path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("KOSAVER_PASSWORD_ANSWER_FILE", path, sizeof path);
    if (length > 0 && length < sizeof path) {
        FILE* file = std::fopen(path, "rb");
        if (!file)
            return FALSE;
        const int first = std::fgetc(file);
        std::fclose(file);
        return first == '1';
    }
    return EnvironmentNumber("KOSAVER_PASSWORD_ANSWER", 0) == 1;
}

void ServeMessagesFor(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD spent = GetTickCount() - start;
        if (spent >= milliseconds)
            return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - spent, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

// Whether the owner, given a key press and a click, asks itself to close.
bool ProbeInput(HWND owner)
{
    SendMessageA(owner, WM_KEYDOWN, 'A', 0);
    SendMessageA(owner, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    MSG msg;
    return PeekMessageA(&msg, owner, WM_CLOSE, WM_CLOSE, PM_NOREMOVE) != 0;
}

void AppendToLog(HWND owner, BOOL answer, int cursor)
{
    char path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("KOSAVER_PASSWORD_LOG", path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return;
    char owner_class[64] = "";
    GetClassNameA(owner, owner_class, sizeof owner_class);
    FILE* file = std::fopen(path, "ab");
    if (!file)
        return;
    std::fprintf(file, "VerifyScreenSavePwd owner=%s answer=%d cursor=%d\n", owner_class, answer ? 1 : 0, cursor);
    std::fclose(file);
}

} // namespace

extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND owner)
{
    SetEnvironmentNumber("KOSAVER_PASSWORD_CALLS", EnvironmentNumber("KOSAVER_PASSWORD_CALLS", 0) + 1, "%lu");
    SetEnvironmentNumber("KOSAVER_PASSWORD_OWNER", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(owner)),
                         "%lx");
    const int cursor = ShowCursor(TRUE) - 1;  // the count as the caller left it
    ShowCursor(FALSE);
    SetEnvironmentNumber("KOSAVER_PASSWORD_CURSOR", static_cast<unsigned long>(cursor), "%ld");

    char probe[16] = "";
    GetEnvironmentVariableA("KOSAVER_PASSWORD_PROBE", probe, sizeof probe);
    if (std::strcmp(probe, "input") == 0)
        SetEnvironmentNumber("KOSAVER_PASSWORD_PROBE_CLOSE", ProbeInput(owner) ? 1 : 0, "%lu");

    const int hold = EnvironmentNumber("KOSAVER_PASSWORD_HOLD_MS", 0);
    if (hold > 0)
        ServeMessagesFor(static_cast<DWORD>(hold));

    const BOOL answer = ChosenAnswer();
    AppendToLog(owner, answer, cursor);
    return answer;
}

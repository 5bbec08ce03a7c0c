// A stand-in for MPR.DLL in the change-password tests, placed in the
// system directory for one test program that prefers it to Wine's own
// library. Built twice: with PwdChangePasswordA, which records its arguments,
// and without it. Each load and call is recorded in the process environment:
// KOSAVER_MPR_LOADS (count of loads) and KOSAVER_MPR_CALL
// ("provider|owner|first|second", owner in hex).

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        char value[16] = "0";
        GetEnvironmentVariableA("KOSAVER_MPR_LOADS", value, sizeof value);
        char next[16];
        std::snprintf(next, sizeof next, "%d", std::atoi(value) + 1);
        SetEnvironmentVariableA("KOSAVER_MPR_LOADS", next);
    }
    return TRUE;
}

#ifdef KOSAVER_MPR_HAS_CHANGE
extern "C" __declspec(dllexport) DWORD WINAPI PwdChangePasswordA(LPCSTR provider, HWND owner, DWORD first,
                                                                  DWORD second)
{
    char call[160];
    std::snprintf(call, sizeof call, "%s|%lx|%lu|%lu", provider ? provider : "(null)",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(owner)), static_cast<unsigned long>(first),
                  static_cast<unsigned long>(second));
    SetEnvironmentVariableA("KOSAVER_MPR_CALL", call);
    return 0;
}
#else
// Something else to export, as the platform's library has many entries.
extern "C" __declspec(dllexport) DWORD WINAPI WNetGetLastErrorA(LPDWORD error, LPSTR, DWORD, LPSTR, DWORD)
{
    if (error)
        *error = 0;
    return 0;
}
#endif

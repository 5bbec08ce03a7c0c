// A planted COMCTL32.DLL, as an attacker would leave it beside a saver in a
// downloads folder: when anything loads it, its DllMain creates the file
// named by KOSAVER_PLANT_RECORD. It exports what kosaver.scr imports from
// comctl32, so a program that binds to it starts normally.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        char path[MAX_PATH];
        const DWORD length = GetEnvironmentVariableA("KOSAVER_PLANT_RECORD", path, sizeof path);
        if (length > 0 && length < sizeof path) {
            HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE)
                CloseHandle(file);
        }
    }
    return TRUE;
}

extern "C" __declspec(dllexport) BOOL WINAPI InitCommonControlsEx(const void*)
{
    return TRUE;
}

extern "C" __declspec(dllexport) INT_PTR WINAPI PropertySheetA(const void*)
{
    return -1;
}

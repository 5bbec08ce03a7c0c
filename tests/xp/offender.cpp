// A program that breaks the Windows XP floor on purpose: it imports
// GetTickCount64 (Vista and later). The import check must reject it, which
// shows the check reads the import table rather than passing everything.
#include <windows.h>

extern "C" __declspec(dllimport) ULONGLONG WINAPI GetTickCount64();

int main()
{
    return static_cast<int>(GetTickCount64() & 1);
}

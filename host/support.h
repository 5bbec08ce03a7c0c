// The small services the rest of the host leans on: one-time initialisation
// and close, the gated diagnostic line and error box, host strings, optional
// platform libraries, the version text and the About box.
#pragma once

#include "host/quillon.h"
#include "resources/resource.h"

// The module the host loads its resources from: the executable itself.
extern HINSTANCE host_instance;

// Initialises the host on its first call in the process; later calls do nothing.
void EnsureHostInitialised();
// Sets defaults, makes the monitor control's resources and registers its
// classes; 1 on success, 0 when a class could not be registered.
int InitialiseHost();
// Undoes InitialiseHost; 1 on success (and when there was nothing to close).
int CloseHost();
bool HostInitialised();

// A diagnostic line to the debugger output, only with debug_messages on.
void HostDebugLine(const char* text);
// The same with "prefix: " before the text.
void HostDebugLinePrefixed(const char* prefix, const char* text);
// An OK message box, only with debug_messages on; its result, else 0.
int HostErrorBox(HWND owner, const char* text, const char* caption);

// A string of the host's string table, loaded at the moment of use into a
// buffer of 99 characters (199 for the longer messages).
constexpr int kHostStringCapacity = 99;
constexpr int kHostMessageCapacity = 199;

template <int Capacity>
struct HostText {
    static constexpr int kCapacity = Capacity;
    char text[Capacity];
    bool loaded;  // false when the entry is missing or empty: the step using it does nothing
};
using HostString = HostText<kHostStringCapacity>;

template <int Capacity = kHostStringCapacity>
HostText<Capacity> LoadHostString(UINT id)
{
    HostText<Capacity> s;
    s.loaded = LoadStringA(host_instance, id, s.text, Capacity) > 0;
    if (!s.loaded)
        s.text[0] = '\0';
    return s;
}

// An optional platform library, loaded from the system directory only, so
// that a DLL of the same name in the current directory or on the path is
// never run inside the saver. Null when it is not there.
HMODULE LoadSystemLibrary(const char* name);

// The About box's dialog procedure (dialog 3602, or an application's own 2004).
INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

/*
 * Holds the host's set-up state and the small services other code leans on: debug output, error
 * boxes, loading system libraries, and the version and About box. EnsureHostInitialised lets
 * public functions be called before the normal entry has run, by setting up the module handle and
 * monitor classes on first use. Debug lines and error boxes stay silent until
 * host_prefs.debug_messages is set.
 */
#include "host/support.h"

#include <cstdio>
#include <cstring>

#include "host/monitor.h"
#include "host/prefs.h"

HINSTANCE host_instance = nullptr;

namespace {

bool initialised = false;

constexpr char kVersion[] = "1.5s";
constexpr int kDebugLineCapacity = 200;
constexpr char kLineEnd[] = "___________  \n\r";
constexpr char kPrefixedLineEnd[] = "_________  \n\r";
constexpr int kAboutVersionCapacity = 50;

// Writes head, then text cut so that the whole line with its ending fits.
void WriteDebugLine(const char* head, const char* text, const char* ending)
{
    if (!host_prefs.debug_messages)
        return;
    char line[kDebugLineCapacity];
    // Space is reserved for the ending first, so long text is cut but the line end always fits;
    // the extra one passed to snprintf is for the NUL.
    const int room = kDebugLineCapacity - 1 - static_cast<int>(std::strlen(ending));
    std::snprintf(line, room + 1, "%s%s", head, text);
    std::strcat(line, ending);
    OutputDebugStringA(line);
}

} // namespace

bool HostInitialised() { return initialised; }

void EnsureHostInitialised()
{
    // A non-null host_instance also stops set-up here. CloseHost leaves it set, so this function
    // does not initialise the host again after a close.
    if (initialised || host_instance)
        return;
    host_instance = GetModuleHandleA(nullptr);
    InitialiseHost();
}

int InitialiseHost()
{
    initialised = true;
    ApplyDefaultPrefs();
    InitMonitorResources();
    return RegisterMonitorClasses();
}

int CloseHost()
{
    HostDebugLine("Quillon: closing process...");
    if (!initialised) {
        HostDebugLine("nothing to close!");
        return 1;
    }
    FreeMonitorResources();
    initialised = false;
    return UnregisterMonitorClasses();
}

void HostDebugLine(const char* text) { WriteDebugLine("", text, kLineEnd); }

void HostDebugLinePrefixed(const char* prefix, const char* text)
{
    char head[kDebugLineCapacity];
    std::snprintf(head, sizeof head, "%s: ", prefix);
    WriteDebugLine(head, text, kPrefixedLineEnd);
}

int HostErrorBox(HWND owner, const char* text, const char* caption)
{
    if (!host_prefs.debug_messages)
        return 0;
    return MessageBoxA(owner, text, caption, MB_OK);
}

HMODULE LoadSystemLibrary(const char* name)
{
    HMODULE library = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Only ERROR_INVALID_PARAMETER leads to the fallback; any other failure, such as a missing
    // file, returns null at once.
    if (library || GetLastError() != ERROR_INVALID_PARAMETER)
        return library;
    // A platform that does not know the flag: the same file by its full path.
    char path[MAX_PATH];
    const UINT length = GetSystemDirectoryA(path, sizeof path);
    // The 1 is for the backslash, and >= keeps a byte for the NUL. A length larger than the
    // buffer, reported when the path did not fit, is rejected too.
    if (length == 0 || length + 1 + std::strlen(name) >= sizeof path)
        return nullptr;
    std::strcat(path, "\\");
    std::strcat(path, name);
    return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

int32_t ScrGetVersion(char* buffer, int32_t capacity)
{
    EnsureHostInitialised();
    const int32_t length = static_cast<int32_t>(std::strlen(kVersion));
    if (!buffer)
        return length;
    if (capacity <= 0)
        return 0;  // no room even for the terminating NUL
    // One byte is kept for the NUL: a capacity of 3 yields "1." and returns 2.
    const int32_t copied = length < capacity - 1 ? length : capacity - 1;
    std::memcpy(buffer, kVersion, copied);
    buffer[copied] = '\0';
    return copied;
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        char version[kAboutVersionCapacity];
        HWND group = GetDlgItem(dialog, IDC_ABOUT_GROUP);
        if (ScrGetVersion(version, sizeof version) > 0 && group) {
            // Sized for the longest group text, the two characters of " v" and the version, so the
            // appends below cannot overrun it.
            char caption[HostString::kCapacity + 2 + kAboutVersionCapacity];
            GetWindowTextA(group, caption, HostString::kCapacity);
            std::strcat(caption, " v");
            std::strcat(caption, version);
            SetWindowTextA(group, caption);
        }
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wparam));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// The configuration dialog's frame: DoConfigDialog, the hidden dialog that
// runs the "Screen Saver Properties" sheet and routes settings changes, the
// sheet's "&About" system-menu item, and the application's optional page.
#include "host/config_dialog.h"

#include <initializer_list>
#include <new>

#include "host/entry.h"
#include "host/monitor_control.h"
#include "host/prefs.h"
#include "host/support.h"
#include "resources/config_resource.h"

namespace {

constexpr int kPageCount = 2;       // the General page and an application's own
constexpr UINT kAboutCommand = IDS_ABOUT_ITEM;  // the system-menu item's command id
constexpr UINT_PTR kAboutSeparatorId = 1;

// ---- The sheet's system menu ----

LRESULT CALLBACK SheetSubclassProc(HWND sheet, UINT message, WPARAM wparam, LPARAM lparam)
{
    HWND hidden = GetParent(sheet);
    const WNDPROC previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hidden, DWLP_USER));
    if (message == WM_SYSCOMMAND && wparam == kAboutCommand)
        DoAboutBox(sheet);
    else if (message == WM_DESTROY && previous)
        SetWindowLongPtrA(sheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    return previous ? CallWindowProcA(previous, sheet, message, wparam, lparam)
                    : DefWindowProcA(sheet, message, wparam, lparam);
}

// Once the sheet is up: the "&About" item in its system menu, answered by a
// subclass that keeps the sheet's own procedure in the hidden dialog.
int CALLBACK SheetCallback(HWND sheet, UINT message, LPARAM)
{
    if (message != PSCB_INITIALIZED || host_prefs.hide_about)
        return 0;
    const HostString about = LoadHostString(IDS_ABOUT_ITEM);
    HMENU system_menu = GetSystemMenu(sheet, FALSE);
    if (about.loaded && system_menu) {
        AppendMenuA(system_menu, MF_SEPARATOR, kAboutSeparatorId, "temp");
        AppendMenuA(system_menu, MF_STRING, kAboutCommand, about.text);
    }
    const LONG_PTR previous =
        SetWindowLongPtrA(sheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SheetSubclassProc));
    SetWindowLongPtrA(GetParent(sheet), DWLP_USER, previous);
    return 0;
}

// ---- The application's page ----

// A page template made for stand-alone use has OK and Cancel buttons of
// its own; inside the sheet they are hidden and disabled.
INT_PTR CALLBACK UserPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_INITDIALOG) {
        for (int id : {IDOK, IDCANCEL}) {
            if (HWND button = GetDlgItem(page, id)) {
                ShowWindow(button, SW_HIDE);
                EnableWindow(button, FALSE);
            }
        }
    }
    return host_callbacks.page_proc(page, message, wparam, lparam);
}

// ---- The hidden dialog ----

// An icon of the host's resources: the application's own (100) before the
// host's (199). Application and host share the executable here.
HICON LoadSheetIcon(int size)
{
    for (UINT id : {IDI_APPLICATION_SAVER, IDI_QUILLON}) {
        HANDLE icon = LoadImageA(host_instance, MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0);
        if (icon)
            return static_cast<HICON>(icon);
    }
    return nullptr;
}

struct SheetIcons {
    HICON large;
    HICON small;
};

// Builds the pages and the header, runs the sheet and tidies up; ends the
// hidden dialog with the sheet's result.
void RunSheet(HWND hidden, ConfigParams* params)
{
    const HostString caption = LoadHostString(IDS_SHEET_CAPTION);
    const SheetIcons icons = {LoadSheetIcon(GetSystemMetrics(SM_CXICON)),
                              LoadSheetIcon(GetSystemMetrics(SM_CXSMICON))};
    SendMessageA(hidden, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icons.large));
    SendMessageA(hidden, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icons.small));

    GeneralDialog* general = new (std::nothrow) GeneralDialog;  // reads the registry
    PROPSHEETPAGEA* pages = new (std::nothrow) PROPSHEETPAGEA[kPageCount]();
    INT_PTR result = -1;
    if (general && pages) {
        pages[0].dwSize = sizeof(PROPSHEETPAGEA);
        pages[0].dwFlags = PSP_DEFAULT;
        pages[0].hInstance = host_instance;
        pages[0].pszTemplate = MAKEINTRESOURCEA(IDD_GENERAL);
        pages[0].pfnDlgProc = GeneralDlgProc;
        pages[0].lParam = reinterpret_cast<LPARAM>(general);

        PROPSHEETHEADERA header = {};
        header.dwSize = sizeof header;
        header.dwFlags = PSH_USEHICON | PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_USECALLBACK;
        header.hwndParent = hidden;
        header.hInstance = host_instance;
        header.hIcon = icons.small ? icons.small : icons.large;
        header.pszCaption = caption.text;
        header.nPages = 1;
        header.nStartPage = 0;
        header.ppsp = pages;
        header.pfnCallback = SheetCallback;

        HostDebugLine("Quillon: DoConfigDialog: about to ExecuteUserDialog");
        result = ExecuteUserDialog(hidden, &header);
        HostDebugLine("Quillon: DoConfigDialog: completed ExecuteUserDialog... cleaning up");
    }
    delete general;
    delete[] pages;
    if (icons.large)
        DestroyIcon(icons.large);
    if (icons.small)
        DestroyIcon(icons.small);

    HWND parent = GetParent(hidden);
    if (parent && IsWindow(parent))
        SetForegroundWindow(parent);
    params->result = static_cast<int32_t>(result);
    EndDialog(hidden, result);
}

struct PreviewNotice {
    WPARAM flags;
    GeneralSettings* settings;
};

// Passes the change to the preview saver window inside a monitor control.
BOOL CALLBACK NotifyPreviewIn(HWND window, LPARAM lparam)
{
    char name[kClassNameCapacity] = {};
    if (!GetClassNameA(window, name, sizeof name) || lstrcmpA(name, kMonitorClassName) != 0)
        return TRUE;
    HWND monitor_window = GetWindow(window, GW_CHILD);
    HWND preview = monitor_window ? GetWindow(monitor_window, GW_CHILD) : nullptr;
    if (preview) {
        const PreviewNotice* notice = reinterpret_cast<const PreviewNotice*>(lparam);
        SendMessageA(preview, SCRM_SETTINGSCHANGED, notice->flags, reinterpret_cast<LPARAM>(notice->settings));
    }
    return TRUE;
}

// A change from the General page: to the saver that opened the dialog and
// to the previews inside the sheet, as the flags ask (neither: both).
void RouteSettingsChanged(HWND hidden, const SettingsChangedBlock* block)
{
    const ConfigParams* params = reinterpret_cast<const ConfigParams*>(GetWindowLongPtrA(hidden, GWLP_USERDATA));
    const WPARAM flags = block->flags;
    const bool unaddressed = !(flags & (SCRSETTINGS_TO_PREVIEWS | SCRSETTINGS_TO_SAVER));
    const bool to_saver = unaddressed || (flags & SCRSETTINGS_TO_SAVER);
    const bool to_previews = unaddressed || (flags & SCRSETTINGS_TO_PREVIEWS);
    HWND saver = GetParent(hidden);
    if (params && params->active && to_saver && saver)
        SendMessageA(saver, SCRM_SETTINGSCHANGED, flags, reinterpret_cast<LPARAM>(block->settings));
    if (to_previews && !host_prefs.no_preview_notify && block->source) {
        PreviewNotice notice = {flags, block->settings};
        EnumChildWindows(block->source, NotifyPreviewIn, reinterpret_cast<LPARAM>(&notice));
    }
}

} // namespace

INT_PTR CALLBACK ConfigHiddenDlgProc(HWND dialog, UINT message, WPARAM, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, GWLP_USERDATA, lparam);
        SetWindowLongPtrA(dialog, DWLP_USER, 0);
        RunSheet(dialog, reinterpret_cast<ConfigParams*>(lparam));
        return TRUE;
    case SCRM_SETTINGSCHANGED:
        RouteSettingsChanged(dialog, reinterpret_cast<const SettingsChangedBlock*>(lparam));
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR ExecuteUserDialog(HWND, PROPSHEETHEADERA* header)
{
    if (host_callbacks.page_proc) {
        PROPSHEETPAGEA* pages = const_cast<PROPSHEETPAGEA*>(header->ppsp);
        pages[1].dwSize = sizeof(PROPSHEETPAGEA);
        pages[1].dwFlags = PSP_DEFAULT;
        pages[1].hInstance = host_instance;
        pages[1].pszTemplate = MAKEINTRESOURCEA(IDD_USER_PAGE);
        pages[1].pfnDlgProc = UserPageProc;
        header->nPages = kPageCount;
        header->nStartPage = 1;
    }
    return PropertySheetA(header);
}

int DoConfigDialog(HWND parent, int active)
{
    HostDebugLine("Quillon: DoConfigDialog: starting...");
    // Always said: without the host's resources nothing below can work.
    if (!LoadIconA(host_instance, MAKEINTRESOURCEA(IDI_QUILLON)))
        MessageBoxA(parent, "You _MUST_ include the Quillon resources (quillon.res)", "Quillon", MB_OK);
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    ConfigParams params = {active, 0};
    DialogBoxParamA(host_instance, MAKEINTRESOURCEA(IDD_CONFIG_HIDDEN), parent, ConfigHiddenDlgProc,
                    reinterpret_cast<LPARAM>(&params));
    HostDebugLine("Quillon: ~DoConfigDialog.");
    return params.result;
}

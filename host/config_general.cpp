// The General page: hot corners through the monitor control, mouse
// sensitivity, password delay, mute and active configuration. Every change
// goes to the registry at once and is told to the System Agent and to the
// saver; Cancel puts back what was there when the sheet opened.
#include <cstdint>
#include <initializer_list>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/config_dialog.h"
#include "host/monitor_control.h"
#include "host/portable/settings_rules.h"
#include "host/prefs.h"
#include "host/support.h"
#include "resources/config_resource.h"

HelpViewer config_help_viewer = WinHelpA;

namespace {

constexpr int kDelayRangeLow = settings_rules::kDelayShownLow;
constexpr int kDelayRangeHigh = settings_rules::kDelayShownHigh;
constexpr int kMouseEntryCount = 4;
constexpr int kDelayTextCapacity = 100;  // up to 99 characters and the NUL
constexpr char kPolicyFallback[] = "Special password treatment.";
constexpr wchar_t kIniSection[] = L"Windows";  // what the settings-changed broadcast names
constexpr UINT kBroadcastPatience = 100;          // ms each window has to answer it

// Which help context each control has; ended by a 0,0 pair.
const DWORD kHelpContexts[] = {
    IDC_DISMISS_GROUP, HELP_CONTEXT_MOUSE,
    IDC_MOUSE_LABEL, HELP_CONTEXT_MOUSE,
    IDC_MOUSE_LIST, HELP_CONTEXT_MOUSE,
    IDC_WAIT_LABEL, HELP_CONTEXT_PASSWORD_DELAY,
    IDC_DELAY_EDIT, HELP_CONTEXT_PASSWORD_DELAY,
    IDC_DELAY_SPIN, HELP_CONTEXT_PASSWORD_DELAY,
    IDC_DELAY_UNIT, HELP_CONTEXT_PASSWORD_DELAY,
    IDC_DELAY_TRAILER, HELP_CONTEXT_PASSWORD_DELAY,
    IDC_AGENT_TEXT, HELP_CONTEXT_CORNERS,
    IDC_NO_AGENT_TEXT, HELP_CONTEXT_CORNERS,
    IDC_CORNERS, HELP_CONTEXT_CORNERS,
    IDC_MUTE, HELP_CONTEXT_MUTE,
    IDC_ACTIVE_CONFIG, HELP_CONTEXT_ACTIVE_CONFIG,
    0, 0,
};

typedef int(WINAPI* AgentEntry)();

// Calls an entry point without arguments in a library of the system
// directory; false when the library or the entry is not there.
bool CallLibraryEntry(const char* library_name, const char* entry_name, int* result)
{
    HMODULE library = LoadSystemLibrary(library_name);
    if (!library)
        return false;
    const AgentEntry entry = reinterpret_cast<AgentEntry>(GetProcAddress(library, entry_name));
    if (entry) {
        const int answer = entry();
        if (result)
            *result = answer;
    }
    FreeLibrary(library);
    return entry != nullptr;
}

// An integer as the platform's "%i" reads it (decimal, 0x hex or 0 octal,
// after blanks and a sign), clamped to 32 bits; false when the text does
// not begin with one.
bool ParseInteger(const char* text, long long* value)
{
    char* end;
    const long long parsed = std::strtoll(text, &end, 0);
    if (end == text)
        return false;
    *value = parsed < INT32_MIN ? INT32_MIN : parsed > INT32_MAX ? INT32_MAX : parsed;
    return true;
}

// Writes the delay into its box in the unit shown, without the box's change
// counting as the user's.
void ShowDelay(HWND page, GeneralDialog& general)
{
    const int32_t was_updating = general.updating;
    general.updating = 1;
    SetDlgItemInt(page, IDC_DELAY_EDIT,
                  settings_rules::ShownPasswordDelay(general.password_delay, general.password_delay_index), TRUE);
    general.updating = was_updating;
}

// A mouse-sensitivity entry: its text is shown up to the last comma, the
// number after it is the threshold.
HostString LoadMouseEntry(int index) { return LoadHostString(IDS_MOUSE_HIGH + index); }

void ShowControl(HWND page, int id, bool shown)
{
    ShowWindow(GetDlgItem(page, id), shown ? SW_SHOW : SW_HIDE);
}

void ShowAndEnable(HWND page, int id, bool on)
{
    ShowControl(page, id, on);
    EnableWindow(GetDlgItem(page, id), on);
}

bool IsChecked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

// The settings as they travel: the General object's current values.
GeneralSettings CurrentSettings(const GeneralDialog& general)
{
    GeneralSettings settings = {};
    settings.size = sizeof settings;
    std::memcpy(settings.corners, general.corners, sizeof settings.corners);
    settings.mute_sound = general.mute_sound;
    settings.mouse_threshold = general.mouse_threshold;
    settings.password_delay = general.password_delay;
    settings.active_config = general.active_config;
    return settings;
}

// The help file for a control: the host's own for the active-configuration
// check box; for the others the host's if it can be found, else the
// platform's. False when neither name loads.
bool ChooseHelpFile(bool host_control, HostString* file)
{
    *file = LoadHostString(IDS_HOST_HELP_FILE);
    if (host_control)
        return file->loaded;
    char found[MAX_PATH];
    if (file->loaded && SearchPathA(nullptr, file->text, nullptr, sizeof found, found, nullptr) > 0)
        return true;
    *file = LoadHostString(IDS_PLUS_HELP_FILE);
    return file->loaded;
}

BOOL ShowControlHelp(HWND control, bool host_control, UINT command, const DWORD* contexts)
{
    HostString file;
    if (!ChooseHelpFile(host_control, &file))
        return FALSE;
    return config_help_viewer(control, file.text, command, reinterpret_cast<ULONG_PTR>(contexts));
}

// The sheet is ending (it has no Apply button, so OK and Cancel both end
// it): from here on its controls no longer speak for the settings. The
// control that still has the focus when Escape or Alt+F4 ends the sheet
// reports losing it as the sheet is destroyed, after the restore; read
// then, it would write the abandoned value back over the restored one.
void StopReadingControls(GeneralDialog* general) { general->updating = 1; }

// ---- Layout ----
//
// The page is laid out in dialog units, which follow the dialog font, but
// the monitor picture is a bitmap of a fixed size in pixels. So the picture
// is placed by pixels: centred in the room between the corner text's lines
// and the options group. The page may be larger than its template (the
// sheet takes the size of its largest page, measured in the sheet's own
// font): the template's content is then centred across the page and the
// options and check boxes keep their distance to its bottom edge, so the
// picture gets the room that was gained.

struct PagePlace {
    HWND control;
    RECT rect;  // in the page's client pixels, as the template put it
};
struct GeneralLayout {
    HWND page = nullptr;
    SIZE size = {};  // the page's client size as the template gives it
    std::vector<PagePlace> places;
};
GeneralLayout general_layout;

RECT RectInPage(HWND page, HWND control)
{
    RECT rect;
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

BOOL CALLBACK NotePlace(HWND control, LPARAM)
{
    if (GetParent(control) == general_layout.page)
        general_layout.places.push_back(PagePlace{control, RectInPage(general_layout.page, control)});
    return TRUE;
}

// Notes where the template put every control, before the sheet sizes the page.
void NoteTemplateLayout(HWND page)
{
    general_layout = GeneralLayout{};
    general_layout.page = page;
    RECT client;
    GetClientRect(page, &client);
    general_layout.size = SIZE{client.right, client.bottom};
    EnumChildWindows(page, NotePlace, 0);
}

// The height the lines of a static text take at its width, in the page's font.
int TextHeight(HWND page, HWND text)
{
    char buffer[512] = {};
    GetWindowTextA(text, buffer, sizeof buffer);
    RECT box;
    GetClientRect(text, &box);
    HDC dc = GetDC(page);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(page, WM_GETFONT, 0, 0)));
    RECT needed = {0, 0, box.right, 0};
    DrawTextA(dc, buffer, -1, &needed, DT_CALCRECT | DT_WORDBREAK);
    SelectObject(dc, previous);
    ReleaseDC(page, dc);
    return needed.bottom;
}

void ArrangeGeneralPage(HWND page)
{
    if (page != general_layout.page)
        return;
    RECT client;
    GetClientRect(page, &client);
    const int dx = (client.right - general_layout.size.cx) / 2;
    const int dy = client.bottom - general_layout.size.cy;
    const HWND group = GetDlgItem(page, IDC_DISMISS_GROUP);
    const HWND monitor = GetDlgItem(page, IDC_CORNERS);
    LONG block_top = 0;  // where the options start in the template
    for (const PagePlace& place : general_layout.places)
        if (place.control == group)
            block_top = place.rect.top;

    LONG text_bottom = 0;  // of the corner texts' lines
    RECT group_rect = {};
    for (const PagePlace& place : general_layout.places) {
        RECT r = place.rect;
        OffsetRect(&r, dx, r.top >= block_top ? (dy > 0 ? dy : 0) : 0);
        const int id = GetDlgCtrlID(place.control);
        if (id == IDC_AGENT_TEXT || id == IDC_NO_AGENT_TEXT) {
            r.bottom = r.top + TextHeight(page, place.control);
            text_bottom = r.bottom > text_bottom ? r.bottom : text_bottom;
        }
        if (place.control == group)
            group_rect = r;
        if (place.control != monitor)
            SetWindowPos(place.control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (const PagePlace& place : general_layout.places) {
        if (place.control != monitor)
            continue;
        const LONG height = place.rect.bottom - place.rect.top;
        const LONG top = text_bottom + (group_rect.top - text_bottom - height) / 2;
        SetWindowPos(monitor, nullptr, place.rect.left + dx, top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
    }
}

GeneralDialog* PageObject(HWND page) { return reinterpret_cast<GeneralDialog*>(GetWindowLongPtrA(page, DWLP_USER)); }

INT_PTR OnPageNotify(HWND page, GeneralDialog* general, const NMHDR* header)
{
    switch (header->code) {
    case PSN_RESET:
        HostDebugLine("Quillon: GeneralDlgProc: PSN_RESET - reverting back");
        StopReadingControls(general);
        if (general->Revert() == 1) {
            general->WriteRegistry();
            general->NotifyChange(page, 0);
        }
        break;
    case PSN_APPLY:
        HostDebugLine("Quillon: GeneralDlgProc: PSN_APPLY - remembering current values");
        StopReadingControls(general);
        general->Remember();
        general->NotifyChange(page, 1);  // the registry holds the values already
        break;
    case PSN_KILLACTIVE:
        HostDebugLine("Quillon: GeneralDlgProc: PSN_KILLACTIVE - Validating. Everything is OK");
        break;
    case PSN_SETACTIVE:
        HostDebugLine("Quillon: GeneralDlgProc: PSN_SETACTIVE - nothing much");
        break;
    default:
        return FALSE;
    }
    SetWindowLongPtrA(page, DWLP_MSGRESULT, FALSE);  // leaving, applying and showing are all allowed
    return TRUE;
}

} // namespace

int DetectSystemAgent()
{
    int result = 0;
    const HostString library = LoadHostString(IDS_AGENT_LIBRARY);
    const HostString entry = LoadHostString(IDS_AGENT_DETECT_ENTRY);
    if (library.loaded && entry.loaded)
        CallLibraryEntry(library.text, entry.text, &result);
    CallLibraryEntry(kHotCornerLibrary, kHotCornerDetectEntry, &result);
    agent_detection_result = result;
    return result;
}

void GeneralDialog::SetupControls(HWND page)
{
    updating = 1;

    HWND monitor = GetDlgItem(page, IDC_CORNERS);
    SetWindowLongA(monitor, GWL_STYLE, EncodeCorners(GetWindowLongA(monitor, GWL_STYLE), corners));

    const int agent = DetectSystemAgent();
    ShowControl(page, IDC_AGENT_TEXT, agent != 0);
    ShowControl(page, IDC_NO_AGENT_TEXT, agent == 0);

    if (host_prefs.always_require_password || host_prefs.never_require_password) {
        const HostString policy =
            LoadHostString(host_prefs.always_require_password ? IDS_ALWAYS_PASSWORD : IDS_NEVER_PASSWORD);
        SetDlgItemTextA(page, IDC_PASSWORD_POLICY, policy.loaded ? policy.text : kPolicyFallback);
        for (int id : {IDC_WAIT_LABEL, IDC_DELAY_EDIT, IDC_DELAY_SPIN, IDC_DELAY_UNIT, IDC_DELAY_TRAILER})
            ShowControl(page, id, false);
        for (int id : {IDC_DELAY_EDIT, IDC_DELAY_SPIN, IDC_DELAY_UNIT})
            EnableWindow(GetDlgItem(page, id), FALSE);
        ShowControl(page, IDC_PASSWORD_POLICY, true);
    } else {
        ShowControl(page, IDC_PASSWORD_POLICY, false);
        SendDlgItemMessageA(page, IDC_DELAY_UNIT, CB_RESETCONTENT, 0, 0);
        for (UINT id : {IDS_UNIT_SECONDS, IDS_UNIT_MINUTES}) {
            const HostString unit = LoadHostString(id);
            if (unit.loaded)
                SendDlgItemMessageA(page, IDC_DELAY_UNIT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(unit.text));
        }
        SendDlgItemMessageA(page, IDC_DELAY_UNIT, CB_SETCURSEL, password_delay_index, 0);
        ShowDelay(page, *this);
        SendDlgItemMessageA(page, IDC_DELAY_SPIN, UDM_SETRANGE, 0, MAKELPARAM(kDelayRangeHigh, kDelayRangeLow));
    }

    SendDlgItemMessageA(page, IDC_MOUSE_LIST, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < kMouseEntryCount; ++i) {
        HostString entry = LoadMouseEntry(i);
        if (!entry.loaded)
            continue;
        if (char* comma = std::strrchr(entry.text, ','))
            *comma = '\0';
        SendDlgItemMessageA(page, IDC_MOUSE_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.text));
    }
    SendDlgItemMessageA(page, IDC_MOUSE_LIST, CB_SETCURSEL, mouse_threshold_index, 0);

    CheckDlgButton(page, IDC_MUTE, mute_sound ? BST_CHECKED : BST_UNCHECKED);
    ShowAndEnable(page, IDC_MUTE, host_prefs.has_sound != 0);
    CheckDlgButton(page, IDC_ACTIVE_CONFIG, active_config ? BST_CHECKED : BST_UNCHECKED);
    ShowAndEnable(page, IDC_ACTIVE_CONFIG, host_prefs.allow_active_config != 0);

    // A stored value the page could not have produced was shown as it was
    // brought into range: the registry gets that value too.
    if (stored_out_of_range) {
        WriteRegistry();
        stored_out_of_range = 0;
    }

    updating = 0;
}

void GeneralDialog::ControlChanged(HWND page)
{
    if (updating)
        return;
    const GeneralValues before = *this;

    DecodeCorners(GetWindowLongA(GetDlgItem(page, IDC_CORNERS), GWL_STYLE), corners);

    const LRESULT unit = SendDlgItemMessageA(page, IDC_DELAY_UNIT, CB_GETCURSEL, 0, 0);
    if (unit != CB_ERR)
        password_delay_index = static_cast<int32_t>(unit);

    // The number is read in the unit just read, so switching the unit with
    // 5 in the box makes 5 of the new unit. A number beyond the box's range
    // is stored, and shown, as the range's end: a delay the box cannot show
    // would keep the password from being asked. Text that is no number
    // changes nothing (the box is put right when the user leaves it).
    char text[kDelayTextCapacity] = {};
    GetDlgItemTextA(page, IDC_DELAY_EDIT, text, sizeof text);
    long long delay;
    if (ParseInteger(text, &delay)) {
        password_delay = settings_rules::TypedPasswordDelay(delay, password_delay_index);
        if (delay < kDelayRangeLow || delay > kDelayRangeHigh) {
            ShowDelay(page, *this);
            SendDlgItemMessageA(page, IDC_DELAY_EDIT, EM_SETSEL, kDelayTextCapacity, kDelayTextCapacity);
        }
    }

    const LRESULT mouse = SendDlgItemMessageA(page, IDC_MOUSE_LIST, CB_GETCURSEL, 0, 0);
    if (mouse != CB_ERR) {
        mouse_threshold_index = static_cast<int32_t>(mouse);
        const int entry_index = mouse_threshold_index < 0                  ? 0
                                : mouse_threshold_index >= kMouseEntryCount ? kMouseEntryCount - 1
                                                                            : mouse_threshold_index;
        const HostString entry = LoadMouseEntry(entry_index);
        int32_t threshold;
        if (entry.loaded && settings_rules::EntryThreshold(entry.text, &threshold))
            mouse_threshold = threshold;
    }

    if (host_prefs.has_sound)
        mute_sound = IsChecked(page, IDC_MUTE) ? 1 : 0;
    if (host_prefs.allow_active_config)
        active_config = IsChecked(page, IDC_ACTIVE_CONFIG) ? 1 : 0;

    if (!SameGeneralValues(before, *this)) {
        HostDebugLine("Quillon: GeneralDialog: a control has been changed. Doing registry stuff.");
        WriteRegistry();
        NotifyChange(page, 0);
    }
}

LRESULT GeneralDialog::NotifyChange(HWND page, int accepted)
{
    if (!accepted) {
        HostDebugLine("Quillon: GeneralDialog: Sage being notified of corners");
        const HostString library = LoadHostString(IDS_AGENT_LIBRARY);
        const HostString entry = LoadHostString(IDS_AGENT_CHANGED_ENTRY);
        if (library.loaded && entry.loaded)
            CallLibraryEntry(library.text, entry.text, nullptr);
    } else {
        HostDebugLine("Quillon: GeneralDialog: system being notified of changes");
        // The section name is a pointer, which the platform carries only in
        // a sent message: each window gets a short while to answer, and a
        // hung one is passed over, so no other program holds the sheet up.
        // Sent in the wide form, which every window receives intact in its
        // own form; Wine garbles the narrow form's text on a broadcast.
        DWORD_PTR answer;
        SendMessageTimeoutW(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(kIniSection),
                            SMTO_ABORTIFHUNG, kBroadcastPatience, &answer);
    }
    GeneralSettings settings = CurrentSettings(*this);
    HWND sheet = GetParent(page);
    SettingsChangedBlock block = {sheet, accepted ? kAcceptedSettingsFlags : kLiveSettingsFlags, &settings};
    return SendMessageA(GetParent(sheet), SCRM_SETTINGSCHANGED, 0, reinterpret_cast<LPARAM>(&block));
}

INT_PTR CALLBACK GeneralDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG: {
        HostDebugLine("Quillon: GeneralDlgProc: WM_INITDIALOG. Setting up controls");
        const PROPSHEETPAGEA* descriptor = reinterpret_cast<const PROPSHEETPAGEA*>(lparam);
        GeneralDialog* general = descriptor ? reinterpret_cast<GeneralDialog*>(descriptor->lParam) : nullptr;
        if (!general)
            return TRUE;
        SetWindowLongPtrA(page, DWLP_USER, reinterpret_cast<LONG_PTR>(general));
        general->SetupControls(page);
        NoteTemplateLayout(page);
        ArrangeGeneralPage(page);
        return TRUE;
    }
    case WM_SIZE:
        ArrangeGeneralPage(page);  // the sheet gives the page its size after creating it
        return FALSE;
    case WM_DESTROY:
        HostDebugLine("Quillon: GeneralDlgProc: WM_DESTROY - tidying up");
        if (general_layout.page == page)
            general_layout = GeneralLayout{};
        return TRUE;  // the hidden dialog owns and deletes the object
    case WM_COMMAND: {
        GeneralDialog* general = PageObject(page);
        if (!lparam || !general)
            return FALSE;
        general->ControlChanged(page);
        // Leaving the delay box shows what it holds, in place of text that was no number.
        if (LOWORD(wparam) == IDC_DELAY_EDIT && HIWORD(wparam) == EN_KILLFOCUS && !general->updating)
            ShowDelay(page, *general);
        return TRUE;
    }
    case WM_NOTIFY: {
        GeneralDialog* general = PageObject(page);
        if (!general)
            return TRUE;
        return OnPageNotify(page, general, reinterpret_cast<const NMHDR*>(lparam));
    }
    case WM_HELP: {
        HostDebugLine("Quillon: GeneralDlgProc: WM_HELP");
        const HELPINFO* help = reinterpret_cast<const HELPINFO*>(lparam);
        HWND control = static_cast<HWND>(help->hItemHandle);
        ShowControlHelp(control, help->iCtrlId == IDC_ACTIVE_CONFIG, HELP_WM_HELP, kHelpContexts);
        return TRUE;
    }
    case WM_CONTEXTMENU: {
        HostDebugLine("Quillon: GeneralDlgProc: WM_CONTEXTMENU");
        HWND control = reinterpret_cast<HWND>(wparam);
        ShowControlHelp(control, GetDlgCtrlID(control) == IDC_ACTIVE_CONFIG, HELP_CONTEXTMENU, kHelpContexts);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL ScrHelp(HWND control, UINT command, DWORD context)
{
    EnsureHostInitialised();
    HostDebugLine("Quillon: calling ScrHelp");
    const DWORD contexts[] = {static_cast<DWORD>(GetDlgCtrlID(control)), context, 0, 0};
    return ShowControlHelp(control, context == HELP_CONTEXT_ACTIVE_CONFIG, command, contexts);
}

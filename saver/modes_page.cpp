#include "saver/modes_page.h"

#include <commctrl.h>

#include <iterator>
#include <vector>

#include "host/quillon.h"
#include "saver/modes_page_resource.h"
#include "saver/stored_choice.h"
#include "driver/velm.h"

namespace {

constexpr int kCycleCount = static_cast<int>(std::size(kCycleChoices));
static_assert(IDC_CYCLE_30 - IDC_CYCLE_NEVER + 1 == kCycleCount, "one choice per cycle");
static_assert(IDC_MONITORS_SAME - IDC_MONITORS_BLACK == kMonitorsSameMode, "one choice per monitors value");

// Where the template put a control, in the page's client pixels.
struct Place {
    HWND control;
    RECT rect;
};

// The one page of the one sheet a process shows.
struct ModesPage {
    HWND page = nullptr;
    HWND preview = nullptr;   // the preview saver window while one runs
    ModeSet checked = kAllModes;
    ModePace pace = kPaceAsDesigned;
    OtherMonitors monitors = kMonitorsBlack;
    int32_t cycle_minutes = 0;
    int highlighted = -1;     // the row the description and the preview show
    bool active = false;      // the page is the sheet's current one
    bool filling = false;     // the list is being filled: its notifications are ours
    SIZE template_size = {};  // the page's client size as the template gives it
    std::vector<Place> places;  // where the template put each control
};
ModesPage state;

HWND List() { return GetDlgItem(state.page, IDC_MODES_LIST); }

// The list's check boxes are its state images: 1 unchecked, 2 checked.
bool IsCheckedState(UINT state_bits) { return (state_bits & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2); }

void StopPreview()
{
    if (state.preview && IsWindow(state.preview))
        DestroyWindow(state.preview);
    state.preview = nullptr;
    require_mode_row(-1);
}

// The highlighted mode in the monitor, started as a saver whose pick fell on
// it, at the pace the page shows.
void StartPreview()
{
    StopPreview();
    if (!state.active || state.highlighted < 0)
        return;
    require_mode_row(state.highlighted);
    set_mode_pace(state.pace);
    state.preview = CreatePreview(GetDlgItem(state.page, IDC_MODES_PREVIEW));
}

void ShowHighlighted(int row)
{
    state.highlighted = row;
    SetDlgItemTextA(state.page, IDC_MODES_DESCRIPTION, row >= 0 ? mode_catalogue[row].description : "");
    StartPreview();
}

void SetChecks(ModeSet set)
{
    HWND list = List();
    for (int row = 0; row < kModeCount; ++row)
        ListView_SetCheckState(list, row, (set >> row) & 1u ? TRUE : FALSE);
}

void FillList(const StoredChoice& stored)
{
    HWND list = List();
    state.filling = true;
    ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    LVCOLUMNA column = {};
    column.mask = LVCF_WIDTH;
    column.cx = 10;
    ListView_InsertColumn(list, 0, &column);
    for (int row = 0; row < kModeCount; ++row) {
        LVITEMA item = {};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = const_cast<char*>(mode_catalogue[row].name);
        ListView_InsertItem(list, &item);
    }
    ListView_SetColumnWidth(list, 0, LVSCW_AUTOSIZE_USEHEADER);
    state.checked = stored.allowed;
    SetChecks(stored.allowed);
    state.filling = false;

    // The first allowed mode is highlighted, so the preview shows one the saver may pick.
    int first = 0;
    while (first < kModeCount && !((stored.allowed >> first) & 1u))
        ++first;
    if (first == kModeCount)
        first = 0;
    ListView_SetItemState(list, first, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, first, FALSE);
    ShowHighlighted(first);
}

// The list shows whole rows: it is cut to the last row that fits.
void ShowWholeRows()
{
    HWND list = List();
    RECT row;
    if (!ListView_GetItemRect(list, 0, &row, LVIR_BOUNDS) || row.bottom <= row.top)
        return;
    RECT client, window;
    GetClientRect(list, &client);
    GetWindowRect(list, &window);
    const int cut = client.bottom % (row.bottom - row.top);
    if (cut)
        SetWindowPos(list, nullptr, 0, 0, window.right - window.left, window.bottom - window.top - cut,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Layout ----
// The sheet sizes its pages in its own font, which may not be the pages'
// (Wine's own fonts give the sheet Tahoma and the page MS Sans Serif): the
// page's content then stays as the template lays it out, centred in the page.

BOOL CALLBACK NotePlace(HWND control, LPARAM)
{
    if (GetParent(control) == state.page) {
        RECT rect;
        GetWindowRect(control, &rect);
        MapWindowPoints(nullptr, state.page, reinterpret_cast<POINT*>(&rect), 2);
        state.places.push_back(Place{control, rect});
    }
    return TRUE;
}

void NoteTemplateLayout()
{
    RECT client;
    GetClientRect(state.page, &client);
    state.template_size = SIZE{client.right, client.bottom};
    state.places.clear();
    EnumChildWindows(state.page, NotePlace, 0);
}

void CentreContent()
{
    RECT client;
    GetClientRect(state.page, &client);
    const int dx = (client.right - state.template_size.cx) / 2;
    const int dy = (client.bottom - state.template_size.cy) / 2;
    for (const Place& place : state.places)
        SetWindowPos(place.control, nullptr, place.rect.left + (dx > 0 ? dx : 0), place.rect.top + (dy > 0 ? dy : 0),
                     0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void OnListChanged(const NMLISTVIEW* change)
{
    if (state.filling || change->iItem < 0 || !(change->uChanged & LVIF_STATE))
        return;
    const UINT changed = change->uNewState ^ change->uOldState;
    if (changed & LVIS_STATEIMAGEMASK) {
        const ModeSet bit = 1u << change->iItem;
        state.checked = IsCheckedState(change->uNewState) ? state.checked | bit : state.checked & ~bit;
    }
    if ((changed & LVIS_SELECTED) && (change->uNewState & LVIS_SELECTED) && change->iItem != state.highlighted)
        ShowHighlighted(change->iItem);
}

// No mode checked cannot be kept: the user is told and stays on the page.
bool RefuseEmptyChoice()
{
    if (state.checked)
        return false;
    MessageBoxA(GetParent(state.page), kNoModeText, kNoModeCaption, MB_OK | MB_ICONEXCLAMATION);
    return true;
}

INT_PTR Answer(LONG_PTR result)
{
    SetWindowLongPtrA(state.page, DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR OnNotify(const NMHDR* header)
{
    if (header->idFrom == IDC_MODES_LIST) {
        if (header->code == LVN_ITEMCHANGED)
            OnListChanged(reinterpret_cast<const NMLISTVIEW*>(header));
        return FALSE;
    }
    switch (header->code) {
    case PSN_SETACTIVE:
        state.active = true;
        StartPreview();
        return Answer(0);
    case PSN_KILLACTIVE:
        // Sent before OK applies and before another page is shown.
        if (RefuseEmptyChoice())
            return Answer(TRUE);
        state.active = false;
        StopPreview();
        return Answer(FALSE);
    case PSN_APPLY:
        if (RefuseEmptyChoice())
            return Answer(PSNRET_INVALID);
        // Everything the page writes, it shows: no stored value need be read first.
        SaveStoredChoice({state.checked, state.pace, state.monitors, state.cycle_minutes});
        return Answer(PSNRET_NOERROR);
    case PSN_RESET:
        // Nothing was written since the sheet opened: the stored choice stands.
        StopPreview();
        return Answer(FALSE);
    default:
        return FALSE;
    }
}

void OnCommand(int id, int code)
{
    switch (id) {
    case IDC_MODES_ALL:
    case IDC_MODES_NONE:
        if (code == BN_CLICKED)
            SetChecks(id == IDC_MODES_ALL ? kAllModes : 0);  // the list's notifications keep the set
        break;
    case IDC_PACE_AS_DESIGNED:
    case IDC_PACE_GENTLE:
        if (code == BN_CLICKED) {
            state.pace = id == IDC_PACE_GENTLE ? kPaceGentle : kPaceAsDesigned;
            set_mode_pace(state.pace);  // the running preview takes it from its next tick
        }
        break;
    case IDC_MONITORS_BLACK:
    case IDC_MONITORS_OWN:
    case IDC_MONITORS_SAME:
        if (code == BN_CLICKED)
            state.monitors = static_cast<OtherMonitors>(id - IDC_MONITORS_BLACK);
        break;
    case IDC_CYCLE_NEVER:
    case IDC_CYCLE_1:
    case IDC_CYCLE_2:
    case IDC_CYCLE_5:
    case IDC_CYCLE_10:
    case IDC_CYCLE_30:
        if (code == BN_CLICKED)
            state.cycle_minutes = kCycleChoices[id - IDC_CYCLE_NEVER];
        break;
    default:
        break;
    }
}

} // namespace

INT_PTR CALLBACK ModesPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG: {
        state = ModesPage{};
        state.page = page;
        const StoredChoice stored = LoadStoredChoice();
        state.pace = stored.pace;
        CheckRadioButton(page, IDC_PACE_AS_DESIGNED, IDC_PACE_GENTLE,
                         stored.pace == kPaceGentle ? IDC_PACE_GENTLE : IDC_PACE_AS_DESIGNED);
        state.monitors = stored.monitors;
        CheckRadioButton(page, IDC_MONITORS_BLACK, IDC_MONITORS_SAME, IDC_MONITORS_BLACK + stored.monitors);
        state.cycle_minutes = stored.cycle_minutes;
        for (int i = 0; i < kCycleCount; ++i)
            if (kCycleChoices[i] == stored.cycle_minutes)
                CheckRadioButton(page, IDC_CYCLE_NEVER, IDC_CYCLE_30, IDC_CYCLE_NEVER + i);
        FillList(stored);
        ShowWholeRows();
        NoteTemplateLayout();
        return TRUE;
    }
    case WM_SIZE:
        if (state.page == page)
            CentreContent();  // the sheet gives the page its size after creating it
        return FALSE;
    case WM_NOTIFY:
        return OnNotify(reinterpret_cast<const NMHDR*>(lparam));
    case WM_COMMAND:
        OnCommand(LOWORD(wparam), HIWORD(wparam));
        return FALSE;
    case WM_DESTROY:
        state.active = false;
        StopPreview();
        state.page = nullptr;
        state.places.clear();
        return FALSE;
    default:
        return FALSE;
    }
}

// The inside of the configuration dialog: the hidden dialog that runs the
// property sheet, the General page, System Agent detection and help. What
// the host and tests see beyond DoConfigDialog (host/config.h).
#pragma once

#include "host/config.h"
#include "host/quillon.h"

#include <commctrl.h>

// One DoConfigDialog call, kept as the hidden dialog's user data.
struct ConfigParams {
    int32_t active;  // 1 when a running saver opened the dialog
    int32_t result;  // what the property sheet returned
};

// What the General page sends the hidden dialog with SCRM_SETTINGSCHANGED
// (lParam; wParam 0). It lives on the sender's stack for the send.
struct SettingsChangedBlock {
    HWND source;                // the property sheet
    WPARAM flags;               // SCRSETTINGS_* bits
    GeneralSettings* settings;  // the settings as they are now
};
static_assert(sizeof(SettingsChangedBlock) == 12, "three 32-bit words");

// The flags the General page sends: a General record for both destinations,
// accepted with OK (57345) or changed live (53249).
constexpr WPARAM kAcceptedSettingsFlags =
    SCRSETTINGS_GENERAL | SCRSETTINGS_ACCEPTED | SCRSETTINGS_TO_PREVIEWS | SCRSETTINGS_TO_SAVER;
constexpr WPARAM kLiveSettingsFlags =
    SCRSETTINGS_GENERAL | SCRSETTINGS_LIVE | SCRSETTINGS_TO_PREVIEWS | SCRSETTINGS_TO_SAVER;

// The hot-corner library, asked after the System Agent itself.
constexpr char kHotCornerLibrary[] = "Cornice.dll";
constexpr char kHotCornerDetectEntry[] = "System_Agent_Detect";

// The hidden dialog (3600): runs the sheet from its initialisation and routes
// SCRM_SETTINGSCHANGED from the General page to the saver and to previews.
INT_PTR CALLBACK ConfigHiddenDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// The entry's property-sheet operation: adds the application's page when it
// brings one, then runs the sheet; the sheet's result.
INT_PTR ExecuteUserDialog(HWND hidden, PROPSHEETHEADERA* header);
// The General page's dialog procedure (3601).
INT_PTR CALLBACK GeneralDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// Asks the System Agent, then the hot-corner library, whether an agent that
// handles hot corners runs; keeps and returns the answer (0: none).
int DetectSystemAgent();

// Help for one control with the given help context; the help viewer's
// result, or 0 when no help file name could be had.
BOOL ScrHelp(HWND control, UINT command, DWORD context);

// Help contexts of the General page's controls.
enum : DWORD {
    HELP_CONTEXT_CORNERS = 3100,
    HELP_CONTEXT_MOUSE = 3101,
    HELP_CONTEXT_PASSWORD_DELAY = 3102,
    HELP_CONTEXT_MUTE = 3105,
    HELP_CONTEXT_ACTIVE_CONFIG = 3106,  // explained in the host's own help file
};

// The platform's help viewer; tests put a recorder in its place, since
// Wine's viewer shows nothing for these files.
typedef BOOL(WINAPI* HelpViewer)(HWND window, LPCSTR file, UINT command, ULONG_PTR data);
extern HelpViewer config_help_viewer;

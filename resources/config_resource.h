// Numbers of the configuration dialog's and the monitor control's
// resources. Shared by resources/config.rc and the host's code, so it holds
// only preprocessor definitions.
#pragma once

// The monitor picture (image beside its mask) and the three corner buttons.
#define IDB_MONITOR 3010
#define IDB_CORNER_DEFAULT 3011
#define IDB_CORNER_NOW 3012
#define IDB_CORNER_NEVER 3013
// The same drawn at twice the size, for screens of 144 DPI and more.
#define IDB_MONITOR_2X 3020
#define IDB_CORNER_DEFAULT_2X 3021
#define IDB_CORNER_NOW_2X 3022
#define IDB_CORNER_NEVER_2X 3023

// The corner menus' items (Default, Now, Never follow each other), the
// corner geometry, and the warning about a missing System Agent.
#define IDS_CORNER_DEFAULT 3050
#define IDS_CORNER_NOW 3051
#define IDS_CORNER_NEVER 3052
#define IDS_CORNER_GEOMETRY 3055
#define IDS_AGENT_WARNING_CAPTION 3057
#define IDS_AGENT_WARNING 3058

// The property sheet: its system-menu item, its caption, and the icons it
// tries (the application's own first, then the host's icon 199).
#define IDS_ABOUT_ITEM 3500
#define IDS_SHEET_CAPTION 3501
#define IDI_APPLICATION_SAVER 100

// The System Agent and help files.
#define IDS_AGENT_LIBRARY 3530
#define IDS_AGENT_DETECT_ENTRY 3531
#define IDS_AGENT_CHANGED_ENTRY 3532
#define IDS_PLUS_HELP_FILE 3533
#define IDS_HOST_HELP_FILE 3560

// The General page's lists: mouse sensitivity ("shown text,threshold"), one
// string per entry in order, and the units of the password delay.
#define IDS_MOUSE_HIGH 3534
#define IDS_MOUSE_NORMAL 3535
#define IDS_MOUSE_LOW 3536
#define IDS_MOUSE_KEYBOARD_ONLY 3537
#define IDS_UNIT_SECONDS 3538
#define IDS_UNIT_MINUTES 3539

// The hidden dialog that runs the sheet, the General page, and an
// application's own page when it brings one.
#define IDD_CONFIG_HIDDEN 3600
#define IDD_GENERAL 3601
#define IDD_USER_PAGE 2003

// The General page's controls.
#define IDC_DISMISS_GROUP 3630
#define IDC_MOUSE_LABEL 3631
#define IDC_MOUSE_LIST 3632
#define IDC_WAIT_LABEL 3633
#define IDC_DELAY_EDIT 3634
#define IDC_DELAY_SPIN 3635
#define IDC_DELAY_UNIT 3636
#define IDC_DELAY_TRAILER 3637
#define IDC_AGENT_TEXT 3638
#define IDC_NO_AGENT_TEXT 3639
#define IDC_CORNERS 3640
#define IDC_MUTE 3641
#define IDC_ACTIVE_CONFIG 3643
#define IDC_PASSWORD_POLICY 3644

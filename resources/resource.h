// Numbers of the host's resources: string table entries, dialogs, icon and
// bitmaps. Shared by the resource script and the host's code, so it holds
// only preprocessor definitions.
#pragma once

// The saver's name as the platform's screen-saver list shows it.
#define IDS_SAVER_NAME 1

// The companion previewer: its name and what is said when it cannot be reached.
#define IDS_PREVIEWER_NAME 50
#define IDS_PREVIEWER_START_FAILED 51
#define IDS_PREVIEWER_NOT_IDLE 52
#define IDS_PREVIEWER_IDLE_FAILED 53
#define IDS_PREVIEWER_NOT_FOUND 54
#define IDS_PREVIEWER_NO_CHILD 55

// The user's settings in the registry: the key, then one value name each.
#define IDS_SETTINGS_KEY 500
#define IDS_PASSWORD_DELAY 501
#define IDS_PASSWORD_DELAY_INDEX 502
#define IDS_MOUSE_THRESHOLD 503
#define IDS_MOUSE_THRESHOLD_INDEX 504
#define IDS_MOUSE_CORNERS 505
#define IDS_MUTE_SOUND 506
#define IDS_ACTIVE_CONFIG 507

// The platform's password services and the password switch.
#define IDS_MPR_LIBRARY 3520
#define IDS_MPR_CHANGE_ENTRY 3521
#define IDS_MPR_PROVIDER_KEY 3522
#define IDS_USE_PASSWORD_KEY 3523
#define IDS_USE_PASSWORD_VALUE 3524
#define IDS_PASSWORD_PROVIDER 3525
#define IDS_PASSWORD_VERIFY_ENTRY 3526
#define IDS_ALWAYS_PASSWORD 3540
#define IDS_NEVER_PASSWORD 3541

// The About box and what it shows.
#define IDD_ABOUT 3602
#define IDC_ABOUT_GROUP 10
#define IDI_QUILLON 199

// An application's own About box, when it brings one.
#define IDD_USER_ABOUT 2004

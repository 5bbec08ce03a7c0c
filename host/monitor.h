// What the host's initialisation and close ask of the monitor control: its
// shared drawing resources (corner menus, bitmaps, geometry) and its two
// window classes. The control itself lives with the configuration dialog.
#pragma once

#include "host/quillon.h"

// Clears the System Agent result and the warning flag, then creates the
// corner menus, loads the bitmaps and reads the corner geometry. Anything
// missing is left empty.
void InitMonitorResources();
// Deletes the bitmaps and destroys the menus.
void FreeMonitorResources();
// Registers QuillonMonitorClass and QuillonMonitorWindowClass; 1 on success.
int RegisterMonitorClasses();
// Unregisters both; 1 on success.
int UnregisterMonitorClasses();

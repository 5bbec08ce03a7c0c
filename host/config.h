// The configuration dialog: a property sheet with the General page, opened
// from the command line or over a running saver (active configuration).
#pragma once

#include "host/quillon.h"

// Shows the configuration sheet owned by parent; active is 1 when a running
// saver opened it. Returns the sheet's result.
int DoConfigDialog(HWND parent, int active);

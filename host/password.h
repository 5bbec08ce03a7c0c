// The screen-saver password: whether closing needs it, asking for it through
// the platform's password provider, and the platform's change dialog. The
// host never sees a password; the platform's dialogs handle it all.
#pragma once

#include "host/quillon.h"

// Non-zero when the password must be verified before the saver may close:
// the password delay since the saver started has run out and the user has
// password protection on.
int NeedPassword();
// Runs the provider's password dialog over the saver window: IDOK when the
// saver may close, IDCANCEL when not (also when no provider can be reached).
int DoVerifyPwDialog(HWND saver);
// Runs the platform's change-password dialog: 1 when it ran, 2 when it
// cannot be reached, or the message box result when this saver never asks
// for a password.
int DoChangePwDialog(HWND owner);

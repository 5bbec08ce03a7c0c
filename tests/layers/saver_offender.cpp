// A saver-side file that reaches into the host on purpose: the host's public
// header is found, its internal one must not be. Never part of a program.
#include "host/quillon.h"
#include "host/monitor_styles.h"

#include "host/defsaverproc.h"

int DialogActive() { return saver_state.dialog_active + MS_PREVIEW; }

// The configuration dialog and the monitor control come with their own
// change; until then the configuration action ends the run with exit code 2
// and the monitor control has no resources and no classes, which leaves
// those parts of the host empty and the rest working.
#include "host/config.h"
#include "host/monitor.h"

int DoConfigDialog(HWND, int) { return 2; }

void InitMonitorResources() {}

void FreeMonitorResources() {}

int RegisterMonitorClasses() { return 1; }

int UnregisterMonitorClasses() { return 1; }

// The monitor control's class and style names, as dialog templates and code
// use them: an application's page puts a monitor of MONITOR_CLASS with
// MS_PREVIEW in its template and asks CreatePreview for a preview inside it.
// Only preprocessor definitions, so that resource scripts can include it.
#pragma once

// The monitor control's window class, registered by the host.
#define MONITOR_CLASS "QuillonMonitorClass"

// What the control shows (the low two bits).
#define MS_NOTHING 0x0000L  // the picture only
#define MS_PREVIEW 0x0001L  // the picture with a preview window in its screen
#define MS_CORNERS 0x0002L  // the picture with four hot-corner buttons
#define MS_KINDMASK 0x0003L

// The hot corners: for corner i (top-left, top-right, bottom-right,
// bottom-left) bit 4+2i means Now and bit 5+2i Never; neither or both, Default.
#define MS_CTOPLEFTDEF 0x0000L
#define MS_CTOPLEFTNOW 0x0010L
#define MS_CTOPLEFTNEV 0x0020L
#define MS_CTOPRIGHTDEF 0x0000L
#define MS_CTOPRIGHTNOW 0x0040L
#define MS_CTOPRIGHTNEV 0x0080L
#define MS_CBOTRIGHTDEF 0x0000L
#define MS_CBOTRIGHTNOW 0x0100L
#define MS_CBOTRIGHTNEV 0x0200L
#define MS_CBOTLEFTDEF 0x0000L
#define MS_CBOTLEFTNOW 0x0400L
#define MS_CBOTLEFTNEV 0x0800L
#define MS_CORNERMASK 0x0FF0L

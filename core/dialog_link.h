// What the core needs of the dialogs: the main dialog's handle, whether the
// meter stands in the status line's place, the two controls the core updates
// and the meter's private messages. The core declares them; the dialogs
// define and set them.
#pragma once
#include <stdint.h>
#include <windows.h>

enum {
  CTL_STATUS = 109,  // the status line
  CTL_METER = 201    // the progress meter, lying over the status line
};

// The meter's private messages (wParam: the new value, low 16 bits kept).
enum {
  METER_SET_RANGE = 0x0400,
  METER_GET_RANGE = 0x0401,
  METER_SET_POS = 0x0402,
  METER_GET_POS = 0x0403
};

extern HWND main_dialog;      // null until the main dialog exists
extern uint32_t meter_shown;  // 1 while the meter stands in the status line's place

// The dialog state that the core reads: the main dialog's handle and whether
// the meter stands in the status line's place.
#include "core/dialog_link.h"

HWND main_dialog;
uint32_t meter_shown;

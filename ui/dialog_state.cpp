// The main dialog's handle and whether the meter stands in the status line's
// place; both are set by the dialog and read by the core.
#include "ui/dialog_state.h"

HWND main_dialog;
unsigned meter_shown;

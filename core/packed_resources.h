// The password dialog's template as the program image holds it: raw Deflate,
// expanded in memory mode each time the dialog is shown.
#pragma once
#include <stdint.h>

enum { PASSWORD_DIALOG_TEMPLATE_SIZE = 414 };  // bytes of the expanded template

extern const uint8_t packed_password_dialog[];
extern const uint32_t packed_password_dialog_size;

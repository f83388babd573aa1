// Minimal forms of the meter, the password dialog, the default folder and the
// full archiver until their own files land.
#include "core/crypt.h"
#include "ui/default_folder.h"
#include "ui/full_archiver.h"
#include "ui/meter.h"
#include "ui/password_dialog.h"

void register_meter_class(HINSTANCE instance) {
  WNDCLASSA window_class = {};
  window_class.lpfnWndProc = DefWindowProcA;
  window_class.hInstance = instance;
  window_class.lpszClassName = "Meter";
  RegisterClassA(&window_class);
}
uint8_t ask_password(HWND) {
  return 1;
}
int has_bad_dbcs_separator(const char *) {
  return 0;
}
int default_unzip_folder(char *) {
  return 0;
}
void show_help() {}
int run_full_archiver() {
  return 0;
}

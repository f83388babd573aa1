// Placement shared by both dialogs.
#include "ui/dialog_placement.h"

// Reads the window's frame and the primary screen's size, then moves it so equal margins remain: a
// 400-wide window on a 1024-wide screen gets x = (1024 − 400) / 2 = 312.
void centre_on_screen(HWND window) {
  RECT frame;
  GetWindowRect(window, &frame);
  const int screen_height = GetSystemMetrics(SM_CYSCREEN);
  const int screen_width = GetSystemMetrics(SM_CXSCREEN);
  const int x = (screen_width + frame.left - frame.right) / 2;
  const int y = (screen_height + frame.top - frame.bottom) / 2;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

// The "Meter" control: a bar filled in proportion to a position within a
// range, captioned with the name of the file being unzipped. Its private
// messages are declared with the core's needs (core/dialog_link.h).
#pragma once
#include <windows.h>

// Registers the "Meter" window class for instance; the result is ignored.
void register_meter_class(HINSTANCE instance);
LRESULT CALLBACK meter_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Mode nonzero: makes the meter font, selects it into context and returns the
// font it replaced (null when the font cannot be made). Mode 0: selects saved
// back, deletes the meter font it takes out, returns null.
HFONT select_meter_font(HDC context, HFONT saved, int mode);

// The "Meter" control: a bar that fills from the left in proportion to its
// position within its range, with the caption "Unzipping %s" centred over it
// in colours that invert where the filled part ends. Range and position live
// in the window words and are painted as soon as they change, so the bar
// moves even while an extraction holds up the dialog's message loop.
#include "ui/meter.h"

#include "core/dialog_link.h"
#include "core/status.h"

namespace {

const int RANGE_WORD = 0;
const int POSITION_WORD = 2;
const BYTE METER_CHARSET = 128;
const int METER_POINTS = 6;

// Stores a 16-bit word and paints the change before returning.
void store_and_paint(HWND window, int index, WPARAM value) {
  SetWindowWord(window, index, static_cast<WORD>(value & 0xFFFF));
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
}

void paint_meter(HWND window) {
  int range = static_cast<int>(SendMessageA(window, METER_GET_RANGE, 0, 0));
  int position = static_cast<int>(SendMessageA(window, METER_GET_POS, 0, 0));
  if (range == 0) {
    range = 1;
    position = 0;
  }
  char caption[UNZIPPING_TEXT_SIZE];
  format_unzipping_text(caption);
  const int caption_length = lstrlenA(caption);

  PAINTSTRUCT paint;
  HDC context = BeginPaint(window, &paint);
  HFONT saved = select_meter_font(context, nullptr, 1);

  // The filled part takes the highlight colour with its text in the
  // highlight-text colour; the rest the other way round.
  const COLORREF light = GetSysColor(COLOR_HIGHLIGHTTEXT);
  const COLORREF dark = GetSysColor(COLOR_HIGHLIGHT);
  SetTextAlign(context, TA_CENTER | TA_TOP);
  SetBkColor(context, dark);
  SetTextColor(context, light);

  RECT client;
  GetClientRect(window, &client);
  const int width = client.right;
  const int height = client.bottom;
  RECT filled = {0, 0, width * position / range, height};

  SIZE extent;
  if (GetTextExtentPoint32A(context, "X", 1, &extent)) {
    const int x = width / 2;
    const int y = (height - extent.cy) >> 2;
    ExtTextOutA(context, x, y, ETO_OPAQUE | ETO_CLIPPED, &filled, caption,
                static_cast<UINT>(caption_length), nullptr);
    RECT rest = {filled.right, 0, width, height};
    SetBkColor(context, light);
    SetTextColor(context, dark);
    ExtTextOutA(context, x, y, ETO_OPAQUE | ETO_CLIPPED, &rest, caption,
                static_cast<UINT>(caption_length), nullptr);
  }

  select_meter_font(context, saved, 0);
  EndPaint(window, &paint);
}

}  // namespace

void register_meter_class(HINSTANCE instance) {
  WNDCLASSA meter_class = {};
  meter_class.style = CS_HREDRAW | CS_VREDRAW;
  meter_class.lpfnWndProc = meter_window_proc;
  meter_class.cbWndExtra = 4;
  meter_class.hInstance = instance;
  meter_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  meter_class.lpszClassName = "Meter";
  RegisterClassA(&meter_class);
}

HFONT select_meter_font(HDC context, HFONT saved, int mode) {
  if (mode == 0) {
    HGDIOBJ meter_font = SelectObject(context, saved);
    if (meter_font != nullptr) DeleteObject(meter_font);
    return nullptr;
  }
  HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  LOGFONTA description = {};
  lstrcpyA(description.lfFaceName, "MS Sans Serif");
  description.lfCharSet = METER_CHARSET;
  description.lfHeight = GetDeviceCaps(display, LOGPIXELSY) * -METER_POINTS / 72;
  HFONT font = CreateFontIndirectA(&description);
  DeleteDC(display);
  if (font == nullptr) return nullptr;
  return static_cast<HFONT>(SelectObject(context, font));
}

LRESULT CALLBACK meter_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case METER_SET_RANGE:
      store_and_paint(window, RANGE_WORD, wparam);
      return 0;
    case METER_GET_RANGE:
      return GetWindowWord(window, RANGE_WORD);
    case METER_SET_POS:
      store_and_paint(window, POSITION_WORD, wparam);
      return 0;
    case METER_GET_POS:
      return GetWindowWord(window, POSITION_WORD);
    case WM_CREATE:
      SendMessageA(window, METER_SET_RANGE, 100, 0);
      SendMessageA(window, METER_SET_POS, 50, 0);
      return 0;
    case WM_PAINT:
      paint_meter(window);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

// The status line shown while files are written, and the message pump that
// keeps the main dialog alive during an extraction and turns a key press or a
// click on it into the abort question.
#include "core/status.h"

#include <stdint.h>

#include "core/archive_walk.h"
#include "core/message_buffer.h"
#include "core/messages.h"
#include "core/output_paths.h"
#include "core/recovery.h"
#include "core/dialog_link.h"

namespace {

const uint32_t MSG_ABORT_QUESTION = 11;
const uint32_t MSG_UNZIPPING = 34;

// What the pump does with a message it has taken from the queue.
enum pump_action { PUMP_DISPATCH, PUMP_KEEP_WAIT_CURSOR, PUMP_ABORT_REQUEST, PUMP_DROP };

pump_action action_for(const MSG &msg) {
  switch (msg.message) {
    case WM_SETCURSOR:
    case WM_NCMOUSEMOVE:
    case WM_MOUSEMOVE:
      return PUMP_KEEP_WAIT_CURSOR;
    case WM_VKEYTOITEM:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      return PUMP_ABORT_REQUEST;
    case WM_CHAR:
      return (static_cast<uint32_t>(msg.lParam) & 0x80000000u) ? PUMP_ABORT_REQUEST : PUMP_DROP;
    default:
      return PUMP_DISPATCH;
  }
}

// Only the dialog itself and its child windows can ask to abort; without a
// dialog nothing can (a top-level window's parent is empty too).
bool aimed_at_dialog(HWND window) {
  if (main_dialog == nullptr) return false;
  return window == main_dialog || GetParent(window) == main_dialog;
}

int ask_abort() {
  const int answer = MessageBoxA(main_dialog, message_text(MSG_ABORT_QUESTION), message_title,
                                 MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  return answer == IDYES ? 1 : 0;
}

}  // namespace

HCURSOR wait_cursor;
HCURSOR arrow_cursor;

void set_cursor(HCURSOR cursor) {
  SetCursor(cursor);
}

char *format_unzipping_text(char *text) {
  return format_text(text, UNZIPPING_TEXT_SIZE, message_text(MSG_UNZIPPING),
                     file_name_part(current_output_name));
}

void show_unzipping_status() {
  char text[UNZIPPING_TEXT_SIZE];
  format_unzipping_text(text);
  if (meter_shown) return;  // the meter shows the name at its next paint
  SetDlgItemTextA(main_dialog, CTL_STATUS, text);
  InvalidateRect(GetDlgItem(main_dialog, CTL_STATUS), nullptr, FALSE);
}

int poll_abort_request() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    switch (action_for(msg)) {
      case PUMP_KEEP_WAIT_CURSOR:
        set_cursor(wait_cursor);
        break;
      case PUMP_ABORT_REQUEST:
        // The question ends this poll whatever the answer.
        if (aimed_at_dialog(msg.hwnd)) return ask_abort();
        break;
      case PUMP_DROP:
        break;
      case PUMP_DISPATCH:
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        break;
    }
  }
  return 0;
}

/*
 * Builds a modal dialog in memory with an Unzip button, a status line and a meter window, and runs
 * the extraction from the Unzip button's command handler. run_in_stand_in_dialog registers the
 * meter class, points the file-scope current_run and current_options at its own result and the
 * caller's options, and starts the box watch before it shows the dialog. WM_INITDIALOG subclasses
 * the status line, sets main_dialog and meter_shown, and posts an Unzip click to the dialog, so
 * the extraction starts from inside the dialog's message loop. The meter and status procedures
 * append what they receive to current_run. Once the dialog closes, the shared globals are cleared.
 */
#include "tests/support/win_stand_in_dialog.h"

#include <windows.h>

#include "core/archive_walk.h"
#include "core/dialog_link.h"
#include "core/entry_data.h"
#include "core/recovery.h"
#include "tests/support/win_message_box.h"

namespace {

// The class registered for the meter and named by the template's third item; the two names must
// match.
const char kMeterClass[] = "SfxStandInMeter";
const char kTitle[] = "Stand-in main dialog";

stand_in_options current_options;
// Non-null only while run_in_stand_in_dialog shows the dialog, so both window procedures check it
// before recording.
stand_in_run *current_run = nullptr;
bool key_posted = false;
WNDPROC original_status_proc = nullptr;

LRESULT CALLBACK meter_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Only METER_SET_POS is recorded, with the position taken from wparam. key_posted is reset at
  // the start of each run, so the key press is posted at most once per run.
  if (message == METER_SET_POS && current_run != nullptr) {
    current_run->meter_positions.push_back(static_cast<int>(wparam));
    if (current_options.key_at_first_meter_step && !key_posted) {
      key_posted = true;
      // Posting queues the key press on the Unzip button instead of delivering it now, so it waits
      // in the queue while the extraction goes on.
      PostMessageA(GetDlgItem(GetParent(window), IDOK), WM_KEYDOWN, 'Q', 0x00100001);
    }
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT CALLBACK status_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // A WM_SETTEXT with a null text pointer is not recorded, but it is still passed on below.
  if (message == WM_SETTEXT && current_run != nullptr && lparam != 0) {
    current_run->status_texts.push_back(reinterpret_cast<const char *>(lparam));
  }
  // Every message goes on to the control's previous procedure, so the status line still shows each
  // text it records.
  return CallWindowProcA(original_status_proc, window, message, wparam, lparam);
}

std::string item_text(HWND dialog, int id) {
  // Zero-filled, so a failed read gives an empty string; longer texts are cut to 511 characters.
  char text[512] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

INT_PTR CALLBACK stand_in_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      HWND status = GetDlgItem(dialog, CTL_STATUS);
      // The previous procedure is kept for status_proc to chain to.
      original_status_proc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrA(status, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(status_proc)));
      main_dialog = dialog;
      meter_shown = current_options.meter_shown;
      current_run->dialog = dialog;
      // Posting lets WM_INITDIALOG return and the dialog appear first, so the handler runs from
      // the dialog's loop as a user's click would.
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        // What the Unzip command does around the driver.
        bytes_done = 0;
        bytes_at_last_step = 0;
        files_unzipped = 0;
        // Kept so the run can report whether run_extraction left the point it found in place.
        jmp_buf *const point_before = recovery_point;
        current_run->result = run_extraction();
        current_run->recovery_point_restored = recovery_point == point_before;
        current_run->returned_to_dialog = true;
        current_run->status_after = item_text(dialog, CTL_STATUS);
        // Makes DialogBoxIndirectParamA return, after which the caller collects the boxes.
        EndDialog(dialog, 0);
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// An in-memory dialog template, built word by word.
struct template_words {
  // Each 16-bit unit of the template in order; text writes each byte as one unit, followed by a
  // zero unit.
  std::vector<WORD> words;
  void word(WORD w) { words.push_back(w); }
  void dword(DWORD d) {
    word(LOWORD(d));
    word(HIWORD(d));
  }
  void text(const char *s) {
    while (*s != 0) word(static_cast<unsigned char>(*s++));
    word(0);
  }
  void align() {
    // Pads to an even number of words, that is, a 4-byte boundary, which each item must start on.
    if (words.size() % 2 != 0) word(0);
  }
  // Each item is written as its style, extended style, position, size, id, class, title and a zero
  // creation-data size.
  void item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom,
            const char *class_name, const char *title) {
    align();
    dword(style | WS_CHILD | WS_VISIBLE);
    dword(0);
    word(static_cast<WORD>(x));
    word(static_cast<WORD>(y));
    word(static_cast<WORD>(cx));
    word(static_cast<WORD>(cy));
    word(id);
    if (class_name == nullptr) {
      // 0xFFFF followed by an atom names a predefined class: 0x0080 is a button and 0x0082 is a
      // static control.
      word(0xFFFF);
      word(atom);
    } else {
      text(class_name);
    }
    text(title);
    word(0);  // no creation data
  }
};

std::vector<DWORD> stand_in_template() {
  template_words t;
  t.dword(DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
  t.dword(0);
  // Must match the three item calls below.
  t.word(3);  // items
  t.word(10);
  t.word(10);
  t.word(200);
  t.word(80);
  t.word(0);  // no menu
  t.word(0);  // the dialog class
  t.text(kTitle);
  // DS_SETFONT requires a point size and a typeface name after the title.
  t.word(8);
  t.text("MS Sans Serif");
  t.item(BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 10, 50, 14, IDOK, 0x0080, nullptr, "&Unzip");
  t.item(SS_LEFT, 10, 50, 180, 10, CTL_STATUS, 0x0082, nullptr, "");
  // Has the same rectangle as the status line, so it can stand in that place.
  t.item(0, 10, 50, 180, 10, CTL_METER, 0, kMeterClass, "");
  t.align();
  // The align above makes the word count even, so halving it loses nothing; the DWORD vector gives
  // the template the 4-byte alignment it needs.
  std::vector<DWORD> aligned(t.words.size() / 2);
  CopyMemory(aligned.data(), t.words.data(), t.words.size() * sizeof(WORD));
  return aligned;
}

}  // namespace

stand_in_run run_in_stand_in_dialog(const stand_in_options &options) {
  WNDCLASSA meter_class = {};
  meter_class.lpfnWndProc = meter_proc;
  meter_class.hInstance = GetModuleHandleA(nullptr);
  meter_class.lpszClassName = kMeterClass;
  // A second run's registration fails, and its result is ignored.
  RegisterClassA(&meter_class);  // already registered by an earlier run: fine

  stand_in_run run;
  // Points at the local run; it is reset at the end, before run is returned.
  current_run = &run;
  current_options = options;
  key_posted = false;
  const std::vector<DWORD> dialog_template = stand_in_template();
  // Started before the dialog, so each box shown during the run takes the next answer.
  box_watch_start(options.answers);
  DialogBoxIndirectParamA(GetModuleHandleA(nullptr),
                          reinterpret_cast<LPCDLGTEMPLATEA>(dialog_template.data()), nullptr,
                          stand_in_proc, 0);
  run.boxes = box_watch_stop();
  run.box_owners = box_watch_owners();
  current_run = nullptr;
  // The dialog is gone: nothing may point at it any more.
  main_dialog = nullptr;
  meter_shown = 0;
  return run;
}

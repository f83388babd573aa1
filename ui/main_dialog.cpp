// The main dialog: its start, its font, its commands, the Unzip command that
// runs the extraction, and the meter timer that decides for a small archive
// whether the meter is shown.
#include "ui/main_dialog.h"

#include <shlobj.h>

#include "core/archive_walk.h"
#include "core/command_line.h"
#include "core/config_block.h"
#include "core/entry_data.h"
#include "core/message_buffer.h"
#include "core/messages.h"
#include "core/output_files.h"
#include "core/output_paths.h"
#include "core/recovery.h"
#include "ui/controls.h"
#include "ui/default_folder.h"
#include "ui/dialog_placement.h"
#include "ui/full_archiver.h"
#include "ui/password_dialog.h"
#include "ui/program_state.h"

enum {
  MSG_SETUP = 8,
  MSG_UNZIP_ABORTED = 13,
  MSG_NO_FOLDER = 17,
  MSG_UNZIPPED = 21,
  MSG_INTRO = 22,
  MSG_ABOUT = 43,
  MSG_BROWSE_TITLE = 48,
  MSG_THIS_FILE = 51,
  TEXT_SIZE = 300,        // intro, caption and result text
  LONG_TEXT_SIZE = 512,   // About text and the browser's display name
  INTRO_NAME_LIMIT = 24,  // longer program names are not named in the intro
  METER_TIMER_ID = 69,
  METER_TIMER_PERIOD = 500,
  SMALL_ARCHIVE_LIMIT = 0x80000,
  METER_RANGE = 100
};

static const char bad_folder_text[] =
    "The selected folder contains unsupported\ncharacters, please choose a different folder.";

static UINT_PTR meter_timer;
// command_busy: a command of the dialog is in progress. end_wanted: the
// dialog ends once no command is.
static bool command_busy, end_wanted;

static void show_control(HWND dialog, int id, int command) {
  HWND control = GetDlgItem(dialog, id);
  if (control != nullptr) ShowWindow(control, command);
}

// Hands the East Asian font to the intro and the status line.
static void set_dbcs_fonts(HWND dialog) {
  if (!dbcs_ui || dbcs_font == nullptr) return;
  const WPARAM font = reinterpret_cast<WPARAM>(dbcs_font);
  HWND intro = GetDlgItem(dialog, CTL_INTRO);
  if (intro != nullptr) SendMessageA(intro, WM_SETFONT, font, TRUE);
  HWND status = GetDlgItem(dialog, CTL_STATUS);
  if (status != nullptr) SendMessageA(status, WM_SETFONT, font, TRUE);
}

static void start_dialog(HWND dialog) {
  char text[TEXT_SIZE];
  if (dbcs_ui && dbcs_font != nullptr)
    SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(dbcs_font), TRUE);
  centre_on_screen(dialog);
  if (sh_browse_for_folder == nullptr || sh_get_malloc == nullptr ||
      sh_get_path_from_id_list == nullptr || !new_shell) {
    DestroyWindow(GetDlgItem(dialog, CTL_BROWSE));
  }
  SendDlgItemMessageA(dialog, CTL_OVERWRITE, BM_SETCHECK, overwrite_all, 0);
  show_control(dialog, CTL_METER, SW_HIDE);
  extracting = 0;

  const char *name = file_name_part(own_path);
  const char *insert = lstrlenA(name) > INTRO_NAME_LIMIT ? message_text(MSG_THIS_FILE) : name;
  format_text(text, TEXT_SIZE, message_text(MSG_INTRO), insert);
  SetDlgItemTextA(dialog, CTL_INTRO, text);
  format_text(text, TEXT_SIZE, "%s - %s", message_title, name);
  SetWindowTextA(dialog, text);
  if (config_block.cfg_flags & SFX_FLAG_SETUP_TITLE)
    SetWindowTextA(dialog, custom_caption[0] != '\0' ? custom_caption : message_text(MSG_SETUP));

  SendDlgItemMessageA(dialog, CTL_FOLDER_EDIT, EM_LIMITTEXT, UNZIP_FOLDER_LENGTH, 0);
  if (unzip_folder[0] == '\0') {
    default_unzip_folder(unzip_folder);
  } else if (lstrcmpiA(unzip_folder, ".") == 0) {
    get_current_folder(unzip_folder, UNZIP_FOLDER_LENGTH + 1);
  }
  SetDlgItemTextA(dialog, CTL_FOLDER_EDIT, unzip_folder);
  main_dialog = dialog;
  show_control(dialog, CTL_OPTION_CHECK, SW_HIDE);
  SetDlgItemTextA(dialog, CTL_STATUS, "");
  if (auto_mode) PostMessageA(dialog, WM_COMMAND, CTL_UNZIP, 0);
  SetForegroundWindow(dialog);
  SetActiveWindow(dialog);
}

static void show_about(HWND dialog) {
  char text[LONG_TEXT_SIZE];
  format_text(text, LONG_TEXT_SIZE, message_text(MSG_ABOUT));
  MessageBoxA(dialog, text, message_title, MB_OK);
}

// The shell's folder browser; a picked folder replaces the field's text.
static void browse_for_folder(HWND dialog) {
  if (sh_browse_for_folder == nullptr || sh_get_malloc == nullptr ||
      sh_get_path_from_id_list == nullptr)
    return;
  IMalloc *allocator = nullptr;
  if (sh_get_malloc(reinterpret_cast<void **>(&allocator)) != S_OK) return;
  char display_name[LONG_TEXT_SIZE];
  BROWSEINFOA info = {};
  info.hwndOwner = dialog;
  info.pszDisplayName = display_name;
  info.lpszTitle = message_text(MSG_BROWSE_TITLE);
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;
  void *item = sh_browse_for_folder(&info);
  if (item != nullptr) {
    // The shell writes up to MAX_PATH characters; the folder keeps at most
    // as many as the field takes.
    char path[MAX_PATH + 1] = {};
    if (sh_get_path_from_id_list(item, path)) {
      lstrcpynA(unzip_folder, path, UNZIP_FOLDER_LENGTH + 1);
      SetDlgItemTextA(dialog, CTL_FOLDER_EDIT, unzip_folder);
    }
    allocator->Free(item);
  }
  allocator->Release();
}

// Makes Close the default button and disables Unzip for the command.
static void make_close_default(HWND dialog) {
  SendMessageA(dialog, DM_SETDEFID, CTL_CLOSE, 0);
  SendDlgItemMessageA(dialog, CTL_UNZIP, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  SendDlgItemMessageA(dialog, CTL_CLOSE, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EnableWindow(GetDlgItem(dialog, CTL_UNZIP), FALSE);
}

// Sets the meter up before a run: shown at once, or left to the timer when
// the archive is small enough that the run may be over before anyone looks.
static void prepare_meter(HWND dialog) {
  meter_shown = 0;
  HWND meter = GetDlgItem(dialog, CTL_METER);
  if (meter == nullptr) return;
  SendMessageA(meter, METER_SET_POS, 0, 0);
  SendMessageA(meter, METER_SET_RANGE, METER_RANGE, 0);
  meter_timer = 0;
  if (config_block.cfg_end_record_offset < SMALL_ARCHIVE_LIMIT &&
      !(config_block.cfg_flags & SFX_FLAG_MULTI_DISK)) {
    meter_timer = SetTimer(dialog, METER_TIMER_ID, METER_TIMER_PERIOD, nullptr);
  }
  if (meter_timer == 0) {
    show_control(dialog, CTL_STATUS, SW_HIDE);
    ShowWindow(meter, SW_SHOW);
    meter_shown = 1;
  }
}

static void repaint_now(HWND dialog) {
  InvalidateRect(dialog, nullptr, FALSE);
  UpdateWindow(dialog);
}

// Puts the status line back in the meter's place after a run.
static void finish_meter(HWND dialog) {
  if (meter_timer != 0) {
    KillTimer(dialog, METER_TIMER_ID);
    meter_timer = 0;
  }
  HWND meter = GetDlgItem(dialog, CTL_METER);
  if (meter != nullptr) SendMessageA(meter, METER_SET_POS, METER_RANGE, 0);
  repaint_now(dialog);
  if (meter != nullptr && meter_shown) {
    ShowWindow(meter, SW_HIDE);
    show_control(dialog, CTL_STATUS, SW_SHOW);
  }
  repaint_now(dialog);
}

static void report_result(HWND dialog, int result) {
  SetDlgItemTextA(dialog, CTL_STATUS, "");
  if (result != 0) {
    SetDlgItemTextA(dialog, CTL_STATUS, message_text(MSG_UNZIP_ABORTED));
    end_wanted = true;
    return;
  }
  char text[TEXT_SIZE];
  format_text(text, TEXT_SIZE, message_text(MSG_UNZIPPED), static_cast<int>(files_unzipped));
  SetDlgItemTextA(dialog, CTL_STATUS, text);
  if (!auto_mode) {
    MessageBoxA(dialog, text, message_title, MB_OK);
  } else {
    end_wanted = true;
  }
}

// The Unzip command: takes the user's choices, checks the folder, asks for
// the password when one is needed, runs the extraction and reports.
static INT_PTR unzip_command(HWND dialog) {
  make_close_default(dialog);
  overwrite_all = SendDlgItemMessageA(dialog, CTL_OVERWRITE, BM_GETCHECK, 0, 0) == BST_CHECKED;
  GetDlgItemTextA(dialog, CTL_FOLDER_EDIT, unzip_folder, UNZIP_FOLDER_LENGTH + 1);
  if (unzip_folder[0] == '\0') {
    MessageBoxA(dialog, message_text(MSG_NO_FOLDER), message_title, MB_ICONERROR);
  } else if (has_bad_dbcs_separator(unzip_folder)) {
    MessageBoxA(dialog, bad_folder_text, message_title, MB_ICONERROR);
  } else {
    SetDlgItemTextA(dialog, CTL_STATUS, "");
    if (!ask_password(dialog)) {
      EnableWindow(GetDlgItem(dialog, CTL_UNZIP), TRUE);
      return TRUE;
    }
    prepare_meter(dialog);
    bytes_done = 0;
    bytes_at_last_step = 0;
    files_unzipped = 0;
    const int result = run_extraction();
    finish_meter(dialog);
    report_result(dialog, result);
  }
  EnableWindow(GetDlgItem(dialog, CTL_UNZIP), TRUE);
  return FALSE;
}

// The first tick taken ends the timer; it shows the meter when the run is
// still short of a third of the total.
static void meter_timer_tick(HWND dialog) {
  if (GetLastActivePopup(dialog) != dialog) return;
  HWND meter = GetDlgItem(dialog, CTL_METER);
  if (meter_timer != 0) {
    KillTimer(dialog, METER_TIMER_ID);
    meter_timer = 0;
  }
  if (meter != nullptr && extracting && bytes_done < config_block.cfg_total_size / 3) {
    show_control(dialog, CTL_STATUS, SW_HIDE);
    meter_shown = 1;
    ShowWindow(meter, SW_SHOW);
    InvalidateRect(meter, nullptr, FALSE);
  }
}

static INT_PTR run_command(HWND dialog, WPARAM command) {
  switch (command) {
    case CTL_CLOSE:
      return TRUE;
    case CTL_HELP:
      show_help();
      return FALSE;
    case CTL_ABOUT:
      show_about(dialog);
      return FALSE;
    case CTL_RUN_ARCHIVER:
      if (run_full_archiver()) end_wanted = true;
      return FALSE;
    case CTL_BROWSE:
      browse_for_folder(dialog);
      return FALSE;
    case CTL_UNZIP:
      return unzip_command(dialog);
    default:
      return FALSE;
  }
}

// A command holds the dialog while its boxes, the folder browser, the
// password dialog or a run are up. A command that reaches the dialog
// meanwhile (one posted by any program is still dispatched) must not start
// another run or anything else: it is ignored, except Close, which only marks
// the dialog to end once the command is over. Every path that ends the dialog
// ends it here.
static INT_PTR dialog_command(HWND dialog, WPARAM command) {
  if (command == CTL_CLOSE) end_wanted = true;
  if (command_busy) return FALSE;
  command_busy = true;
  const INT_PTR result = run_command(dialog, command);
  command_busy = false;
  if (end_wanted) EndDialog(dialog, 1);
  return result;
}

INT_PTR CALLBACK main_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      start_dialog(dialog);
      return TRUE;
    case WM_SETFONT:
      set_dbcs_fonts(dialog);
      return FALSE;
    case WM_COMMAND:
      return dialog_command(dialog, wparam);
    case WM_TIMER:
      if (wparam == METER_TIMER_ID) meter_timer_tick(dialog);
      return FALSE;
    default:
      return FALSE;
  }
}

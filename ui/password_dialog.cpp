// The password dialog: its template is expanded from the program image each
// time it is shown; OK stores the typed text as the password for the run.
#include "ui/password_dialog.h"

#include "core/byte_routines.h"
#include "core/crypt.h"
#include "core/messages.h"
#include "core/packed_resources.h"
#include "core/recovery.h"
#include "ui/controls.h"
#include "ui/dialog_placement.h"
#include "ui/program_state.h"

namespace {

const uint32_t TEMPLATE_BLOCK_SIZE = 600;
const int PASSWORD_BUFFER_SIZE = 256;
const int PASSWORD_TEXT_LIMIT =
    MAX_PASSWORD_LENGTH + 1;  // characters asked for, terminator included

// Releases the block that holds the current password, if any.
void release_password() {
  if (password == nullptr) return;
  HGLOBAL block = GlobalHandle(password);
  password = nullptr;
  if (block == nullptr) return;
  GlobalUnlock(block);
  GlobalFree(block);
}

// OK: stores the typed text, or keeps the dialog open when there is none.
void take_typed_password(HWND window) {
  char typed[PASSWORD_BUFFER_SIZE] = {};
  const UINT length = GetDlgItemTextA(window, CTL_PASSWORD_EDIT, typed, PASSWORD_TEXT_LIMIT);
  if (length == 0) return;
  release_password();
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, static_cast<SIZE_T>(lstrlenA(typed)) + 1);
  if (block == nullptr) return;
  char *text = static_cast<char *>(GlobalLock(block));
  if (text == nullptr) {
    GlobalFree(block);
    return;
  }
  lstrcpyA(text, typed);
  password = text;
  EndDialog(window, 1);
}

}  // namespace

INT_PTR CALLBACK password_dialog_proc(HWND window, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_SETFONT:
      // The edit field takes the East Asian and Thai font; the platform's
      // first font message comes before the field exists.
      if (dbcs_ui == 1 && dbcs_font != nullptr) {
        HWND edit = GetDlgItem(window, CTL_PASSWORD_EDIT);
        if (edit != nullptr)
          SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(dbcs_font), TRUE);
      }
      return FALSE;
    case WM_INITDIALOG:
      if (dbcs_ui == 1 && dbcs_font != nullptr)
        SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(dbcs_font), TRUE);
      centre_on_screen(window);
      return TRUE;
    case WM_COMMAND:
      if (wparam == IDOK) {
        take_typed_password(window);
      } else if (wparam == IDCANCEL) {
        EndDialog(window, 0);
      }
      return FALSE;
    default:
      return FALSE;
  }
}

uint8_t ask_password(HWND owner) {
  if (entry_encrypted == 0) return 1;

  uint8_t *expanded = static_cast<uint8_t *>(LocalAlloc(LMEM_ZEROINIT, TEMPLATE_BLOCK_SIZE));
  if (expanded == nullptr) fatal_error(no_memory_for_resources_text);
  expand_packed_block(packed_password_dialog, packed_password_dialog_size, expanded,
                      TEMPLATE_BLOCK_SIZE);

  // Dialog templates must be DWORD-aligned: a fresh global block is.
  INT_PTR result = 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, TEMPLATE_BLOCK_SIZE);
  if (block != nullptr) {
    void *dialog_template = GlobalLock(block);
    if (dialog_template != nullptr) {
      copy_buffer(dialog_template, expanded, TEMPLATE_BLOCK_SIZE);
      result =
          DialogBoxIndirectParamA(instance_handle, static_cast<LPCDLGTEMPLATEA>(dialog_template),
                                  owner, password_dialog_proc, 0);
      GlobalUnlock(block);
    }
    GlobalFree(block);
  }
  LocalFree(expanded);
  return result == 1 ? 1 : 0;
}

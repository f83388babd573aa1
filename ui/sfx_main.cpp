// The process entry and the main routine: start-up, the self-checks, the
// command line, the main dialog and the teardown after it.
#include <windows.h>
#include <objbase.h>

#include "core/byte_routines.h"
#include "core/command_line.h"
#include "core/config_block.h"
#include "core/crypt.h"
#include "core/dll_search.h"
#include "core/dialog_link.h"
#include "core/messages.h"
#include "core/output_files.h"
#include "core/recovery.h"
#include "core/self_checks.h"
#include "core/startup.h"
#include "core/status.h"
#include "ui/main_dialog.h"
#include "ui/meter.h"
#include "ui/program_state.h"

enum {
  MSG_INCOMPLETE = 0,
  MSG_NEEDS_WIN32 = 10,
  MSG_ZIP_DAMAGED = 39,
  DIALOG_BLOCK_SIZE = 1024,  // copied from the template's start in the message table
  MODULE_PATH_SIZE = 512
};

// The "Helv" font for the Thai and East Asian code pages.
static void make_dbcs_font() {
  const UINT code_page = GetACP();
  dbcs_ui = code_page == 874 || code_page == 932 || code_page == 936 || code_page == 949 ||
            code_page == 950;
  if (!dbcs_ui) return;
  LOGFONTA font = {};
  font.lfHeight = 14;
  font.lfCharSet = SHIFTJIS_CHARSET;
  font.lfClipPrecision = CLIP_STROKE_PRECIS | CLIP_LH_ANGLES;
  font.lfQuality = PROOF_QUALITY;
  font.lfPitchAndFamily = VARIABLE_PITCH | FF_DONTCARE;
  lstrcpyA(font.lfFaceName, "Helv");
  dbcs_font = CreateFontIndirectA(&font);
}

// Makes the folder that holds the program the current folder. A program in
// a drive's root keeps the root's backslash ("C:\", not "C:", which would
// mean drive C's remembered folder).
static void enter_own_folder(HINSTANCE instance) {
  char path[MODULE_PATH_SIZE];
  const DWORD length = GetModuleFileNameA(instance, path, MODULE_PATH_SIZE);
  if (length == 0 || length >= MODULE_PATH_SIZE) return;
  path[length] = '\0';
  char *last = nullptr;
  for (char *p = path; *p != '\0'; p = CharNextA(p))
    if (*p == '\\') last = p;
  if (last == nullptr) return;
  if (last == path + 2 && path[1] == ':') ++last;
  *last = '\0';
  SetCurrentDirectoryA(path);
}

// Loads the shell from the system folder, by full path, and looks up the
// folder browser's three procedures; any of them may be missing.
static void load_shell() {
  char path[MAX_PATH + 16];
  const UINT length = GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  lstrcpyA(path + length, "\\Shell32.dll");
  shell_module = LoadLibraryA(path);
  if (shell_module == nullptr) return;
  sh_browse_for_folder = reinterpret_cast<sh_browse_for_folder_proc>(
      reinterpret_cast<void *>(GetProcAddress(shell_module, "SHBrowseForFolder")));
  sh_get_malloc = reinterpret_cast<sh_get_malloc_proc>(
      reinterpret_cast<void *>(GetProcAddress(shell_module, "SHGetMalloc")));
  sh_get_path_from_id_list = reinterpret_cast<sh_get_path_from_id_list_proc>(
      reinterpret_cast<void *>(GetProcAddress(shell_module, "SHGetPathFromIDList")));
}

// Shows the pre-extraction prompt; 0 when the user declined it.
static int show_prompt() {
  const uint32_t flags = config_block.cfg_flags;
  const char *title = (flags & SFX_FLAG_CUSTOM_CAPTION) && custom_caption[0] != '\0'
                          ? custom_caption
                          : message_title;
  UINT buttons = MB_OK;
  if (flags & SFX_FLAG_PROMPT_ASKS)
    buttons = (flags & SFX_FLAG_PROMPT_OK_CANCEL) ? MB_OKCANCEL : MB_YESNO;
  const int answer = MessageBoxA(nullptr, prompt_text, title, buttons | MB_TASKMODAL);
  if (answer == IDNO || answer == IDCANCEL) return 0;
  LocalFree(prompt_text);
  prompt_text = nullptr;
  return 1;
}

// Runs the main dialog from the template held in the message table, copied
// into a block of its own whose start is aligned as templates need.
static void run_main_dialog(HINSTANCE instance) {
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DIALOG_BLOCK_SIZE);
  if (handle == nullptr) return;
  void *block = GlobalLock(handle);
  if (block != nullptr) {
    copy_buffer(block, message_text(MAIN_DIALOG_TEMPLATE), DIALOG_BLOCK_SIZE);
    DialogBoxIndirectParamA(instance, static_cast<LPCDLGTEMPLATEA>(block), nullptr,
                            main_dialog_proc, 0);
    GlobalUnlock(handle);
  }
  GlobalFree(handle);
}

static void release_message_table() {
  if (message_base == nullptr) return;
  HGLOBAL handle = GlobalHandle(message_base);
  GlobalUnlock(handle);
  GlobalFree(handle);
  message_base = nullptr;
}

int sfx_main(HINSTANCE instance, HINSTANCE, char *arguments, int) {
  make_dbcs_font();
  wait_cursor = LoadCursorA(nullptr, IDC_WAIT);
  arrow_cursor = LoadCursorA(nullptr, IDC_ARROW);
  enter_own_folder(instance);
  instance_handle = instance;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  const DWORD version = GetVersion();
  load_shell();

  const DWORD length = GetModuleFileNameA(instance, own_path, OWN_PATH_LENGTH + 1);
  // An older system leaves a cut path unterminated.
  own_path[length < OWN_PATH_LENGTH ? length : static_cast<DWORD>(OWN_PATH_LENGTH)] = '\0';
  use_long_file_name(own_path);

  jmp_buf point;
  recovery_point = &point;
  if (setjmp(point) != 0) return 0;
  initialise_extractor();
  if (!check_entry_point()) {
    MessageBoxA(main_dialog, message_text(MSG_ZIP_DAMAGED), message_title, MB_ICONERROR);
    return 0;
  }
  if (has_info_switch(arguments)) {
    MessageBoxA(nullptr, option_text, message_title, MB_OK);
    return 0;
  }

  const uint32_t major = version & 0xFF;
  new_shell = 0;
  if ((version & 0x80000000u) && major < 4) {
    MessageBoxA(nullptr, message_text(MSG_NEEDS_WIN32), message_title, MB_OK);
    return 0;
  }
  if (major >= 4) new_shell = 1;

  if (config_block.cfg_complete == 0) {
    MessageBoxA(main_dialog, message_text(MSG_INCOMPLETE), message_title, MB_ICONERROR);
    return 0;
  }
  overwrite_all = (config_block.cfg_flags & SFX_FLAG_OVERWRITE) ? 1 : 0;
  entry_encrypted = (config_block.cfg_flags & SFX_FLAG_PASSWORD) ? 1 : 0;
  register_meter_class(instance);
  if (prompt_text != nullptr && prompt_text[0] != '\0' && !show_prompt()) return 0;
  if (config_block.cfg_flags & SFX_FLAG_AUTO) auto_mode = 1;
  parse_command_line(arguments);

  // While the dialog runs, a failure outside an extraction ends the program
  // after its box: no return may cross the dialog's own loop.
  recovery_point = nullptr;
  // The folder browser needs COM on this thread.
  const HRESULT com = CoInitialize(nullptr);
  run_main_dialog(instance);

  release_io_resources();
  release_message_table();
  // COM goes before the shell that it may still hold objects of.
  if (SUCCEEDED(com)) CoUninitialize();
  if (shell_module != nullptr) FreeLibrary(shell_module);
  return 0;
}

// The process entry: cuts the program name off the command line and ends the
// process with the main routine's result, always 0.
extern "C" void program_entry() {
  restrict_dll_search();
  ExitProcess(sfx_main(GetModuleHandleA(nullptr), nullptr, argument_text(GetCommandLineA()), 0));
}

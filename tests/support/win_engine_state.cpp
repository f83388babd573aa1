/*
 * Puts the engine's process-wide globals back to their start values between tests and finds what a
 * test left behind. engine_state_snapshot fills a single shared record of the current folder,
 * drive letters, TMP and TEMP, the names in the process's temporary folder and the thread's
 * windows. engine_state_leftovers compares the present with that record and also checks the engine
 * globals that engine_state_reset clears. engine_state_restore uses the same record to undo
 * outside changes, so the snapshot has to be taken before the test and the other two called after
 * it. engine_resources_ready builds the start-up resources once, outside the reset.
 */
#include "tests/support/win_engine_state.h"

#include <windows.h>

#include <algorithm>

#include "core/archive_walk.h"
#include "core/block_memory.h"
#include "core/byte_source.h"
#include "core/config_block.h"
#include "core/crc32.h"
#include "core/crypt.h"
#include "core/dialog_link.h"
#include "core/entry_data.h"
#include "core/message_buffer.h"
#include "core/messages.h"
#include "core/output_buffer.h"
#include "core/output_files.h"
#include "core/recovery.h"
#include "core/startup.h"
#include "core/command_line.h"
#include "core/volumes.h"
#include "inflate/inflate.h"
#include "tests/support/win_message_box.h"
#include "tests/support/win_temp_folder.h"
#include "ui/program_state.h"

namespace {

struct snapshot {
  DWORD drives;  // the drive letters defined
  std::string current_folder;
  std::string tmp, temp;
  std::vector<std::string> temp_names;
  std::vector<HWND> windows;
};
// Overwritten by each engine_state_snapshot; leftovers and restore read whichever snapshot was
// taken last.
snapshot before;

std::string current_folder() {
  char folder[MAX_PATH + 1] = {};
  GetCurrentDirectoryA(sizeof folder, folder);
  return folder;
}

std::string environment(const char *name) {
  char value[MAX_PATH + 1] = {};
  // A missing variable is recorded as "(unset)", which engine_state_restore turns back into
  // deleting the variable.
  if (GetEnvironmentVariableA(name, value, sizeof value) == 0) return "(unset)";
  return value;
}

BOOL CALLBACK collect_window(HWND window, LPARAM param) {
  reinterpret_cast<std::vector<HWND> *>(param)->push_back(window);
  return TRUE;
}

// The thread's top-level windows that a test could have made: the system's
// own helper windows (the input method's) are left out.
std::vector<HWND> thread_windows() {
  // Windows of the "IME" class are dropped, and the rest are sorted so that std::binary_search
  // against the snapshot works in leftovers and restore.
  std::vector<HWND> all;
  EnumThreadWindows(GetCurrentThreadId(), collect_window, reinterpret_cast<LPARAM>(&all));
  std::vector<HWND> windows;
  for (HWND window : all) {
    char class_name[64] = {};
    GetClassNameA(window, class_name, sizeof class_name);
    if (lstrcmpiA(class_name, "IME") == 0) continue;
    windows.push_back(window);
  }
  std::sort(windows.begin(), windows.end());
  return windows;
}

std::string window_description(HWND window) {
  char class_name[64] = {};
  char title[64] = {};
  GetClassNameA(window, class_name, sizeof class_name);
  GetWindowTextA(window, title, sizeof title);
  return std::string("a window of class ") + class_name + " titled \"" + title + "\"";
}

// Zero marks a closed file, and the handle is zeroed after closing, so resetting twice closes
// nothing twice.
void close_file(int32_t *file) {
  if (*file != 0) _lclose(*file);
  *file = 0;
}

}  // namespace

const std::string &process_temp_folder() {
  // Worked out on the first call only, so a test that later changes TMP or TEMP does not move it;
  // the trailing backslash is cut so callers can append "\\" and a name.
  static const std::string folder = [] {
    char base[MAX_PATH + 1] = {};
    GetTempPathA(sizeof base, base);
    std::string path = base;
    if (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
  }();
  return folder;
}

void engine_state_reset() {
  box_watch_stop();

  // The recovery point and the dialog the core reports to.
  recovery_point = nullptr;
  main_dialog = nullptr;
  meter_shown = 0;
  extracting = 0;

  // Files: whatever is still open is closed.
  close_file(&output_file);
  close_file(&input_file);

  // The byte source and the output.
  memory_mode = 0;
  input_cursor = nullptr;
  input_available = 0;
  output_cursor = output_buffer;
  output_count = 0;
  // A null limit means no output target until a run sets one up.
  output_limit = nullptr;
  bytes_done = 0;
  bytes_at_last_step = 0;
  files_unzipped = 0;
  crc32_register = 0;

  // The configuration as the builder leaves it before filling it in.
  const sfx_config_block empty_block = {
      {'K', 'X', 'J', 0x01, 's', 'f', 'x', 0x02}, 0, 0, 0, 0, 0, 0, {}, 0, {}, 0, {}};
  config_block = empty_block;
  unzip_folder[0] = 0;
  own_path[0] = 0;
  custom_caption[0] = 0;
  option_text[0] = 0;
  prompt_text = nullptr;  // a block read_text_block made is dropped, not freed

  // The entry and the options of a run.
  entry_header = zip_entry_header{};
  output_path[0] = 0;
  current_output_name[0] = 0;
  message_buffer[0] = 0;
  overwrite_all = 0;
  password = nullptr;
  entry_encrypted = 0;
  check_byte_from_time = 0;
  crypt_keys[0] = crypt_keys[1] = crypt_keys[2] = 0;
  multi_disk_set = 0;
  disks_named_exe = 0;
  // Disks are counted from 1, so the start value is 1, not 0.
  current_disk = 1;
  auto_mode = 0;

  // What the main routine finds at start-up for the dialogs (the test
  // program has no main routine: none of it).
  dbcs_ui = 0;
  dbcs_font = nullptr;
  instance_handle = nullptr;
  new_shell = 0;
  sh_browse_for_folder = nullptr;
  sh_get_malloc = nullptr;
  sh_get_path_from_id_list = nullptr;

  // Messages still queued would reach the next test's message pump.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

void engine_state_snapshot() {
  before.current_folder = current_folder();
  before.drives = GetLogicalDrives();
  before.tmp = environment("TMP");
  before.temp = environment("TEMP");
  before.temp_names = folder_names(process_temp_folder());
  before.windows = thread_windows();
}

std::vector<std::string> engine_state_leftovers() {
  std::vector<std::string> left;
  // Only reports: nothing here resets a global, restores the folder or removes a file.
  if (recovery_point != nullptr) left.push_back("recovery_point still set");
  if (main_dialog != nullptr) left.push_back("main_dialog still set");
  if (meter_shown != 0) left.push_back("meter_shown still 1");
  if (extracting != 0) left.push_back("extracting still 1");
  if (output_file != 0) left.push_back("output_file still open");
  if (input_file != 0) left.push_back("input_file still open");
  if (memory_mode != 0) left.push_back("memory_mode still 1");
  if (GetLogicalDrives() != before.drives) left.push_back("drive letters changed");
  if (current_folder() != before.current_folder)
    left.push_back("current folder changed to " + current_folder());
  if (environment("TMP") != before.tmp) left.push_back("TMP changed to " + environment("TMP"));
  if (environment("TEMP") != before.temp) left.push_back("TEMP changed to " + environment("TEMP"));
  // Only names that are new since the snapshot count; names that vanished are not reported, and
  // the same holds for windows.
  for (const std::string &name : folder_names(process_temp_folder())) {
    if (!std::binary_search(before.temp_names.begin(), before.temp_names.end(), name))
      left.push_back("temporary file or folder " + name);
  }
  for (HWND window : thread_windows()) {
    if (!std::binary_search(before.windows.begin(), before.windows.end(), window))
      left.push_back(window_description(window));
  }
  return left;
}

void engine_state_restore() {
  // Only the outside state is undone here; drive letters and engine globals are left for the
  // report and for engine_state_reset.
  SetCurrentDirectoryA(before.current_folder.c_str());
  // Passing null deletes the variable, matching the "(unset)" that environment recorded.
  SetEnvironmentVariableA("TMP", before.tmp == "(unset)" ? nullptr : before.tmp.c_str());
  SetEnvironmentVariableA("TEMP", before.temp == "(unset)" ? nullptr : before.temp.c_str());
  for (HWND window : thread_windows()) {
    if (!std::binary_search(before.windows.begin(), before.windows.end(), window))
      DestroyWindow(window);
  }
  for (const std::string &name : folder_names(process_temp_folder())) {
    if (!std::binary_search(before.temp_names.begin(), before.temp_names.end(), name))
      remove_tree(process_temp_folder() + "\\" + name);
  }
}

void engine_resources_ready() {
  // Allocated zero-filled only when absent, then kept across tests, as engine_state_reset never
  // frees it.
  if (sliding_window == nullptr)
    sliding_window = static_cast<uint8_t *>(LocalAlloc(LMEM_ZEROINIT, WINDOW_ALLOCATION));
  // When only one of the two buffers exists it is freed, so allocate_io_buffers always makes both
  // together.
  if (input_buffer == nullptr || output_buffer == nullptr) {
    if (input_buffer != nullptr) LocalFree(input_buffer);
    if (output_buffer != nullptr) LocalFree(output_buffer);
    allocate_io_buffers();
  }
  build_crc32_table();
  assemble_signatures();
  if (message_base == nullptr) {
    // Start-up's own failures end in a box: none may come here.
    jmp_buf point;
    recovery_point = &point;
    if (setjmp(point) == 0) load_message_table();
    recovery_point = nullptr;
  }
}

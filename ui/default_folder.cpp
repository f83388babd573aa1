// The default destination folder: the value of TMP, else of TEMP, else a
// folder TEMP under the Windows folder, created when it is missing.
#include "ui/default_folder.h"

#include <windows.h>

#include "core/byte_routines.h"
#include "core/messages.h"
#include "core/output_paths.h"

namespace {

const uint32_t MSG_TEMP = 49;
const uint32_t ENV_VALUE_SIZE = 261;       // 260 characters and the terminator
const uint32_t WINDOWS_FOLDER_SIZE = 250;  // leaves room for "\TEMP" and the terminator
const uint32_t WORK_BUFFER_SIZE = 264;
const uint32_t TEMP_NAME_ROOM = 5;  // "TEMP" and the terminator

int is_separator_byte(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

int has_bad_dbcs_separator(const char *path) {
  if (path == nullptr || path[0] == 0) return 0;
  const char *p = path;
  while (*p != 0) {
    const char *next = CharNextA(p);
    if (next - p > 1 && (is_separator_byte(p[0]) || is_separator_byte(p[1]))) return 1;
    if (next == p) break;  // never loops on a character the system will not step over
    p = next;
  }
  return 0;
}

uint32_t get_env_var(const char *name, char *buffer, uint32_t size) {
  return GetEnvironmentVariableA(name, buffer, size);
}

int env_folder_usable(const char *name, char *buffer) {
  const uint32_t n = get_env_var(name, buffer, ENV_VALUE_SIZE);
  // A value that does not fit is reported by its needed size and leaves the
  // buffer unfilled: it is passed over like an unset one.
  if (n == 0 || n >= ENV_VALUE_SIZE) return 0;
  return buffer[0] != 0 && !has_bad_dbcs_separator(buffer);
}

int ensure_temp_subfolder(char *path) {
  append_separator(path);
  // The caller leaves room for the separator, "TEMP" and the terminator.
  copy_text(path + lstrlenA(path), message_text(MSG_TEMP), TEMP_NAME_ROOM);
  uint32_t attributes = 0;
  if (path_missing(path, &attributes)) return create_folder(path) == 0;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int windows_temp_folder(char *buffer) {
  const UINT n = GetWindowsDirectoryA(buffer, WINDOWS_FOLDER_SIZE);
  if (n == 0 || n >= WINDOWS_FOLDER_SIZE) return 0;
  if (!ensure_temp_subfolder(buffer)) return 0;
  return !has_bad_dbcs_separator(buffer);
}

int default_unzip_folder(char *output) {
  char work[WORK_BUFFER_SIZE] = {};
  if (!env_folder_usable("TMP", work) && !env_folder_usable("TEMP", work) &&
      !windows_temp_folder(work)) {
    return 0;
  }
  strip_trailing_separator(work);
  lstrcpyA(output, work);
  return 1;
}

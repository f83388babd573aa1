// The Help text, and starting the full archiver on the self-extracting file
// through the open command registered for it.
//
// The registered command decides which program runs, so only its program
// path is used: a quoted path whole up to its closing quotation mark, an
// unquoted one up to the end of its first ".exe" (never cut at a blank, which
// would start a planted C:\Program.exe). That program is started by its path,
// and only when the path is fully qualified and names an existing file; our
// own path, quoted, is its one argument.
#include "ui/full_archiver.h"

#include <windows.h>

#include "core/config_block.h"
#include "core/dialog_link.h"
#include "core/disk_names.h"
#include "core/message_buffer.h"
#include "core/messages.h"
#include "core/output_files.h"
#include "core/output_paths.h"
#include "core/recovery.h"

namespace {

const uint32_t MSG_ARCHIVER_NOT_FOUND = 27;
const uint32_t MSG_HELP = 38;
const int HELP_TEXT_SIZE = 520;      // the text's 259 characters, a 260-character name, NUL
const int COMMAND_VALUE_SIZE = 261;  // 260 characters and the terminator
const int COMMAND_LINE_SIZE = 2 * (OWN_PATH_LENGTH + 5) + 8;
const char ARCHIVER_KEY[] = "ombrix\\shell\\open\\command";

void show_not_found() {
  MessageBoxA(main_dialog, message_text(MSG_ARCHIVER_NOT_FOUND), message_title, MB_OK);
}

int is_blank(char c) {
  return c == ' ' || c == '\t';
}

int lower_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// The end of the first ".exe" (any case) that a blank or the end follows, or
// null when there is none.
const char *end_of_exe(const char *text) {
  for (const char *p = text; *p != 0; ++p) {
    if (p[0] == '.' && lower_ascii(p[1]) == 'e' && lower_ascii(p[2]) == 'x' &&
        lower_ascii(p[3]) == 'e' && (p[4] == 0 || is_blank(p[4])))
      return p + 4;
  }
  return nullptr;
}

// Copies the program path of the registered command into program. 0 when the
// command holds none (empty, or an unclosed quotation mark).
int take_program_path(const char *command, char *program) {
  while (is_blank(*command)) ++command;
  const char *start = command;
  const char *end;
  if (*command == '"') {
    start = command + 1;
    end = start;
    while (*end != 0 && *end != '"') ++end;
    if (*end != '"') return 0;
  } else {
    end = end_of_exe(command);
    if (end == nullptr) {
      // No ".exe": the whole value, less trailing blanks, must be the path.
      end = command + lstrlenA(command);
      while (end > command && is_blank(end[-1])) --end;
    }
  }
  const int length = static_cast<int>(end - start);
  if (length == 0) return 0;
  lstrcpynA(program, start, length + 1);
  return 1;
}

// "X:\..." or "\\server\share\...": a path that no search completes.
int is_fully_qualified(const char *path) {
  const int drive = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
  if (drive && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return 1;
  return path[0] == '\\' && path[1] == '\\' && path[2] != 0 && path[2] != '\\';
}

int names_existing_file(const char *path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Starts program by its path with command_line; 1 when it was started.
int run_command(const char *program, char *command_line) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION started = {};
  if (!CreateProcessA(program, command_line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started))
    return 0;
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return 1;
}

}  // namespace

void show_help() {
  char text[HELP_TEXT_SIZE];
  format_text(text, HELP_TEXT_SIZE, message_text(MSG_HELP), file_name_part(own_path));
  MessageBoxA(main_dialog, text, message_title, MB_OK);
}

int run_full_archiver() {
  if (GetKeyState(VK_SHIFT) < 0) {
    show_not_found();
    return 0;
  }

  // The stored value need not be terminated: it ends where the query says.
  char value[COMMAND_VALUE_SIZE + 1] = {};
  LONG size = COMMAND_VALUE_SIZE;
  if (RegQueryValueA(HKEY_CLASSES_ROOT, ARCHIVER_KEY, value, &size) != ERROR_SUCCESS) {
    show_not_found();
    return 0;
  }
  value[(size >= 0 && size <= COMMAND_VALUE_SIZE) ? size : 0] = 0;

  char program[COMMAND_VALUE_SIZE] = {};
  if (!take_program_path(value, program) || !is_fully_qualified(program) ||
      !names_existing_file(program)) {
    show_not_found();
    return 0;
  }

  // A set whose disks hold ".ZIP" files is handed over by that name.
  char archive[DISK_PATH_SIZE];
  const uint32_t flags = config_block.cfg_flags;
  if ((flags & SFX_FLAG_MULTI_DISK) != 0 && (flags & SFX_FLAG_EXE_DISKS) == 0)
    compose_disk_file_name(archive, own_path, ".zip");
  else
    lstrcpynA(archive, own_path, OWN_PATH_LENGTH + 1);

  char command_line[COMMAND_LINE_SIZE];
  format_text(command_line, COMMAND_LINE_SIZE, "\"%s\" \"%s\"", program, archive);
  return run_command(program, command_line);
}

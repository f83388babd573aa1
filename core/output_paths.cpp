// Output paths under the destination folder and the folders they need; the
// small path and file-system routines shared by the core and the dialogs.
//
// An entry name is always joined to the destination folder in its relative
// form, which keeps every path it leads to under that folder: leading and
// doubled separators and components of dots and blanks are dropped, and a
// name that names a device or a stream (a ':' or a reserved device name in
// any component) is refused.
#include "core/output_paths.h"

#include <windows.h>

#include "core/archive_walk.h"
#include "core/byte_routines.h"
#include "core/config_block.h"
#include "core/message_buffer.h"
#include "core/messages.h"
#include "core/recovery.h"

enum { MSG_CANT_CREATE_OUTPUT_FILE = 28, MSG_CANT_CREATE_FOLDER = 32, MSG_INVALID_DRIVE = 45 };

static int is_separator(char c) {
  return c == '\\' || c == '/';
}

static uint32_t text_length(const char *text, uint32_t limit) {
  uint32_t n = 0;
  while (n < limit && text[n] != 0) ++n;
  return n;
}

// Windows trims trailing dots and blanks from a name, so a component made
// only of them stands for "." or "..".
static int only_dots_and_blanks(const char *component, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) {
    if (component[i] != '.' && component[i] != ' ') return 0;
  }
  return 1;
}

static char upper_ascii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// The reserved names of the Win32 documentation on naming files, upper case.
// Each stands for a device in every folder.
static const char *const reserved_device_names[] = {"CON", "PRN",    "AUX",
                                                    "NUL", "CONIN$", "CONOUT$"};
// COM and LPT followed by one of these bytes: the digits 0 to 9, and the
// superscript digits one, two and three of the ANSI code page.
static const char device_number_bytes[] = "0123456789\xB9\xB2\xB3";

// 1 when the text of length bytes, compared without regard to the case of
// ASCII letters, is the upper-case name.
static int same_name(const char *text, uint32_t length, const char *name) {
  uint32_t i = 0;
  for (; i < length; ++i) {
    if (name[i] == 0 || upper_ascii(text[i]) != name[i]) return 0;
  }
  return name[i] == 0;
}

// A reserved device name, in any case, with any extension and with trailing
// dots and blanks: Windows opens the device for such a name, not a file.
// The name proper is what stands in front of the first dot, without the
// blanks at its end.
int is_reserved_device_name(const char *component, uint32_t length) {
  uint32_t n = 0;
  while (n < length && component[n] != '.') ++n;
  while (n > 0 && component[n - 1] == ' ') --n;
  for (const char *name : reserved_device_names) {
    if (same_name(component, n, name)) return 1;
  }
  if (n != 4) return 0;
  if (!same_name(component, 3, "COM") && !same_name(component, 3, "LPT")) return 0;
  for (const char *b = device_number_bytes; *b != 0; ++b) {
    if (component[3] == *b) return 1;
  }
  return 0;
}

// A component that no file or folder under the destination may carry: a ':'
// (a drive, or another file's data stream) or a device name.
static int component_refused(const char *component, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) {
    if (component[i] == ':') return 1;
  }
  return is_reserved_device_name(component, length);
}

// Writes the relative form of name into out (room bytes with the
// terminator): the kept components joined by '\', each followed by '\' when
// a separator followed it in the name. Empty components and components of
// dots and blanks are dropped; a last one of dots and blanks leaves the name
// without a file name. *refused becomes 1 when a kept component is refused.
static void relative_name(const char *name, char *out, uint32_t room, int *refused) {
  uint32_t length = 0;
  const char *p = name;
  for (;;) {
    const char *start = p;
    while (*p != 0 && !is_separator(*p)) ++p;
    uint32_t n = static_cast<uint32_t>(p - start);
    uint32_t separator_behind = *p != 0 ? 1 : 0;
    if (n != 0 && !only_dots_and_blanks(start, n)) {
      if (component_refused(start, n)) *refused = 1;
      if (length + n + separator_behind >= room) break;  // never with a valid name
      for (uint32_t i = 0; i < n; ++i) out[length++] = start[i];
      if (separator_behind) out[length++] = '\\';
    }
    if (!separator_behind) break;
    ++p;
  }
  out[length] = 0;
}

// Writes the destination folder followed by a separator into path and
// returns its length: where the entry name starts.
static uint32_t write_folder_prefix(char *path) {
  copy_text(path, unzip_folder, UNZIP_FOLDER_LENGTH + 1);
  append_separator(path);
  return text_length(path, UNZIP_FOLDER_LENGTH + 1);
}

int path_missing(const char *path, uint32_t *attributes) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path, &found);
  if (search == INVALID_HANDLE_VALUE) return 1;
  FindClose(search);
  if (attributes != nullptr && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *attributes = FILE_ATTRIBUTE_DIRECTORY;
  }
  return 0;
}

char *get_current_folder(char *buffer, uint32_t size) {
  GetCurrentDirectoryA(size, buffer);
  return buffer;
}

int create_folder(const char *path) {
  return CreateDirectoryA(path, nullptr) ? 0 : 1;
}

void strip_trailing_separator(char *path) {
  uint32_t n = lstrlenA(path);
  if (n > 2 && path[n - 1] == '\\' && path[n - 2] != '\\' && path[n - 2] != ':') path[n - 1] = 0;
}

void append_separator(char *path) {
  uint32_t n = lstrlenA(path);
  if (n != 0 && is_separator(path[n - 1])) return;
  path[n] = '\\';
  path[n + 1] = 0;
}

char *file_name_part(char *path) {
  char *name = path;
  if (path[0] == 0) return path;
  for (char *p = path + 1; *p != 0; ++p) {
    if (is_separator(*p)) name = p + 1;
  }
  return name;
}

const char *file_name_part(const char *path) {
  return file_name_part(const_cast<char *>(path));
}

int drive_is_valid(const char *path) {
  char root[4] = {path[0], ':', '\\', 0};
  return GetDriveTypeA(root) > DRIVE_NO_ROOT_DIR ? 1 : 0;
}

int compose_output_path() {
  char composed[MAX_OUTPUT_PATH_LENGTH + 1];
  uint32_t name_start = write_folder_prefix(composed);
  int refused = 0;
  relative_name(output_path, composed + name_start, sizeof composed - name_start, &refused);
  copy_text(output_path, composed, sizeof output_path);
  for (char *p = output_path; *p != 0; ++p) {
    if (*p == '/') *p = '\\';
  }
  if (refused) fatal_message(MSG_CANT_CREATE_OUTPUT_FILE, output_path);
  return 1;
}

int create_output_folders(entry_kind kind) {
  char level[MAX_OUTPUT_PATH_LENGTH + 1];
  // The kind is the caller's, never a value left behind by an earlier call:
  // a folder entry's name must not be taken for a composed path.
  const uint32_t name_start = write_folder_prefix(level);
  if (kind == FILE_ENTRY) {
    // output_path holds the path compose_output_path made of the name.
    copy_text(level, output_path, sizeof level);
  } else {
    // A folder entry: output_path holds the name as read.
    int refused = 0;  // reported at the level that carries the component
    relative_name(output_path, level + name_start, sizeof level - name_start, &refused);
  }

  if (level[0] != 0 && level[1] == ':' && !drive_is_valid(level)) {
    char letter[2] = {level[0], 0};
    fatal_message(MSG_INVALID_DRIVE, letter);
  }

  // A server path: the server and share levels are never probed or created.
  uint32_t position = 0;
  if (level[0] == '\\' && level[1] == '\\') {
    position = 2;
    while (level[position] != 0 && !is_separator(level[position])) ++position;
    if (level[position] != 0) {
      ++position;
      while (level[position] != 0 && !is_separator(level[position])) ++position;
    }
  }
  if (is_separator(level[position])) ++position;

  uint32_t end = static_cast<uint32_t>(file_name_part(level) - level);
  uint32_t component = position;
  for (uint32_t i = position; i < end; ++i) {
    if (!is_separator(level[i])) continue;
    level[i] = 0;
    // An empty level (two separators in a row) is the previous one again.
    if (i != component) {
      if (component >= name_start && component_refused(level + component, i - component)) {
        fatal_message(MSG_CANT_CREATE_FOLDER, level);
      }
      int bare_drive = i == 2 && level[1] == ':';
      if (!bare_drive && path_missing(level, nullptr) && create_folder(level) != 0) {
        fatal_message(MSG_CANT_CREATE_FOLDER, level);
      }
    }
    level[i] = '\\';
    component = i + 1;
  }
  return 1;
}

// Multi-disk sets: reading the disk number from the volume label, asking for
// the wanted disk, and opening that disk's file as the new input file.
#include "core/volumes.h"

#include <windows.h>

#include "core/archive_walk.h"
#include "core/disk_names.h"
#include "core/message_buffer.h"
#include "core/messages.h"
#include "core/output_files.h"
#include "core/output_paths.h"
#include "core/recovery.h"
#include "core/dialog_link.h"

enum { VOLUME_LABEL_SIZE = 32 };
static const uint32_t READ_FAILED = 0xFFFFFFFFu;  // _lread's answer to an error
enum { MSG_INSERT_DISK = 1, MSG_INSERT_LAST_DISK = 2, MSG_DISK_MISSING = 4 };

// Starts at 1. switch_to_next_disk asks for the disk after the one last found in the drive.
uint16_t current_disk = 1;
uint32_t multi_disk_set;
uint32_t disks_named_exe;

uint16_t read_volume_disk_number(const char *drive_root) {
  char label[VOLUME_LABEL_SIZE] = {};
  if (!GetVolumeInformationA(drive_root, label, sizeof label, nullptr, nullptr, nullptr, nullptr,
                             0))
    return NO_DISK_NUMBER;
  static const char prefix[] = "PKBACK#";
  for (int i = 0; i < 7; ++i)
    if (label[i] != prefix[i]) return NO_DISK_NUMBER;
  // For the label "PKBACK# 003", the scan stops at the blank, skips to the first digit and reads
  // 3. For "PKBACK#3" there is no blank or dot behind the prefix, so the result is NO_DISK_NUMBER.
  const char *p = label + 7;
  while (*p != '\0' && *p != ' ' && *p != '.') ++p;
  if (*p == '\0') return NO_DISK_NUMBER;
  while (*p != '\0' && (*p < '0' || *p > '9')) ++p;
  if (*p == '\0') return NO_DISK_NUMBER;
  uint16_t number = 0;
  while (*p >= '0' && *p <= '9') number = static_cast<uint16_t>(number * 10 + (*p++ - '0'));
  return number;
}

int confirm_ok_cancel(const char *text) {
  return MessageBoxA(main_dialog, text, message_title, MB_OKCANCEL) == IDOK ? 1 : 0;
}

void switch_to_disk(uint16_t wanted, uint32_t exe_files) {
  if (input_file != 0) {
    _lclose(input_file);
    input_file = 0;
  }
  // The drive is the first character of own_path: "A:" is used for the prompts and "A:\" for the
  // label query.
  const char drive_name[3] = {own_path[0], ':', '\0'};
  const char drive_root[4] = {own_path[0], ':', '\\', '\0'};

  for (;;) {
    uint16_t number = read_volume_disk_number(drive_root);
    while (number == NO_DISK_NUMBER) {
      format_message(MSG_DISK_MISSING, static_cast<int>(wanted));
      int answer = MessageBoxA(main_dialog, message_buffer, message_title,
                               MB_ABORTRETRYIGNORE | MB_ICONQUESTION);
      // Ignore takes the drive as holding the wanted disk without reading its label again.
      if (answer == IDIGNORE) {
        number = wanted;
      } else if (answer == IDRETRY) {
        number = read_volume_disk_number(drive_root);
      } else {
        // Abort, and a box the system could not show.
        abort_extraction();
      }
    }
    // current_disk follows whatever disk was found; the loop only ends once that disk equals
    // wanted.
    current_disk = number;
    if (number == wanted) break;
    if (wanted == 0)
      format_message(MSG_INSERT_LAST_DISK, drive_name);
    else
      format_message(MSG_INSERT_DISK, static_cast<int>(wanted), drive_name);
    // OK goes round to read the label again; Cancel ends the extraction.
    if (!confirm_ok_cancel(message_buffer)) abort_extraction();
  }

  char disk_path[DISK_PATH_SIZE];
  // The disk file's name comes from own_path, with the extension picked by exe_files.
  compose_disk_file_name(disk_path, own_path, exe_files ? ".EXE" : ".ZIP");

  HFILE file = _lopen(disk_path, OF_READ | OF_SHARE_DENY_WRITE);
  if (file == HFILE_ERROR) fatal_header_corrupt();
  input_file = file;
}

static void switch_to_next_disk() {
  switch_to_disk(static_cast<uint16_t>(current_disk + 1), disks_named_exe);
}

uint32_t read_entry_bytes(void *buffer, uint32_t count) {
  uint8_t *const bytes = static_cast<uint8_t *>(buffer);
  uint32_t got = _lread(input_file, bytes, count);
  // A single-disk archive, or a failed first read, gets _lread's answer unchanged.
  if (!multi_disk_set || got == READ_FAILED) return got;
  // Each further disk must bring something, so a set that has ended stops
  // here instead of asking for disk after disk.
  while (got < count) {
    // The next disk's file is read from its start into the rest of the buffer. For count 100 with
    // 40 bytes on this disk, the other 60 go to bytes + 40.
    switch_to_next_disk();
    const uint32_t n = _lread(input_file, bytes + got, count - got);
    if (n == READ_FAILED) return n;
    if (n == 0) break;
    got += n;
  }
  return got;
}

void skip_entry_bytes(uint32_t count) {
  if (!multi_disk_set) {
    skip_input_bytes(count);
    return;
  }
  for (;;) {
    // Seeking to the end moves the file pointer, so the loop either seeks back below or switches
    // to the next disk's file.
    const LONG current = _llseek(input_file, 0, FILE_CURRENT);
    const LONG end = _llseek(input_file, 0, FILE_END);
    if (current < 0 || end < 0) fatal_read_error(READ_ERR_DATA);
    const uint32_t left = end > current ? static_cast<uint32_t>(end - current) : 0;
    if (count <= left) {
      _llseek(input_file, current + static_cast<LONG>(count), FILE_BEGIN);
      return;
    }
    // For count 500 at offset 900 of a 1000-byte file, 100 bytes are left here, so the next disk's
    // file is entered 400 bytes in.
    count -= left;
    switch_to_next_disk();
  }
}

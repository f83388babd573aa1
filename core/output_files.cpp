// The file operations around one extracted file: the overwrite question, the
// creation of the output file and its date and time; and the opening of the
// program's own file at start-up.
#include "core/output_files.h"

#include <stdint.h>
#include <windows.h>

#include "core/archive_walk.h"
#include "core/byte_routines.h"
#include "core/entry_data.h"
#include "core/message_buffer.h"
#include "core/messages.h"
#include "core/output_paths.h"
#include "core/recovery.h"
#include "core/dialog_link.h"

enum { MSG_OVERWRITE_QUESTION = 16, MSG_CANT_CREATE_OUTPUT_FILE = 28, QUESTION_SIZE = 500 };
static const uint32_t HIGHEST_SEEK_TARGET = 0x7FFFFFFF;  // the largest position a seek can reach

int32_t output_file;
int32_t input_file;
char own_path[OWN_PATH_LENGTH + 1];
uint32_t overwrite_all;

static void copy_output_path_to_name() {
  copy_text(current_output_name, output_path, sizeof current_output_name);
}

int confirm_overwrite() {
  if (overwrite_all) return 1;
  if (path_missing(output_path, nullptr)) return 1;

  // The meter stands at the progress so far while the question waits.
  if (meter_shown) {
    SendDlgItemMessageA(main_dialog, CTL_METER, METER_SET_POS, meter_position(), 0);
    InvalidateRect(GetDlgItem(main_dialog, CTL_METER), nullptr, FALSE);
    UpdateWindow(main_dialog);
  }

  copy_output_path_to_name();
  char question[QUESTION_SIZE];
  format_text(question, sizeof question, message_text(MSG_OVERWRITE_QUESTION), current_output_name);
  int answer = MessageBoxA(main_dialog, question, message_title, MB_YESNOCANCEL);
  if (answer == IDCANCEL) recover(RECOVER_CANCELLED);
  return answer == IDYES ? 1 : 0;
}

void create_output_file() {
  copy_output_path_to_name();
  HFILE file = _lcreat(current_output_name, 0);
  if (file == HFILE_ERROR) {
    output_file = 0;  // nothing is open: nobody may close it later
    fatal_message(MSG_CANT_CREATE_OUTPUT_FILE, current_output_name);
  }
  output_file = file;
}

void set_output_file_times() {
  set_file_times_from_dos(output_file, entry_header.mod_date, entry_header.mod_time);
}

// Brings each field of the DOS date and time into its range (the day is not
// compared with its month), takes the result as local time and sets it as all
// three times of the file. A date the system rejects sets nothing.
int set_file_times_from_dos(int32_t file, uint16_t dos_date, uint16_t dos_time) {
  uint16_t seconds = dos_time & 0x1F;
  uint16_t minutes = (dos_time >> 5) & 0x3F;
  uint16_t hours = (dos_time >> 11) & 0x1F;
  if (seconds > 29) seconds = 29;
  if (minutes > 59) minutes = 59;
  if (hours > 23) hours = 23;
  uint16_t day = dos_date & 0x1F;
  uint16_t month = (dos_date >> 5) & 0x0F;
  uint16_t year = dos_date & 0xFE00;
  if (day == 0) day = 1;
  if (month == 0) month = 1;
  if (month > 12) month = 12;
  WORD time = static_cast<WORD>((hours << 11) | (minutes << 5) | seconds);
  WORD date = static_cast<WORD>(year | (month << 5) | day);

  FILETIME local;
  FILETIME universal;
  if (DosDateTimeToFileTime(date, time, &local) && LocalFileTimeToFileTime(&local, &universal)) {
    SetFileTime(reinterpret_cast<HANDLE>(static_cast<intptr_t>(file)), &universal, &universal,
                &universal);
  }
  return 1;
}

void open_own_file() {
  HFILE file = _lopen(own_path, OF_READ | OF_SHARE_DENY_WRITE);
  if (file == HFILE_ERROR) {
    input_file = 0;
    fatal_header_corrupt();
  }
  input_file = file;
}

int seek_input_to(uint32_t offset) {
  if (offset > HIGHEST_SEEK_TARGET) return 0;
  const LONG target = static_cast<LONG>(offset);
  return _llseek(input_file, target, FILE_BEGIN) == target ? 1 : 0;
}

// Output files, their times, the overwrite question, and the own input file.
#pragma once
#include <stdint.h>

enum { OWN_PATH_LENGTH = 260 };

extern int32_t output_file;  // 0 while no output file is open
extern int32_t input_file;   // the file the archive is read from
extern char own_path[OWN_PATH_LENGTH + 1];
extern uint32_t overwrite_all;

// The overwrite question for output_path: 1 to write the entry (overwrite_all,
// nothing there, or Yes), 0 to skip it (No). Cancel ends through the
// recovery point with RECOVER_CANCELLED.
int confirm_overwrite();
// Copies output_path into current_output_name and creates (or empties) that
// file into output_file. Failure ends through the recovery point (message 28)
// with output_file 0.
void create_output_file();
// Gives output_file the entry header's DOS date and time (clamped).
void set_output_file_times();
// Sets the three times of the open file to the DOS date and time, clamped
// field by field and taken as local time; a date the system rejects sets
// nothing. Returns 1.
int set_file_times_from_dos(int32_t file, uint16_t dos_date, uint16_t dos_time);
// Opens own_path for reading, writing denied to others, into input_file.
// Failure ends through the recovery point (header corrupt) with input_file 0.
void open_own_file();
// Moves input_file to the absolute offset; 1 when it stands there, else 0.
// An offset above 0x7FFFFFFF is refused before any seek: _llseek takes a
// signed distance and answers -1 on failure, so a target of 0xFFFFFFFF
// would be taken for success.
int seek_input_to(uint32_t offset);

// Output files, their times, the overwrite question, and the own input file.
#pragma once
#include <stdint.h>

enum { OWN_PATH_LENGTH = 260 };

extern int32_t output_file;  // 0 while no output file is open
extern int32_t input_file;   // the file the archive is read from
extern char own_path[OWN_PATH_LENGTH + 1];
extern uint32_t overwrite_all;

int confirm_overwrite();
void create_output_file();
void set_output_file_times();
int set_file_times_from_dos(int32_t file, uint16_t dos_date, uint16_t dos_time);
void open_own_file();
// Moves input_file to the absolute offset; 1 when it stands there, else 0.
// An offset above 0x7FFFFFFF is refused before any seek: _llseek takes a
// signed distance and answers -1 on failure, so a target of 0xFFFFFFFF
// would be taken for success.
int seek_input_to(uint32_t offset);

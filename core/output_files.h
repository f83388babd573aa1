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

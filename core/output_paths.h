// Output paths under the destination folder, the folders they need, and the
// small path routines shared by the core and the dialogs.
#pragma once
#include <stdint.h>

int path_missing(const char *path, uint32_t *attributes);
char *get_current_folder(char *buffer, uint32_t size);
int create_folder(const char *path);
void strip_trailing_separator(char *path);
void append_separator(char *path);
char *file_name_part(char *path);
const char *file_name_part(const char *path);
int drive_is_valid(const char *path);
// What an entry is: a folder entry's name ends in '/' or '\' (Part 2.103);
// every other name, the empty one included, is a file entry's.
enum entry_kind { FILE_ENTRY = 0, FOLDER_ENTRY = 1 };

// 1 when the component (length bytes, no separator in it) names a device in
// every folder: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9 and LPT0
// to LPT9, and COM and LPT followed by a superscript one, two or three (the
// ANSI bytes 0xB9, 0xB2, 0xB3), in any case, followed or not by an
// extension, with or without trailing dots and blanks; else 0.
int is_reserved_device_name(const char *component, uint32_t length);

int compose_output_path();
// Creates the missing folders of the output path. For a FILE_ENTRY,
// output_path holds the path composed by compose_output_path and the levels
// end in front of its file name; for a FOLDER_ENTRY it holds the entry name
// as read, and the folder itself is the last level. The caller says which:
// nothing here depends on what an earlier call left behind.
int create_output_folders(entry_kind kind);

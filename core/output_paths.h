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
int compose_output_path();
int create_output_folders();

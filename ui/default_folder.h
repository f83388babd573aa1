// The default destination folder: TMP, else TEMP, else a TEMP folder under
// the Windows folder.
#pragma once
#include <stdint.h>

// 1 when a double-byte character of path has "/" or "\" as its lead or trail
// byte; 0 otherwise and for a null or empty path.
int has_bad_dbcs_separator(const char *path);
// The count GetEnvironmentVariableA returns (0 when the variable is not set).
uint32_t get_env_var(const char *name, char *buffer, uint32_t size);
// 1 when the variable holds a usable folder (buffer: 261 bytes), else 0.
int env_folder_usable(const char *name, char *buffer);
// Extends path by a separator and "TEMP"; 1 when that folder exists or was
// created, 0 when it cannot be had or is a plain file.
int ensure_temp_subfolder(char *path);
// 1 with the Windows folder's TEMP folder in buffer (at least 255 bytes).
int windows_temp_folder(char *buffer);
// 1 with the default folder in output (261 bytes); 0 with output untouched.
int default_unzip_folder(char *output);

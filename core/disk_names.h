// The names of a multi-disk set's files: the own path with the extension of
// its file name replaced.
#pragma once
#include "core/output_files.h"

enum { DISK_PATH_SIZE = OWN_PATH_LENGTH + 5 };  // a path, a new extension and the terminator

// Copies path (at most OWN_PATH_LENGTH characters) into destination
// (DISK_PATH_SIZE bytes) with the last extension of its file name replaced by
// extension (".EXE", ".ZIP", ".zip"), or extension appended when the file
// name has none. Returns destination.
char *compose_disk_file_name(char *destination, const char *path, const char *extension);

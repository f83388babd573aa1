// Output paths under the destination folder, the folders they need, and the
// small path routines shared by the core and the dialogs.
#pragma once
#include <stdint.h>

// Routines marked "ends through the recovery point" show their error box
// through fatal_error and do not return on failure.

// 1 when FindFirstFileA finds nothing at path, else 0; for a folder found,
// *attributes (when given) becomes 0x10, otherwise it is left as it was.
int path_missing(const char *path, uint32_t *attributes);
// GetCurrentDirectoryA(size, buffer); returns buffer.
char *get_current_folder(char *buffer, uint32_t size);
// Creates one folder (its parent must exist): 0 on success, 1 on failure.
int create_folder(const char *path);
// Removes one trailing '\' from a path longer than 2 characters unless a
// '\' or ':' stands in front of it; a trailing '/' stays.
void strip_trailing_separator(char *path);
// Appends '\' unless the path is non-empty and ends in '\' or '/'.
void append_separator(char *path);
// The text behind the last '\' or '/' (the first character never counts as
// one); the whole path without one; the empty text when the path ends in one.
char *file_name_part(char *path);
const char *file_name_part(const char *path);
// 1 when GetDriveTypeA knows the root of the drive letter path[0], else 0.
int drive_is_valid(const char *path);
// What an entry is: a folder entry's name ends in '/' or '\';
// every other name, the empty one included, is a file entry's.
enum entry_kind { FILE_ENTRY = 0, FOLDER_ENTRY = 1 };

// 1 when the component (length bytes, no separator in it) names a device in
// every folder: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9 and LPT0
// to LPT9, and COM and LPT followed by a superscript one, two or three (the
// ANSI bytes 0xB9, 0xB2, 0xB3), in any case, followed or not by an
// extension, with or without trailing dots and blanks; else 0.
int is_reserved_device_name(const char *component, uint32_t length);

// Replaces the entry name in output_path by the output path under
// unzip_folder: the name's relative form (leading and doubled separators and
// components of dots and blanks dropped), '/' made '\\'. Returns 1. A name
// with a ':' or a reserved device name in a component ends through the
// recovery point (message 28).
int compose_output_path();
// Creates the missing folders of the output path. For a FILE_ENTRY,
// output_path holds the path composed by compose_output_path and the levels
// end in front of its file name; for a FOLDER_ENTRY it holds the entry name
// as read, and the folder itself is the last level. The caller says which:
// nothing here depends on what an earlier call left behind. Returns 1. An
// invalid drive (message 45) and a level that cannot be made or carries a
// refused component (message 32) end through the recovery point.
int create_output_folders(entry_kind kind);

// Scratch folders for the Windows-side tests that touch the file system.
#pragma once
#include <string>
#include <vector>

// A fresh, empty folder under the system's temporary folder, named after tag
// and the process; its path has no trailing separator.
std::string make_temp_folder(const char *tag);
// Removes a folder with everything in it; missing paths are ignored.
void remove_tree(const std::string &path);
// A plain folder: the folder attribute alone, as CreateDirectoryA makes one
// (read-only, hidden or system folders do not count).
bool is_folder(const std::string &path);
bool is_file(const std::string &path);
// Writes text into a new file (replacing an old one).
void write_file(const std::string &path, const std::string &text);
// The names in a folder, "." and ".." left out, sorted.
std::vector<std::string> folder_names(const std::string &path);

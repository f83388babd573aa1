/*
 * Scratch-folder helpers built on the ANSI Win32 file calls. make_temp_folder names a folder after
 * a tag and the process id, and clears any earlier folder of that name with remove_tree, which
 * walks depth-first through folder_names. No helper reports failure: write_file returns silently
 * when it cannot open the file, and the results of creation and removal are ignored.
 */
#include "tests/support/win_temp_folder.h"

#include <windows.h>

#include <algorithm>

std::string make_temp_folder(const char *tag) {
  char base[MAX_PATH];
  GetTempPathA(sizeof base, base);
  // For example, tag "crypt" in process 1234 gives "<temp path>sfx_crypt_1234"; GetTempPathA's
  // result already ends in a backslash.
  std::string path = std::string(base) + "sfx_" + tag + "_" + std::to_string(GetCurrentProcessId());
  remove_tree(path);
  CreateDirectoryA(path.c_str(), nullptr);
  return path;
}

void remove_tree(const std::string &path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    // Clearing the attributes first lets read-only files be deleted.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
    return;
  }
  // Children are removed first because RemoveDirectoryA removes only empty folders.
  for (const std::string &name : folder_names(path)) remove_tree(path + "\\" + name);
  RemoveDirectoryA(path.c_str());
}

bool is_folder(const std::string &path) {
  // Exact equality, so any other attribute bit makes this false.
  return GetFileAttributesA(path.c_str()) == FILE_ATTRIBUTE_DIRECTORY;
}

bool is_file(const std::string &path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void write_file(const std::string &path, const std::string &text) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

std::vector<std::string> folder_names(const std::string &path) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  // Sorted so that results do not depend on the order the search returns.
  std::sort(names.begin(), names.end());
  return names;
}

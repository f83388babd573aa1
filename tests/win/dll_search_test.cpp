// The narrowed DLL search: a DLL planted beside the program or in the
// current folder is no longer found by its name; the system folder still is.
#include <windows.h>

#include <stdio.h>

#include <string>

#include <gtest/gtest.h>

#include "core/dll_search.h"
#include "tests/support/win_temp_folder.h"

namespace {

// The folder that holds this test program, where the build puts planted_dll.dll.
std::string program_folder() {
  char path[MAX_PATH];
  const std::string own(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
  return own.substr(0, own.rfind('\\'));
}

// Loads a DLL by its name alone; true when found. The planted DLL leaves a
// marker file beside itself when loaded, which is removed again.
bool loads_by_name(const char *name) {
  HMODULE module = LoadLibraryA(name);
  if (module == nullptr) return false;
  char path[MAX_PATH];
  const std::string marker =
      std::string(path, GetModuleFileNameA(module, path, MAX_PATH)) + ".loaded";
  FreeLibrary(module);
  DeleteFileA(marker.c_str());
  return true;
}

// The narrowing cannot be undone within a process (no call gives back the
// search order a process starts with), so the loads run in a child process of
// GoogleTest's, which reports by its exit code and output. It plants a copy
// in a folder of its own, which it makes current, and removes what it made.
void load_plants_before_and_after() {
  const std::string current = make_temp_folder("dll_search");
  const std::string beside = program_folder() + "\\planted_dll.dll";
  if (!CopyFileA(beside.c_str(), (current + "\\planted_here.dll").c_str(), FALSE) ||
      !SetCurrentDirectoryA(current.c_str()))
    ExitProcess(100);
  int faults = 0;
  auto expect_load = [&faults](const char *name, bool found, const char *what) {
    if (loads_by_name(name) == found) return;
    fprintf(stderr, "%s\n", what);
    ++faults;
  };
  // Before: both plants are found, so the test can fail.
  expect_load("planted_dll.dll", true, "before: not found beside the program");
  expect_load("planted_here.dll", true, "before: not found in the current folder");
  restrict_dll_search();
  expect_load("planted_dll.dll", false, "after: found beside the program");
  expect_load("planted_here.dll", false, "after: found in the current folder");
  expect_load("version.dll", true, "after: a system DLL is no longer found");
  fflush(stderr);
  SetCurrentDirectoryA(program_folder().c_str());
  remove_tree(current);
  // The child's own temporary folder, which the test program's main routine
  // made and TMP names, would outlive it too.
  char own_temp[MAX_PATH] = {};
  if (GetEnvironmentVariableA("TMP", own_temp, MAX_PATH) < MAX_PATH) remove_tree(own_temp);
  ExitProcess(faults);
}

TEST(DllSearch, PlantedDllsAreNotFoundByNameAfterTheSearchIsNarrowed) {
  EXPECT_EXIT(load_plants_before_and_after(), ::testing::ExitedWithCode(0), "");
}

}  // namespace

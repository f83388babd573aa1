// The narrowed DLL search: a DLL planted beside the program or in the
// current folder is no longer found by its name; the system folder still is.
#include <windows.h>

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

// Puts back what the test changes: the current folder, and the search as far
// as the system lets a process widen it again (the default folders: the
// program's folder and the system folder, with no folder of SetDllDirectory).
class search_state_restored {
 public:
  search_state_restored() { GetCurrentDirectoryA(MAX_PATH, current_); }
  ~search_state_restored() {
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    SetDllDirectoryA(nullptr);
    SetCurrentDirectoryA(current_);
  }

 private:
  char current_[MAX_PATH] = {};
};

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

TEST(DllSearch, PlantedDllsAreNotFoundByNameAfterTheSearchIsNarrowed) {
  const std::string beside = program_folder() + "\\planted_dll.dll";
  const std::string current = make_temp_folder("dll_search");
  ASSERT_TRUE(CopyFileA(beside.c_str(), (current + "\\planted_here.dll").c_str(), FALSE));
  {
    search_state_restored restore;
    ASSERT_TRUE(SetCurrentDirectoryA(current.c_str()));
    // Before: both plants are found, so the test can fail.
    ASSERT_TRUE(loads_by_name("planted_dll.dll")) << beside;
    ASSERT_TRUE(loads_by_name("planted_here.dll")) << current;

    restrict_dll_search();
    EXPECT_FALSE(loads_by_name("planted_dll.dll")) << "found beside the program";
    EXPECT_FALSE(loads_by_name("planted_here.dll")) << "found in the current folder";
    EXPECT_TRUE(loads_by_name("version.dll")) << "a system DLL is no longer found";
  }
  remove_tree(current);
}

}  // namespace

// The process's DLL search.
#include "core/dll_search.h"

#include <windows.h>

// The platform's value for LOAD_LIBRARY_SEARCH_SYSTEM32.
enum { LOAD_LIBRARY_SEARCH_SYSTEM32_FLAG = 0x800 };

// Both calls are looked up, since older systems lack them.
void restrict_dll_search() {
  typedef BOOL(WINAPI * set_default_dll_directories_proc)(DWORD);
  typedef BOOL(WINAPI * set_dll_directory_proc)(const char *);
  // kernel32 is mapped into every process, so no load is needed.
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  auto set_default = reinterpret_cast<set_default_dll_directories_proc>(
      reinterpret_cast<void *>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (set_default != nullptr) set_default(LOAD_LIBRARY_SEARCH_SYSTEM32_FLAG);
  auto set_directory = reinterpret_cast<set_dll_directory_proc>(
      reinterpret_cast<void *>(GetProcAddress(kernel, "SetDllDirectoryA")));
  // An empty string removes the current folder from the search order.
  if (set_directory != nullptr) set_directory("");
}

// A small program that the end-to-end tests start or let the stub start:
// with "load-shell32" it loads "shell32.dll" by its bare name (showing that
// a planted copy is found), otherwise it stands in for the full archiver and
// writes its command line to its own path with ".cmdline" appended.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR arguments, int) {
  if (lstrcmpA(arguments, "load-shell32") == 0) {
    LoadLibraryA("shell32.dll");
    return 0;
  }
  char path[MAX_PATH + 16];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  lstrcpyA(path + length, ".cmdline");
  HANDLE out = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 1;
  const char *line = GetCommandLineA();
  DWORD written = 0;
  WriteFile(out, line, lstrlenA(line), &written, nullptr);
  CloseHandle(out);
  return 0;
}

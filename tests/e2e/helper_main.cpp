// A small program that the end-to-end tests start or let the stub start:
// with "load-shell32" it loads "shell32.dll" by its bare name (showing that
// a planted copy is found), otherwise it stands in for the full archiver and
// writes its command line to its own path with ".cmdline" appended (under
// another name first, so that a reader never sees half of it).
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR arguments, int) {
  if (lstrcmpA(arguments, "load-shell32") == 0) {
    LoadLibraryA("shell32.dll");
    return 0;
  }
  char path[MAX_PATH + 16], partial[MAX_PATH + 24];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  lstrcpyA(path + length, ".cmdline");
  wsprintfA(partial, "%s.part", path);
  HANDLE out = CreateFileA(partial, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 1;
  const char *line = GetCommandLineA();
  DWORD written = 0;
  WriteFile(out, line, lstrlenA(line), &written, nullptr);
  CloseHandle(out);
  MoveFileExA(partial, path, MOVEFILE_REPLACE_EXISTING);
  return 0;
}

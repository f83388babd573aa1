// Stands in for an outside program that the stub starts: writes its own
// module path, its command line and its process id, one line each, to the
// file named by the environment variable SFX_RECORD_FILE, then ends. (The
// test waits for its end by the id.)
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char record[MAX_PATH] = {};
  if (GetEnvironmentVariableA("SFX_RECORD_FILE", record, sizeof record) == 0) return 1;
  char module[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, module, sizeof module);

  // Written under another name first, so the reader never sees half a record.
  char partial[MAX_PATH + 8];
  wsprintfA(partial, "%s.part", record);
  HANDLE file = CreateFileA(partial, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written;
  const char *command_line = GetCommandLineA();
  WriteFile(file, module, lstrlenA(module), &written, nullptr);
  WriteFile(file, "\n", 1, &written, nullptr);
  WriteFile(file, command_line, lstrlenA(command_line), &written, nullptr);
  WriteFile(file, "\n", 1, &written, nullptr);
  char id[16];
  WriteFile(file, id, wsprintfA(id, "%lu\n", GetCurrentProcessId()), &written, nullptr);
  CloseHandle(file);
  MoveFileExA(partial, record, MOVEFILE_REPLACE_EXISTING);
  return 0;
}

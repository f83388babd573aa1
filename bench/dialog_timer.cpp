// Measures how long a self-extracting file takes from its start to its main
// dialog: starts it the given number of times, waits for a visible top-level
// window of it whose title begins with the dialog's, closes it, and prints
// each time and their median in milliseconds.
// Usage: dialog_timer RUNS PROGRAM
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct search {
  DWORD process;
  HWND found;
};

BOOL CALLBACK visit(HWND window, LPARAM param) {
  search *s = reinterpret_cast<search *>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char title[256];
  if (owner == s->process && IsWindowVisible(window) && GetWindowTextA(window, title, 256) &&
      std::string(title).rfind("Ombrix Self-Extractor - ", 0) == 0) {
    s->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) return 2;
  const int runs = std::atoi(argv[1]);
  std::string line = std::string("\"") + argv[2] + "\"";
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::vector<char> command(line.begin(), line.end());
    command.push_back('\0');
    LARGE_INTEGER start, now;
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(argv[2], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
      return 1;
    search s{process.dwProcessId, nullptr};
    while (!s.found && WaitForSingleObject(process.hProcess, 1) == WAIT_TIMEOUT)
      EnumWindows(visit, reinterpret_cast<LPARAM>(&s));
    QueryPerformanceCounter(&now);
    if (s.found) {
      times.push_back(1000.0 * (now.QuadPart - start.QuadPart) / frequency.QuadPart);
      PostMessageA(s.found, WM_COMMAND, IDCANCEL, 0);
    }
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0)
      TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (!s.found) return 1;
  }
  for (double t : times) std::printf("%.1f ", t);
  std::sort(times.begin(), times.end());
  std::printf("\nmedian %.1f ms\n", times[times.size() / 2]);
  return 0;
}

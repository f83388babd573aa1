// A DLL that the end-to-end tests hook into the stub's thread, to see every
// text the main dialog's status line receives, also the last one, which the
// dialog may take along when it ends at once: install_status_spy(thread)
// sets a hook on that thread whose procedure, running inside the stub,
// appends each such text and a line feed to the file that the stub's
// environment variable E2E_STATUS_LOG names.
#include <windows.h>

namespace {

const int CTL_STATUS = 109;
HINSTANCE spy_module;

void append_to_log(const char *text) {
  char path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableA("E2E_STATUS_LOG", path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  HANDLE log = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, 0, nullptr);
  if (log == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(log, text, lstrlenA(text), &written, nullptr);
  WriteFile(log, "\n", 1, &written, nullptr);
  CloseHandle(log);
}

LRESULT CALLBACK watch_status(int code, WPARAM wparam, LPARAM lparam) {
  const CWPSTRUCT *call = reinterpret_cast<const CWPSTRUCT *>(lparam);
  if (code == HC_ACTION && call->message == WM_SETTEXT && GetDlgCtrlID(call->hwnd) == CTL_STATUS)
    append_to_log(reinterpret_cast<const char *>(call->lParam));
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

extern "C" __declspec(dllexport) HHOOK install_status_spy(DWORD thread) {
  return SetWindowsHookExA(WH_CALLWNDPROC, watch_status, spy_module, thread);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) spy_module = instance;
  return TRUE;
}

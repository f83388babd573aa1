// A DLL that the end-to-end tests hook into the stub's thread, to see every
// text the main dialog's status line receives, also the last one, which the
// dialog may take along when it ends at once: install_status_spy(thread)
// sets a hook on that thread whose procedure, running inside the stub,
// appends each such text and a line feed to the file that the stub's
// environment variable E2E_STATUS_LOG names. install_font_spy(thread) sets
// a hook that, when a window of that thread is sent WM_NULL with
// kReportFonts, writes the face name of the font of that window and of each
// of its controls, one line each ("<control id> <face>", id 0 for the
// window itself), to the file that E2E_FONT_LOG names.
#include <windows.h>

namespace {

const int CTL_STATUS = 109;
const WPARAM kReportFonts = 0x464F4E54;
HINSTANCE spy_module;

void append_to_log(const char *text, const char *variable = "E2E_STATUS_LOG") {
  char path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableA(variable, path, MAX_PATH);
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

// One line for a window: its control id and the face of its font
// ("(system)" when it has none of its own).
void log_font(HWND window, int id) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
  LOGFONTA face = {};
  if (font == nullptr || GetObjectA(font, sizeof face, &face) == 0)
    lstrcpyA(face.lfFaceName, "(system)");
  char line[64 + LF_FACESIZE];
  wsprintfA(line, "%d %s", id, face.lfFaceName);
  append_to_log(line, "E2E_FONT_LOG");
}

BOOL CALLBACK log_control_font(HWND control, LPARAM) {
  log_font(control, GetDlgCtrlID(control));
  return TRUE;
}

LRESULT CALLBACK report_fonts(int code, WPARAM wparam, LPARAM lparam) {
  const CWPSTRUCT *call = reinterpret_cast<const CWPSTRUCT *>(lparam);
  if (code == HC_ACTION && call->message == WM_NULL && call->wParam == kReportFonts) {
    log_font(call->hwnd, 0);
    EnumChildWindows(call->hwnd, log_control_font, 0);
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

extern "C" __declspec(dllexport) HHOOK install_status_spy(DWORD thread) {
  return SetWindowsHookExA(WH_CALLWNDPROC, watch_status, spy_module, thread);
}

extern "C" __declspec(dllexport) HHOOK install_font_spy(DWORD thread) {
  return SetWindowsHookExA(WH_CALLWNDPROC, report_fonts, spy_module, thread);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) spy_module = instance;
  return TRUE;
}

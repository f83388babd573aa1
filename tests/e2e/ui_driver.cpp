/*
 * Launches a program with a chosen command line, folder and environment, then finds and operates
 * its top-level windows from outside. start fills the PROCESS_INFORMATION that resume, running,
 * wait_exit, end and the destructor all use. Both window searches send a window_search record
 * through EnumWindows: a title search stops at the first exact match, and a title list collects
 * every visible window. Reads use sends with a five-second timeout, so a hung program cannot block
 * the driver indefinitely. Clicks, characters and keys are posted.
 */
#include "tests/e2e/ui_driver.h"

#include <winternl.h>

#include <cstddef>
#include <cstdio>

namespace {

// This process's environment with the changes applied, as a block of
// "NAME=value" strings ending in an empty one.
std::string environment_block(const std::map<std::string, std::string> &changes) {
  // The map drops duplicate names and writes the block in sorted byte order.
  std::map<std::string, std::string> variables;
  char *block = GetEnvironmentStringsA();
  for (const char *p = block; *p; p += lstrlenA(p) + 1) {
    std::string entry = p;
    // With the search starting at index 1, "=C:=C:\x" splits into the name "=C:" and the value
    // "C:\x".
    size_t eq = entry.find('=', 1);  // "=C:=C:\..." entries start with '='
    // Entries with no '=' after their first character are dropped.
    if (eq == std::string::npos) continue;
    variables[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  FreeEnvironmentStringsA(block);
  for (const auto &change : changes) {
    // Names are case-insensitive: drop every spelling of the name first.
    for (auto it = variables.begin(); it != variables.end();) {
      // A change for "path" first removes a stored "Path", then stores its own spelling.
      if (lstrcmpiA(it->first.c_str(), change.first.c_str()) == 0)
        it = variables.erase(it);
      else
        ++it;
    }
    // An empty value only removes the variable.
    if (!change.second.empty()) variables[change.first] = change.second;
  }
  std::string out;
  for (const auto &v : variables) out += v.first + "=" + v.second + '\0';
  // The extra NUL after the last entry's own terminator ends the block.
  out += '\0';
  return out;
}

// Empties the command line of a process that has not run yet: its length
// in the process parameters, and the text itself.
bool empty_command_line(HANDLE process) {
  typedef LONG(WINAPI * query_proc)(HANDLE, PROCESSINFOCLASS, void *, ULONG, ULONG *);
  // A missing export leaves query null, and the function returns false.
  auto query = reinterpret_cast<query_proc>(reinterpret_cast<void *>(
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
  PROCESS_BASIC_INFORMATION basic{};
  PEB peb{};
  RTL_USER_PROCESS_PARAMETERS parameters{};
  // Each read depends on the one before: PEB address, then the PEB, then a copy of the parameters
  // block. The first failure returns false.
  if (!query || query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0 ||
      !ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof peb, nullptr) ||
      !ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof parameters, nullptr))
    return false;
  const USHORT none = 0;
  // This address lies in the child's memory, at the Length of the CommandLine inside its
  // parameters.
  char *length = reinterpret_cast<char *>(peb.ProcessParameters) +
                 offsetof(RTL_USER_PROCESS_PARAMETERS, CommandLine) +
                 offsetof(UNICODE_STRING, Length);
  // Writes a zero length and a zero first character. If the first write fails, the second is not
  // tried.
  return WriteProcessMemory(process, length, &none, sizeof none, nullptr) &&
         WriteProcessMemory(process, parameters.CommandLine.Buffer, &none, sizeof none, nullptr);
}

// A non-null title makes the search stop at a match, and a non-null titles collects every title.
// Either may be null.
struct window_search {
  DWORD process;
  const std::string *title;
  HWND found;
  std::vector<std::string> *titles;
};

// Returning FALSE stops EnumWindows at the first visible window of the process whose text equals
// the title. Other processes' windows and hidden windows are passed over.
BOOL CALLBACK visit_window(HWND window, LPARAM param) {
  window_search *search = reinterpret_cast<window_search *>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->process || !IsWindowVisible(window)) return TRUE;
  std::string text = window_text(window);
  if (search->titles) search->titles->push_back(text);
  if (search->title && text == *search->title) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

driven_program::~driven_program() {
  // A zero hProcess means no process was created. After start reports a failure past creation, the
  // process is still ended and its handles closed here.
  if (process_.hProcess) {
    end();
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
}

void driven_program::end() {
  if (running()) {
    TerminateProcess(process_.hProcess, 1);
    // The wait is capped at 5 s, and its result is ignored.
    WaitForSingleObject(process_.hProcess, 5000);
  }
}

bool driven_program::start(const std::string &exe, const launch_options &options, bool suspended) {
  // For exe C:\p.exe and arguments -x the line is "C:\p.exe" -x, with quotes around the path. With
  // whole_line the arguments are taken as they are, even when empty.
  std::string command = options.whole_line ? options.arguments : "\"" + exe + "\"";
  if (!options.whole_line && !options.arguments.empty()) command += " " + options.arguments;
  // The system puts the program's quoted name in place of an empty line; the
  // program is held until its line has been emptied again.
  const bool empty_line = command.empty();
  // CreateProcessA takes a writable line buffer, so a copy is passed rather than the string's own
  // text.
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  std::string environment = environment_block(options.environment);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, FALSE,
                      suspended || empty_line ? CREATE_SUSPENDED : 0, environment.data(),
                      options.folder.empty() ? nullptr : options.folder.c_str(), &startup,
                      &process_))
    return false;
  if (empty_line) {
    // On failure the child is left suspended, and the destructor terminates it.
    if (!empty_command_line(process_.hProcess)) return false;
    if (!suspended) resume();
  }
  return true;
}

void driven_program::resume() {
  ResumeThread(process_.hThread);
}

bool driven_program::wait_exit(DWORD ms, DWORD *exit_code) {
  // A timeout and a failed wait both return false. The exit code is read only after the process
  // has signalled.
  if (WaitForSingleObject(process_.hProcess, ms) != WAIT_OBJECT_0) return false;
  if (exit_code) GetExitCodeProcess(process_.hProcess, exit_code);
  return true;
}

bool driven_program::running() {
  // A zero-timeout wait that returns WAIT_TIMEOUT means the process has not ended.
  return process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

HWND driven_program::wait_window(const std::string &title, DWORD ms) {
  HWND found = nullptr;
  wait_until(
      [&] {
        // Each poll uses a new search record. Polling stops early if the program exits, and the
        // result is then null.
        window_search search{process_.dwProcessId, &title, nullptr, nullptr};
        EnumWindows(visit_window, reinterpret_cast<LPARAM>(&search));
        found = search.found;
        return found != nullptr || !running();
      },
      ms);
  return found;
}

std::vector<std::string> driven_program::window_titles() {
  std::vector<std::string> titles;
  window_search search{process_.dwProcessId, nullptr, nullptr, &titles};
  EnumWindows(visit_window, reinterpret_cast<LPARAM>(&search));
  return titles;
}

std::string window_text(HWND window) {
  if (!window) return "";
  // Longer texts are cut to the buffer. length counts the characters copied.
  char text[2048];
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                           SMTO_NORMAL, 5000, &length))
    return "<no answer>";
  return std::string(text, length);
}

std::string item_text(HWND dialog, int id) {
  return window_text(GetDlgItem(dialog, id));
}

// The platform's message box keeps its text in a static control of this id.
std::string box_text(HWND box) {
  return item_text(box, 0xFFFF);
}

bool item_visible(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item && IsWindowVisible(item);
}

bool item_enabled(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item && IsWindowEnabled(item);
}

int item_checked(HWND dialog, int id) {
  DWORD_PTR state = 0;
  // A timeout, a missing control and an unchecked box all give 0.
  SendMessageTimeoutA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0, SMTO_NORMAL, 5000, &state);
  return static_cast<int>(state);
}

// Posted, as the button's click would send it, so that a box's modal loop
// takes it in turn and the driver never waits on the program.
void press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void set_field(HWND dialog, int id, const std::string &text) {
  DWORD_PTR ignored;
  SendMessageTimeoutA(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                      SMTO_NORMAL, 5000, &ignored);
}

void type_into(HWND dialog, int id, const std::string &text) {
  HWND field = GetDlgItem(dialog, id);
  // Each character is posted with a repeat count of 1. Iterating as unsigned char keeps bytes of
  // 0x80 and above from sign-extending.
  for (unsigned char c : text) PostMessageA(field, WM_CHAR, c, 1);
}

void press_key(HWND window, UINT virtual_key) {
  const UINT scan = MapVirtualKeyA(virtual_key, 0);
  // lParam puts the repeat count in bits 0-15 and the scan code from bit 16. Key-up also sets the
  // previous-state and transition bits.
  PostMessageA(window, WM_KEYDOWN, virtual_key, 1 | (scan << 16));
  PostMessageA(window, WM_KEYUP, virtual_key, 1 | (scan << 16) | 0xC0000000u);
}

bool save_screenshot(const std::string &path) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A positive height gives a bottom-up DIB, the row order a BMP file stores.
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void *bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    // Flushing makes sure the BitBlt has finished before bits is read directly.
    GdiFlush();
    // Rows are padded to 4 bytes: a width of 1366 gives 4098 bytes, rounded up to 4100.
    const DWORD row = (width * 3 + 3) & ~3u, size = row * height;
    BITMAPFILEHEADER file{};
    // 0x4D42 is "BM" written little-endian.
    file.bfType = 0x4D42;
    // The pixel data starts right after the two headers, since a 24-bit bitmap has no colour
    // table.
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + size;
    info.bmiHeader.biSizeImage = size;
    if (FILE *out = std::fopen(path.c_str(), "wb")) {
      ok = std::fwrite(&file, sizeof file, 1, out) == 1 &&
           std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
           std::fwrite(bits, size, 1, out) == 1;
      std::fclose(out);
    }
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

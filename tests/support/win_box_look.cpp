#include "tests/support/win_box_look.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct button_name {
  int id;
  const char *name;
};
const button_name kButtons[] = {{IDOK, "OK"},
                                {IDCANCEL, "Cancel"},
                                {IDABORT, "Abort"},
                                {IDRETRY, "Retry"},
                                {IDIGNORE, "Ignore"},
                                {IDYES, "Yes"},
                                {IDNO, "No"},
                                {IDHELP, "Help"},
                                {IDTRYAGAIN, "Try Again"},
                                {IDCONTINUE, "Continue"}};

const char *name_of_button(int id) {
  for (const button_name &b : kButtons)
    if (b.id == id) return b.name;
  return nullptr;
}

// The buttons that each MB_TYPEMASK value shows, from left to right.
struct button_row {
  UINT type;
  const char *names[3];
};
const button_row kButtonRows[] = {{MB_OK, {"OK"}},
                                  {MB_OKCANCEL, {"OK", "Cancel"}},
                                  {MB_ABORTRETRYIGNORE, {"Abort", "Retry", "Ignore"}},
                                  {MB_YESNOCANCEL, {"Yes", "No", "Cancel"}},
                                  {MB_YESNO, {"Yes", "No"}},
                                  {MB_RETRYCANCEL, {"Retry", "Cancel"}},
                                  {MB_CANCELTRYCONTINUE, {"Cancel", "Try Again", "Continue"}}};

struct icon_name {
  UINT flag;
  LPCTSTR resource;
  const char *name;
};
const icon_name kIcons[] = {{MB_ICONHAND, IDI_HAND, "stop"},
                            {MB_ICONQUESTION, IDI_QUESTION, "question"},
                            {MB_ICONEXCLAMATION, IDI_EXCLAMATION, "exclamation"},
                            {MB_ICONASTERISK, IDI_ASTERISK, "information"}};

std::string line(const std::vector<std::string> &buttons, const std::string &enter,
                 const std::string &icon) {
  std::string out;
  for (const std::string &b : buttons) out += (out.empty() ? "" : " ") + b;
  return out + ", Enter: " + enter + ", icon: " + icon;
}

struct children {
  std::vector<std::pair<LONG, HWND>> buttons;  // by left edge
  HWND icon = nullptr;
};

BOOL CALLBACK take_child(HWND child, LPARAM param) {
  auto *found = reinterpret_cast<children *>(param);
  if (!IsWindowVisible(child)) return TRUE;
  char class_name[16] = {};
  GetClassNameA(child, class_name, sizeof class_name);
  const LONG style = GetWindowLongA(child, GWL_STYLE);
  if (lstrcmpiA(class_name, "Button") == 0 && name_of_button(GetDlgCtrlID(child))) {
    RECT r;
    GetWindowRect(child, &r);
    found->buttons.push_back({r.left, child});
  } else if (lstrcmpiA(class_name, "Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
    found->icon = child;
  }
  return TRUE;
}

// The pixels of a screen area, or of an icon drawn on a background colour,
// as 32-bit values.
std::vector<DWORD> pixels(const RECT &area, HICON icon, COLORREF background) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  std::vector<DWORD> out(static_cast<size_t>(width) * height);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void *bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    if (icon) {
      RECT all = {0, 0, width, height};
      HBRUSH brush = CreateSolidBrush(background);
      FillRect(memory, &all, brush);
      DeleteObject(brush);
      DrawIconEx(memory, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
    } else {
      BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    }
    GdiFlush();
    const DWORD *p = static_cast<const DWORD *>(bits);
    for (size_t i = 0; i < out.size(); ++i) out[i] = p[i] & 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return out;
}

// Two colours that differ by little in each channel: drawing the same icon
// may round its edges' blend differently on the screen.
bool close_enough(DWORD a, DWORD b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > 16 || d < -16) return false;
  }
  return true;
}

// A box of another process: its icon handle means nothing here, so the
// icon on the screen is compared with each of the system's icons drawn on
// the background it shows in its corner. The box may not have been painted
// yet: the screen is read again for up to two seconds.
std::string icon_on_screen(HWND box, HWND control) {
  RECT area;
  GetWindowRect(control, &area);
  if (area.right <= area.left || area.bottom <= area.top) return "unknown";
  // A box wider than the screen (a long path that cannot wrap) is centred
  // with its icon beyond the left edge: it is moved, as a user would drag
  // it, until the icon shows.
  const int screen_width = GetSystemMetrics(SM_CXSCREEN),
            screen_height = GetSystemMetrics(SM_CYSCREEN);
  const int dx = area.left < 0               ? -area.left
                 : area.right > screen_width ? screen_width - area.right
                                             : 0;
  const int dy = area.top < 0                  ? -area.top
                 : area.bottom > screen_height ? screen_height - area.bottom
                                               : 0;
  if (dx || dy) {
    RECT frame;
    GetWindowRect(box, &frame);
    SetWindowPos(box, nullptr, frame.left + dx, frame.top + dy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetWindowRect(control, &area);
  }
  const DWORD start = GetTickCount();
  for (;;) {
    const std::vector<DWORD> shown = pixels(area, nullptr, 0);
    const DWORD corner = shown.empty() ? 0 : shown[0];
    const COLORREF background = RGB((corner >> 16) & 0xFF, (corner >> 8) & 0xFF, corner & 0xFF);
    // The question mark and the information sign share most pixels: the
    // closest icon counts only when nearly all of its pixels agree.
    const char *best = nullptr;
    size_t best_same = 0;
    for (const icon_name &candidate : kIcons) {
      const std::vector<DWORD> drawn =
          pixels(area, LoadIcon(nullptr, candidate.resource), background);
      size_t same = 0;
      for (size_t i = 0; i < shown.size(); ++i) same += close_enough(shown[i], drawn[i]);
      if (same > best_same) {
        best = candidate.name;
        best_same = same;
      }
    }
    if (best && best_same * 100 >= shown.size() * 98) return best;
    if (GetTickCount() - start > 2000) return "unknown";
    Sleep(50);
  }
}

std::string icon_of(HWND box, HWND control) {
  if (!control) return "none";
  DWORD_PTR handle = 0;
  if (!SendMessageTimeoutA(control, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 2000, &handle))
    return "unknown";
  if (!handle) return "none";
  DWORD process = 0;
  GetWindowThreadProcessId(box, &process);
  if (process != GetCurrentProcessId()) return icon_on_screen(box, control);
  // The system's icons are shared: this process's handle of each is the one
  // its boxes show.
  for (const icon_name &candidate : kIcons)
    if (reinterpret_cast<HICON>(handle) == LoadIcon(nullptr, candidate.resource))
      return candidate.name;
  return "unknown";
}

}  // namespace

std::string box_look(HWND box) {
  children found;
  EnumChildWindows(box, take_child, reinterpret_cast<LPARAM>(&found));
  std::sort(found.buttons.begin(), found.buttons.end());
  std::vector<std::string> buttons;
  std::string enter;
  // Enter presses the default push button, which has the focus. (Under Wine
  // a box answers DM_GETDEFID with IDOK whatever buttons it has.)
  for (const auto &b : found.buttons) {
    const char *name = name_of_button(GetDlgCtrlID(b.second));
    buttons.push_back(name);
    if ((GetWindowLongA(b.second, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      enter += (enter.empty() ? "" : " and ") + std::string(name);
  }
  return line(buttons, enter.empty() ? "nothing" : enter, icon_of(box, found.icon));
}

HWND box_keyboard_focus(HWND box) {
  const DWORD thread = GetWindowThreadProcessId(box, nullptr);
  for (int tries = 0;; ++tries) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(thread, &info) && info.hwndFocus &&
        (info.hwndFocus == box || IsChild(box, info.hwndFocus)))
      return info.hwndFocus;
    if (tries == 50) return box;
    SetForegroundWindow(box);
    Sleep(20);
  }
}

std::string box_look_of(UINT flags) {
  std::vector<std::string> buttons;
  for (const button_row &row : kButtonRows)
    if ((flags & MB_TYPEMASK) == row.type)
      for (const char *name : row.names)
        if (name) buttons.push_back(name);
  if (flags & MB_HELP) buttons.push_back("Help");
  // A default beyond the last button falls back to the first.
  size_t default_index = (flags & MB_DEFMASK) >> 8;
  if (default_index >= buttons.size()) default_index = 0;
  std::string icon = "none";
  for (const icon_name &candidate : kIcons)
    if ((flags & MB_ICONMASK) == candidate.flag) icon = candidate.name;
  return line(buttons, buttons.empty() ? "nothing" : buttons[default_index], icon);
}

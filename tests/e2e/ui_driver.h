// Drives another program's windows the way a user does: starts it, waits for
// its dialogs and boxes by their titles, reads their texts, types into their
// fields and presses their buttons.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

// How a program is started: its command line after the program name, its
// current folder, and environment variables to set (an empty value removes
// the variable) on top of this process's environment. With whole_line the
// arguments are the whole command line, program name included, as the
// program is to see it, an empty one too.
struct launch_options {
  launch_options(std::string arguments_ = "", std::string folder_ = "",
                 std::map<std::string, std::string> environment_ = {})
      : arguments(arguments_), folder(folder_), environment(environment_) {}
  std::string arguments;
  std::string folder;
  std::map<std::string, std::string> environment;
  bool whole_line = false;
};

// A started program. The destructor ends it when it still runs.
class driven_program {
 public:
  driven_program() = default;
  driven_program(const driven_program &) = delete;
  driven_program &operator=(const driven_program &) = delete;
  ~driven_program();

  // Starts exe; with suspended the first thread waits for resume().
  bool start(const std::string &exe, const launch_options &options, bool suspended = false);
  void resume();
  DWORD id() const { return process_.dwProcessId; }
  // Waits for the end of the program; false when it still runs after ms.
  bool wait_exit(DWORD ms, DWORD *exit_code = nullptr);
  bool running();
  // Ends the program (exit code 1) when it still runs, and waits for its end.
  void end();

  // A visible top-level window of this program with exactly this title, or
  // null after ms.
  HWND wait_window(const std::string &title, DWORD ms = 10000);
  // The titles of the program's visible top-level windows.
  std::vector<std::string> window_titles();

 private:
  PROCESS_INFORMATION process_{};
};

// The text of a window of any program (WM_GETTEXT).
std::string window_text(HWND window);
// The text of a dialog's control.
std::string item_text(HWND dialog, int id);
// The text of a message box.
std::string box_text(HWND box);
// Whether a control exists and is shown / enabled.
bool item_visible(HWND dialog, int id);
bool item_enabled(HWND dialog, int id);
// The check state of a check box (BST_CHECKED, BST_UNCHECKED).
int item_checked(HWND dialog, int id);
// Presses a button of a dialog or a message box: the command its click sends.
void press(HWND dialog, int id);
// Replaces a field's text.
void set_field(HWND dialog, int id, const std::string &text);
// Types text into a field, character by character.
void type_into(HWND dialog, int id, const std::string &text);
// A key press (down and up) aimed at the window.
void press_key(HWND window, UINT virtual_key);
// Waits until pred holds, checking every 20 ms; false after ms.
template <typename Pred>
bool wait_until(Pred pred, DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (pred()) return true;
    if (GetTickCount() - start > ms) return false;
    Sleep(20);
  }
}
// Saves the whole screen as a BMP file; false when it cannot.
bool save_screenshot(const std::string &path);

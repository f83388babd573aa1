/*
 * Runs a background thread that polls this process's dialogs for a given title. For each new box
 * it records the text, owner and look, then posts a button click. The records are shared with the
 * test thread under seen_lock, and the atomic watching flag ends the loop. box_watch_start clears
 * the records and starts the thread; box_watch_stop joins it, and each start needs a stop before
 * the next.
 */
#include "tests/support/win_message_box.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "tests/support/win_box_look.h"

namespace {

std::thread watcher;
std::atomic<bool> watching{false};
std::mutex seen_lock;
std::vector<std::string> seen;
std::vector<void *> owners;
std::vector<std::string> looks;

struct text_search {
  std::string longest;
};

BOOL CALLBACK take_static_text(HWND child, LPARAM param) {
  char class_name[32] = {};
  GetClassNameA(child, class_name, sizeof class_name);
  if (lstrcmpiA(class_name, "Static") != 0) return TRUE;
  char text[2048] = {};
  GetWindowTextA(child, text, sizeof text);
  auto *search = reinterpret_cast<text_search *>(param);
  // When several Static children have text, the longest is returned; on equal lengths the first
  // one found stays.
  if (lstrlenA(text) > static_cast<int>(search->longest.size())) search->longest = text;
  return TRUE;
}

std::string box_text(HWND box) {
  text_search search;
  EnumChildWindows(box, take_static_text, reinterpret_cast<LPARAM>(&search));
  return search.longest;
}

void press(HWND box, int button) {
  HWND control = GetDlgItem(box, button);
  // Posting returns at once, so the watcher never waits on the box's own thread.
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

int fallback_button(HWND box) {
  if (GetDlgItem(box, IDNO)) return IDNO;
  if (GetDlgItem(box, IDCANCEL)) return IDCANCEL;
  return IDOK;
}

struct box_search {
  const char *title;
  HWND found;
};

// Only this process's boxes count: tests run side by side on one desktop.
BOOL CALLBACK match_own_box(HWND window, LPARAM param) {
  auto *search = reinterpret_cast<box_search *>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId()) return TRUE;
  char class_name[16] = {};
  GetClassNameA(window, class_name, sizeof class_name);
  // #32770 is the system dialog class that message boxes use.
  if (lstrcmpA(class_name, "#32770") != 0) return TRUE;
  // The title as the system keeps it, read without a message to the window's
  // thread: the main thread may be waiting for this one in box_watch_stop,
  // and a message that timed out would still be answered later, into a
  // buffer of this thread's that is gone by then.
  WCHAR wide[128] = {};
  char title[128] = {};
  InternalGetWindowText(window, wide, 128);
  WideCharToMultiByte(CP_ACP, 0, wide, -1, title, sizeof title, nullptr, nullptr);
  if (lstrcmpA(title, search->title) != 0) return TRUE;
  search->found = window;
  return FALSE;
}

HWND find_own_box(const std::string &title) {
  box_search search = {title.c_str(), nullptr};
  EnumWindows(match_own_box, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void watch(std::vector<int> answers, std::string title) {
  size_t next = 0;
  HWND last = nullptr;
  while (watching) {
    HWND box = find_own_box(title);
    // The box != last test keeps a box that is still open after its click from being recorded and
    // answered twice. last resets once no box is found, so the next box counts as new even if it
    // reuses the handle.
    if (box && box != last && IsWindowVisible(box)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      {
        std::lock_guard<std::mutex> hold(seen_lock);
        seen.push_back(box_text(box));
        owners.push_back(GetWindow(box, GW_OWNER));
        looks.push_back(box_look(box));
      }
      // Answers are used in order, one per box; past their end, the fallback picks No, then
      // Cancel, then OK, whichever the box has first.
      press(box, next < answers.size() ? answers[next] : fallback_button(box));
      ++next;
      last = box;
    } else if (!box) {
      last = nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

void box_watch_start(const std::vector<int> &answers, const char *title) {
  {
    std::lock_guard<std::mutex> hold(seen_lock);
    seen.clear();
    owners.clear();
    looks.clear();
  }
  watching = true;
  // Assigning to a std::thread that is still joinable terminates the program, so box_watch_stop
  // must run before the next start.
  watcher = std::thread(watch, answers, std::string(title));
}

std::vector<void *> box_watch_owners() {
  std::lock_guard<std::mutex> hold(seen_lock);
  return owners;
}

std::vector<std::string> box_watch_looks() {
  std::lock_guard<std::mutex> hold(seen_lock);
  return looks;
}

std::vector<std::string> box_watch_stop() {
  watching = false;
  // Joining first ensures no box can be recorded after the returned copy is taken.
  if (watcher.joinable()) watcher.join();
  std::lock_guard<std::mutex> hold(seen_lock);
  return seen;
}

// The password dialog as a user meets it: the real dialog, found by its title
// from a second thread, typed into and answered with its buttons.
#include <windows.h>

#include <stdint.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/crypt.h"
#include "inflate/inflate.h"
#include "ui/controls.h"
#include "ui/password_dialog.h"
#include "ui/program_state.h"
#include "tests/support/win_engine_state.h"

namespace {

// Drives the real password dialog: ask_password runs it modally on the test's thread while a
// second thread finds its window among the process's visible top-level windows by title and plays
// scripted steps on it through window messages. The outcome is read from the globals the dialog
// fills, password and entry_encrypted, which the fixture saves, clears and restores around each
// test, freeing any block the dialog left in password. A dialog still open after the steps is sent
// a posted cancel, so the test thread can return.
const char dialog_title[] = "Ombrix Self-Extractor - Password";

struct dialog_search {
  HWND found;
};

BOOL CALLBACK match_dialog(HWND window, LPARAM param) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // Windows of other processes and hidden windows are skipped, and enumeration goes on.
  if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
  char title[64] = {};
  GetWindowTextA(window, title, sizeof title);
  if (lstrcmpA(title, dialog_title) != 0) return TRUE;
  reinterpret_cast<dialog_search *>(param)->found = window;
  // Returning FALSE stops the enumeration at the first match.
  return FALSE;
}

HWND find_dialog() {
  dialog_search search = {nullptr};
  EnumWindows(match_dialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// What a user does: each step runs on the second thread with the dialog.
using step = std::function<void(HWND dialog)>;

void type_text(HWND dialog, const std::string &text) {
  HWND edit = GetDlgItem(dialog, CTL_PASSWORD_EDIT);
  // Each byte goes as WM_CHAR with a repeat count of 1, as if typed; the unsigned cast keeps bytes
  // above 127 from turning negative.
  for (char c : text) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 1);
}

void click(HWND dialog, int button) {
  SendMessageA(GetDlgItem(dialog, button), BM_CLICK, 0, 0);
}

// Runs ask_password while a second thread plays the steps on the dialog.
// Returns its result; found tells whether a dialog appeared.
uint8_t ask_with(const std::vector<step> &steps, bool *found = nullptr) {
  std::atomic<bool> done{false};
  std::atomic<bool> seen{false};
  std::thread user([&]() {
    HWND dialog = nullptr;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every 20 ms for up to 30 seconds and stops early once ask_password has returned, as
    // when no dialog is shown.
    while (!done && !dialog && std::chrono::steady_clock::now() < give_up) {
      dialog = find_dialog();
      if (!dialog) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!dialog) return;
    seen = true;
    for (const step &s : steps) s(dialog);
    // Never leave a dialog open behind the steps.
    if (IsWindow(dialog)) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  // ask_password returns when the dialog closes; done is set only afterwards, so the polling
  // thread stops and the join cannot hang.
  const uint8_t result = ask_password(nullptr);
  done = true;
  user.join();
  if (found) *found = seen;
  return result;
}

class PasswordDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_resources_ready();  // the window and the message table, as start-up makes them
    saved_password = password;
    saved_encrypted = entry_encrypted;
    saved_dbcs_ui = dbcs_ui;
    saved_dbcs_font = dbcs_font;
    // entry_encrypted set to 1 makes ask_password show the dialog, and the null password lets
    // typed() report only what the dialog stores.
    password = nullptr;
    entry_encrypted = 1;
  }

  void TearDown() override {
    // The dialog's own block goes; the state before the test comes back.
    if (password != nullptr && password != saved_password) {
      HGLOBAL block = GlobalHandle(password);
      GlobalUnlock(block);
      GlobalFree(block);
    }
    password = saved_password;
    entry_encrypted = saved_encrypted;
    dbcs_ui = saved_dbcs_ui;
    dbcs_font = saved_dbcs_font;
  }

  // "(none)" stands for a null password, so a string is never built from a null pointer.
  static std::string typed() { return password ? password : "(none)"; }

  char *saved_password = nullptr;
  uint32_t saved_encrypted = 0;
  uint32_t saved_dbcs_ui = 0;
  HFONT saved_dbcs_font = nullptr;
};

TEST_F(PasswordDialog, NothingIsShownWhenNoEntryIsEncrypted) {
  entry_encrypted = 0;
  bool found = true;
  EXPECT_EQ(ask_with({}, &found), 1);
  EXPECT_FALSE(found);
  EXPECT_EQ(password, nullptr);
}

TEST_F(PasswordDialog, OkTakesTheTypedTextOnlyOnceThereIsSome) {
  bool open_after_empty_ok = false;
  bool masked = false;
  std::string prompt;
  RECT frame = {};
  const uint8_t result = ask_with({
      [&](HWND dialog) {
        GetWindowRect(dialog, &frame);
        char text[200] = {};
        GetDlgItemTextA(dialog, CTL_PASSWORD_PROMPT, text, sizeof text);
        prompt = text;
        masked =
            (GetWindowLongA(GetDlgItem(dialog, CTL_PASSWORD_EDIT), GWL_STYLE) & ES_PASSWORD) != 0;
      },
      [&](HWND dialog) {
        click(dialog, IDOK);
        // An OK with an empty field must leave the dialog open.
        open_after_empty_ok = IsWindow(dialog) && IsWindowVisible(dialog);
      },
      [&](HWND dialog) { type_text(dialog, "se cr\xE9t"); },
      [&](HWND dialog) { click(dialog, IDOK); },
  });
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(open_after_empty_ok);
  EXPECT_EQ(typed(), "se cr\xE9t");
  EXPECT_EQ(entry_encrypted, 1u);
  EXPECT_TRUE(masked);
  EXPECT_EQ(prompt,
            "This self-extracting Zip file is password protected.\n\nPlease type the &password:");
  // Centred on the screen, whatever the template's position says.
  EXPECT_EQ(frame.left, (GetSystemMetrics(SM_CXSCREEN) + frame.left - frame.right) / 2);
  EXPECT_EQ(frame.top, (GetSystemMetrics(SM_CYSCREEN) + frame.top - frame.bottom) / 2);
}

// 254 characters are the password whole; a 255th and more are cut off.
TEST_F(PasswordDialog, ALongTextIsCutToTheLongestPassword) {
  for (const size_t length : {254, 255, 300}) {
    SCOPED_TRACE(length);
    std::string text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
    EXPECT_EQ(ask_with({[&](HWND dialog) { type_text(dialog, text); },
                        [](HWND dialog) { click(dialog, IDOK); }}),
              1);
    // Typing 300 characters still yields only the first 254.
    EXPECT_EQ(typed(), text.substr(0, 254));
  }
}

TEST_F(PasswordDialog, CancelKeepsTheEarlierPasswordAndOkReplacesIt) {
  ASSERT_EQ(ask_with({[](HWND dialog) { type_text(dialog, "first"); },
                      [](HWND dialog) { click(dialog, IDOK); }}),
            1);
  ASSERT_EQ(typed(), "first");

  const struct {
    const char *how;
    step answer;
  } cancels[] = {
      {"Cancel button", [](HWND dialog) { click(dialog, IDCANCEL); }},
      {"Esc",
       [](HWND dialog) {
         // lParam gives a repeat count of 1 and scan code 1, the Escape key's scan code.
         PostMessageA(GetDlgItem(dialog, CTL_PASSWORD_EDIT), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
       }},
      {"caption's close button", [](HWND dialog) { PostMessageA(dialog, WM_CLOSE, 0, 0); }},
  };
  for (const auto &cancel : cancels) {
    bool found = false;
    EXPECT_EQ(ask_with({[](HWND dialog) { type_text(dialog, "other"); }, cancel.answer}, &found), 0)
        << cancel.how;
    // Each way of cancelling returns 0 after the dialog appeared, and password keeps the earlier
    // "first".
    EXPECT_TRUE(found);
    EXPECT_EQ(typed(), "first") << cancel.how;
    EXPECT_EQ(entry_encrypted, 1u);
  }

  ASSERT_EQ(ask_with({[](HWND dialog) { type_text(dialog, "second"); },
                      [](HWND dialog) { click(dialog, IDOK); }}),
            1);
  EXPECT_EQ(typed(), "second");
}

TEST_F(PasswordDialog, TheEastAsianFontGoesToTheEditFieldOnly) {
  HFONT helv = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Helv");
  ASSERT_NE(helv, nullptr);
  dbcs_ui = 1;
  // With dbcs_ui set, the dialog must give dbcs_font to the edit field and leave the other
  // controls on their own font.
  dbcs_font = helv;
  HGDIOBJ edit_font = nullptr, prompt_font = nullptr, ok_font = nullptr;
  ask_with({[&](HWND dialog) {
    edit_font = reinterpret_cast<HGDIOBJ>(
        SendMessageA(GetDlgItem(dialog, CTL_PASSWORD_EDIT), WM_GETFONT, 0, 0));
    prompt_font = reinterpret_cast<HGDIOBJ>(
        SendMessageA(GetDlgItem(dialog, CTL_PASSWORD_PROMPT), WM_GETFONT, 0, 0));
    ok_font = reinterpret_cast<HGDIOBJ>(SendMessageA(GetDlgItem(dialog, IDOK), WM_GETFONT, 0, 0));
    click(dialog, IDCANCEL);
  }});
  EXPECT_EQ(edit_font, helv);
  EXPECT_NE(prompt_font, helv);
  EXPECT_NE(ok_font, helv);
  // Restored before the font is deleted, so the globals never point at a freed font; TearDown
  // restores them again.
  dbcs_ui = saved_dbcs_ui;
  dbcs_font = saved_dbcs_font;
  DeleteObject(helv);
}

}  // namespace

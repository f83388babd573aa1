// The status line and the message pump that runs after every write.
#include <windows.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/archive_walk.h"
#include "core/messages.h"
#include "core/status.h"
#include "inflate/inflate.h"
#include "tests/support/win_box_look.h"
#include "tests/support/win_engine_state.h"
#include "tests/support/win_message_box.h"
#include "ui/controls.h"

namespace {

// The abort question's text, compared with what the box watch records when the poll asks.
const char question[] = "Abort unzip operation?";

// Messages that reached the test windows' procedure.
std::vector<UINT> delivered;

// Records only the listed messages, so a test can tell whether poll_abort_request dispatched a
// posted message. WM_SETCURSOR and the non-client and double-click messages are not recorded.
// Everything still goes on to DefWindowProcA.
LRESULT CALLBACK recording_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_USER || message == WM_RBUTTONDOWN || message == WM_MOUSEMOVE ||
      message == WM_NCMOUSEMOVE || message == WM_KEYDOWN || message == WM_CHAR ||
      message == WM_LBUTTONDOWN) {
    delivered.push_back(message);
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

// A stand-in for the main dialog: a top-level window with a status line
// (control 109) and another child, plus an unrelated top-level window.
class StatusWindows : public ::testing::Test {
 protected:
  // The class is registered in every test. A repeated RegisterClassA fails, but the class from the
  // first registration stays, so the windows below are still created.
  void SetUp() override {
    engine_resources_ready();
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = recording_proc;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = "StatusTestWindow";
    RegisterClassA(&window_class);
    dialog = CreateWindowExA(0, "StatusTestWindow", "dialog", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                             0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    // The status line gets the CTL_STATUS id and is a child of the window that main_dialog names
    // below. The text checks read it back from this window.
    status = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 150, 300, 16, dialog,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(CTL_STATUS)), nullptr,
                             nullptr);
    child =
        CreateWindowExA(0, "StatusTestWindow", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, dialog,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(CTL_UNZIP)), nullptr, nullptr);
    // Neither a child of the dialog nor visible. Messages posted here stand for input that is not
    // the dialog's.
    other = CreateWindowExA(0, "StatusTestWindow", "other", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                            nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(dialog && status && child && other);
    main_dialog = dialog;
    meter_shown = 0;
    // Creating the windows leaves messages in the queue. Draining them and clearing the record
    // means a poll sees only the message a test posts.
    drain_queue();
    delivered.clear();
  }

  // The globals are reset so a later test sees no destroyed dialog. Destroying the dialog also
  // destroys its two children.
  void TearDown() override {
    main_dialog = nullptr;
    meter_shown = 0;
    DestroyWindow(other);
    DestroyWindow(dialog);
    drain_queue();
  }

  // Dispatches without TranslateMessage, so draining never produces WM_CHAR from a queued key
  // press.
  static void drain_queue() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }

  std::string status_text() {
    char text[300] = {};
    GetWindowTextA(status, text, sizeof text);
    return text;
  }

  HWND dialog = nullptr, status = nullptr, child = nullptr, other = nullptr;
};

// The buffer is filled with '#' first, so the expected strings show that the function writes its
// own terminator and returns the buffer it was given. A path ending in a backslash leaves
// "Unzipping " with no name. The 200-character name must come through whole.
TEST(UnzippingText, ShowsTheFileNamePart) {
  engine_resources_ready();
  const std::string long_name(200, 'n');
  struct Case {
    std::string path, text;
  } cases[] = {
      {"C:\\dest\\sub\\file.txt", "Unzipping file.txt"},
      {"C:\\dest\\folder\\", "Unzipping "},
      {"plain.bin", "Unzipping plain.bin"},
      {"C:\\dest\\" + long_name, "Unzipping " + long_name},
  };
  for (const Case &c : cases) {
    lstrcpyA(current_output_name, c.path.c_str());
    char text[UNZIPPING_TEXT_SIZE];
    memset(text, '#', sizeof text);
    EXPECT_EQ(format_unzipping_text(text), text);
    EXPECT_EQ(std::string(text), c.text);
  }
}

// While the meter is shown, the call leaves the old text in place. Hiding the meter and calling
// again shows the current name, "second.dat", not the one from before.
TEST_F(StatusWindows, StatusLineTakesTheTextOnlyWhileTheMeterIsHidden) {
  lstrcpyA(current_output_name, "C:\\dest\\first.dat");
  show_unzipping_status();
  EXPECT_EQ(status_text(), "Unzipping first.dat");

  meter_shown = 1;
  lstrcpyA(current_output_name, "C:\\dest\\second.dat");
  show_unzipping_status();
  EXPECT_EQ(status_text(), "Unzipping first.dat");

  meter_shown = 0;
  show_unzipping_status();
  EXPECT_EQ(status_text(), "Unzipping second.dat");
}

// Each case posts one message, arms the box watch with the button to press and polls once. IDYES
// gives 1 and IDNO gives 0. WM_CHAR asks only with bit 31 of lParam set; with that bit clear it is
// dropped, neither asking nor dispatched.
TEST_F(StatusWindows, KeyPressesAndLeftClicksOnTheDialogAsk) {
  enum Target { DIALOG, CHILD, OTHER };
  struct Case {
    UINT message;
    Target target;
    uint32_t lparam;
    int answer;  // button pressed when the question comes
    bool asks;
    int result;
    bool dispatched;  // reaches the window's procedure
  } cases[] = {
      {WM_KEYDOWN, DIALOG, 0, IDYES, true, 1, false},
      {WM_KEYDOWN, CHILD, 0xC0000001u, IDNO, true, 0, false},  // whatever its lParam
      {WM_LBUTTONDOWN, CHILD, 0, IDYES, true, 1, false},
      {WM_LBUTTONDBLCLK, DIALOG, 0, IDNO, true, 0, false},
      {WM_NCLBUTTONDOWN, DIALOG, HTCAPTION, IDYES, true, 1, false},
      {WM_NCLBUTTONDBLCLK, DIALOG, HTCAPTION, IDNO, true, 0, false},
      {WM_VKEYTOITEM, CHILD, 0, IDYES, true, 1, false},
      {WM_CHAR, DIALOG, 0x80000001u, IDYES, true, 1, false},
      {WM_CHAR, DIALOG, 0x00000001u, IDYES, false, 0, false},  // dropped
      {WM_KEYDOWN, OTHER, 0, IDYES, false, 0, false},          // not the dialog's
      {WM_LBUTTONDOWN, OTHER, 0, IDYES, false, 0, false},
      {WM_RBUTTONDOWN, DIALOG, 0, IDYES, false, 0, true},  // dispatched as usual
      {WM_USER, OTHER, 0, IDYES, false, 0, true},
  };
  for (const Case &c : cases) {
    HWND target = c.target == DIALOG ? dialog : c.target == CHILD ? child : other;
    delivered.clear();
    PostMessageA(target, c.message, 0, static_cast<LPARAM>(c.lparam));
    box_watch_start({c.answer});
    const int result = poll_abort_request();
    const std::vector<std::string> boxes = box_watch_stop();
    EXPECT_EQ(result, c.result) << std::hex << c.message;
    EXPECT_EQ(boxes, c.asks ? std::vector<std::string>{question} : std::vector<std::string>{})
        << std::hex << c.message;
    if (c.asks) {
      EXPECT_EQ(box_watch_looks(),
                std::vector<std::string>{box_look_of(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)});
      EXPECT_EQ(box_watch_owners(), std::vector<void *>{dialog});
    }
    // Dispatched means the procedure's first recorded message is the one posted. For the asking
    // and dropped cases, the poll must have consumed the message itself.
    const bool dispatched = !delivered.empty() && delivered[0] == c.message;
    EXPECT_EQ(dispatched, c.dispatched) << std::hex << c.message;
    // Removes whatever the poll left, so it cannot reach the next case.
    drain_queue();
  }
}

// The cursor is set to the arrow before each poll and must be the wait cursor after it. Since
// WM_SETCURSOR is never recorded, the final check covers the two movement messages.
TEST_F(StatusWindows, MouseMovementKeepsTheWaitCursor) {
  wait_cursor = LoadCursorA(nullptr, IDC_WAIT);
  arrow_cursor = LoadCursorA(nullptr, IDC_ARROW);
  for (UINT message : {WM_MOUSEMOVE, WM_NCMOUSEMOVE, WM_SETCURSOR}) {
    set_cursor(arrow_cursor);
    ASSERT_EQ(GetCursor(), arrow_cursor);
    PostMessageA(dialog, message, 0, 0);
    box_watch_start({});
    EXPECT_EQ(poll_abort_request(), 0);
    EXPECT_TRUE(box_watch_stop().empty());
    EXPECT_EQ(GetCursor(), wait_cursor) << std::hex << message;
  }
  EXPECT_TRUE(delivered.empty()) << "mouse movement is not dispatched";
}

// With main_dialog cleared, neither a window's key press nor a thread message without a window
// asks. This holds even with IDYES ready, and the result stays 0.
TEST_F(StatusWindows, WithoutADialogNothingAsks) {
  main_dialog = nullptr;
  for (HWND target : {other, static_cast<HWND>(nullptr)}) {
    if (target)
      PostMessageA(target, WM_KEYDOWN, 0, 0);
    else
      PostThreadMessageA(GetCurrentThreadId(), WM_KEYDOWN, 0, 0);
    box_watch_start({IDYES});
    EXPECT_EQ(poll_abort_request(), 0);
    EXPECT_TRUE(box_watch_stop().empty());
  }
}

// With nothing posted, the poll returns 0 without showing a box.
TEST_F(StatusWindows, EmptyQueueReturnsAtOnce) {
  box_watch_start({});
  EXPECT_EQ(poll_abort_request(), 0);
  EXPECT_TRUE(box_watch_stop().empty());
}

}  // namespace

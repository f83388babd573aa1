// The box watcher that the other Windows-side tests rely on: it must find a
// real message box, read its text, its buttons, its icon and the button
// that Enter presses, and press the answer asked of it, Enter too.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/support/win_box_look.h"
#include "tests/support/win_message_box.h"

TEST(MessageBoxWatch, ReadsTextAndPressesTheAnswer) {
  struct Case {
    UINT style;
    int answer, result;  // Enter gives the default button
  } cases[] = {{MB_YESNOCANCEL, IDNO, IDNO},
               {MB_YESNO, IDYES, IDYES},
               {MB_OK, IDOK, IDOK},
               {MB_YESNOCANCEL, IDCANCEL, IDCANCEL},
               {MB_OK | MB_ICONHAND, kPressEnter, IDOK},
               {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, kPressEnter, IDNO},
               {MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION | MB_DEFBUTTON2, IDIGNORE, IDIGNORE},
               {MB_OKCANCEL | MB_ICONASTERISK | MB_DEFBUTTON2, kPressEnter, IDCANCEL},
               {MB_YESNOCANCEL | MB_DEFBUTTON3, kPressEnter, IDCANCEL},
               {MB_RETRYCANCEL | MB_TASKMODAL, kPressEnter, IDRETRY}};
  EXPECT_EQ(box_look_of(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2),
            "Yes No, Enter: No, icon: question");
  for (const Case &c : cases) {
    box_watch_start({c.answer});
    int result = MessageBoxA(nullptr, "Line one\nline two", "Ombrix Self-Extractor", c.style);
    std::vector<std::string> texts = box_watch_stop();
    EXPECT_EQ(result, c.result) << std::hex << c.style;
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Line one\nline two");
    EXPECT_EQ(box_watch_looks(), std::vector<std::string>{box_look_of(c.style)})
        << std::hex << c.style;
  }
}

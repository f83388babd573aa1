// The box watcher that the other Windows-side tests rely on: it must find a
// real message box, read its text, its buttons, its icon and the button
// that Enter presses, and press the answer asked of it.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/support/win_box_look.h"
#include "tests/support/win_message_box.h"

TEST(MessageBoxWatch, ReadsTextAndPressesTheAnswer) {
  struct Case {
    UINT style;
    int answer;
  } cases[] = {{MB_YESNOCANCEL, IDNO},
               {MB_YESNO, IDYES},
               {MB_OK, IDOK},
               {MB_YESNOCANCEL, IDCANCEL},
               {MB_OK | MB_ICONHAND, IDOK},
               {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDYES},
               {MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION | MB_DEFBUTTON2, IDIGNORE},
               {MB_OKCANCEL | MB_ICONASTERISK | MB_DEFBUTTON2, IDOK},
               {MB_YESNOCANCEL | MB_DEFBUTTON3, IDNO},
               {MB_RETRYCANCEL | MB_TASKMODAL, IDRETRY}};
  EXPECT_EQ(box_look_of(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2),
            "Yes No, Enter: No, icon: question");
  for (const Case &c : cases) {
    box_watch_start({c.answer});
    int result = MessageBoxA(nullptr, "Line one\nline two", "Ombrix Self-Extractor", c.style);
    std::vector<std::string> texts = box_watch_stop();
    EXPECT_EQ(result, c.answer) << std::hex << c.style;
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Line one\nline two");
    EXPECT_EQ(box_watch_looks(), std::vector<std::string>{box_look_of(c.style)})
        << std::hex << c.style;
  }
}

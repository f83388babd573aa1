// The box watcher that the other Windows-side tests rely on: it must find a
// real message box, read its text and press the answer asked of it.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/support/win_message_box.h"

TEST(MessageBoxWatch, ReadsTextAndPressesTheAnswer) {
  struct Case {
    UINT style;
    int answer;
  } cases[] = {
      {MB_YESNOCANCEL, IDNO}, {MB_YESNO, IDYES}, {MB_OK, IDOK}, {MB_YESNOCANCEL, IDCANCEL}};
  for (const Case &c : cases) {
    box_watch_start({c.answer});
    int result = MessageBoxA(nullptr, "Line one\nline two", "Ombrix Self-Extractor", c.style);
    std::vector<std::string> texts = box_watch_stop();
    EXPECT_EQ(result, c.answer);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Line one\nline two");
  }
}

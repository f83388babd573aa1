// Progress and abort during a run: the meter or the status line, the abort
// question on a key press, and commands that arrive while a run is going.
#include "tests/e2e/e2e_support.h"

namespace {

enum { CTL_UNZIP = 1, CTL_CLOSE = 2, CTL_STATUS = 109, CTL_METER = 201 };
const char *const kAbort = "Abort unzip operation?";

class Progress : public StubTest {};

// Both posted at once: the key press waits in the queue until the run's
// first write, so the question comes during the run, however fast it is.
HWND start_unzip_and_press_a_key(driven_program &program, HWND dialog) {
  press(dialog, CTL_UNZIP);
  press_key(dialog, VK_SPACE);
  return program.wait_window(kTitle, kWait);
}

// A large archive shows the meter from the start; Yes to the abort question
// ends the run and the dialog, leaving what was written.
TEST_F(Progress, LargeArchiveShowsTheMeterAndAbortsOnAKey) {
  temp_folder home, destination;
  driven_program &program =
      run(place("large.exe", home.path()), {"", "", {{"TMP", destination.path()}}});
  HWND dialog = main_dialog("large.exe");
  ASSERT_TRUE(dialog);
  HWND box = start_unzip_and_press_a_key(program, dialog);
  ASSERT_TRUE(box);
  EXPECT_EQ(box_text(box), kAbort);
  EXPECT_TRUE(item_visible(dialog, CTL_METER));
  EXPECT_FALSE(item_visible(dialog, CTL_STATUS));
  save_screenshot(e2e_file("meter_abort.bmp"));
  press(box, IDYES);
  EXPECT_TRUE(ends_cleanly());
  EXPECT_TRUE(file_exists(destination / "part0.bin"));
  EXPECT_FALSE(file_exists(destination / "part2.bin"));
}

// A small quick archive keeps the status line; No to the abort question lets
// the run finish.
TEST_F(Progress, SmallArchiveKeepsTheStatusLineAndGoesOnAfterNo) {
  temp_folder home, destination;
  driven_program &program =
      run(place("small.exe", home.path()), {"", "", {{"TMP", destination.path()}}});
  HWND dialog = main_dialog("small.exe");
  ASSERT_TRUE(dialog);
  HWND box = start_unzip_and_press_a_key(program, dialog);
  ASSERT_TRUE(box);
  EXPECT_EQ(box_text(box), kAbort);
  EXPECT_FALSE(item_visible(dialog, CTL_METER));
  EXPECT_TRUE(item_visible(dialog, CTL_STATUS));
  EXPECT_EQ(item_text(dialog, CTL_STATUS), "Unzipping payload.bin");
  press(box, IDNO);
  wait_until([&] { return !IsWindow(box); }, kWait);
  EXPECT_TRUE(answer_box("1 file(s) unzipped successfully", IDOK));
  EXPECT_FALSE(item_visible(dialog, CTL_METER));
  EXPECT_TRUE(holds_archive(destination.path(), "single200000.zip"));
  press(dialog, CTL_CLOSE);
  EXPECT_TRUE(ends_cleanly());
}

// Unzip commands posted by another program while a run is going are ignored:
// a second run would ask about every file the first one wrote.
TEST_F(Progress, UnzipPostedDuringARunIsIgnored) {
  temp_folder home, destination;
  driven_program &program =
      run(place("large.exe", home.path()), {"", "", {{"TMP", destination.path()}}});
  HWND dialog = main_dialog("large.exe");
  ASSERT_TRUE(dialog);
  for (int i = 0; i < 3; ++i) press(dialog, CTL_UNZIP);
  EXPECT_TRUE(answer_box("3 file(s) unzipped successfully", IDOK));
  HWND extra = program.wait_window(kTitle, 1500);
  EXPECT_FALSE(extra) << box_text(extra);
  if (extra) press(extra, IDCANCEL);
  for (int i = 0; i < 3; ++i) {
    const std::string name = "part" + std::to_string(i) + ".bin";
    EXPECT_EQ(read_file(destination / name), read_file(e2e_file("large\\" + name))) << name;
  }
  press(dialog, CTL_CLOSE);
  EXPECT_TRUE(ends_cleanly());
}

}  // namespace

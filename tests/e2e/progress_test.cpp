// Progress and abort during a run: the meter or the status line, the abort
// question on a key press, and commands that arrive while a run is going or
// while the Unzip command shows a window of its own.
#include "tests/e2e/e2e_support.h"

#include <algorithm>

namespace {

enum { CTL_UNZIP = 1, CTL_CLOSE = 2, CTL_STATUS = 109, CTL_RUN_ARCHIVER = 113, CTL_METER = 201 };
enum { CTL_PASSWORD_EDIT = 402 };
const char *const kAbort = "Abort unzip operation?";
const UINT kAbortFlags = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
const char *const kPasswordTitle = "Ombrix Self-Extractor - Password";

class Progress : public StubTest {};

// Both posted at once: the key press waits in the queue until the run's
// first write, so the question comes during the run, however fast it is.
HWND start_unzip_and_press_a_key(driven_program &program, HWND dialog) {
  press(dialog, CTL_UNZIP);
  press_key(dialog, VK_SPACE);
  return program.wait_window(kTitle, kWait);
}

// A large archive shows the meter from the start. Enter at the abort
// question presses No, its default, and the run goes on: a key pressed right
// behind it asks again at the next write. Yes then ends the run and the
// dialog, leaving what was written.
TEST_F(Progress, LargeArchiveShowsTheMeterAndAbortsOnAKey) {
  temp_folder home, destination;
  driven_program &program =
      run(place("large.exe", home.path()), {"", "", {{"TMP", destination.path()}}});
  HWND dialog = main_dialog("large.exe");
  ASSERT_TRUE(dialog);
  HWND box = start_unzip_and_press_a_key(program, dialog);
  ASSERT_TRUE(box);
  EXPECT_EQ(box_text(box), kAbort);
  EXPECT_EQ(box_look(box), box_look_of(kAbortFlags));
  EXPECT_TRUE(item_visible(dialog, CTL_METER));
  EXPECT_FALSE(item_visible(dialog, CTL_STATUS));
  save_screenshot(e2e_file("meter_abort.bmp"));
  press_key(box_keyboard_focus(box), VK_RETURN);
  press_key(dialog, VK_SPACE);
  ASSERT_TRUE(wait_until([&] { return !IsWindow(box); }, kWait));
  HWND again = program.wait_window(kTitle, kWait);
  ASSERT_TRUE(again) << "the run ended at Enter";
  ASSERT_NE(again, box);
  EXPECT_EQ(box_text(again), kAbort);
  press(again, IDYES);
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
  EXPECT_EQ(box_look(box), box_look_of(kAbortFlags));
  EXPECT_FALSE(item_visible(dialog, CTL_METER));
  EXPECT_TRUE(item_visible(dialog, CTL_STATUS));
  EXPECT_EQ(item_text(dialog, CTL_STATUS), "Unzipping payload.bin");
  press(box, IDNO);
  wait_until([&] { return !IsWindow(box); }, kWait);
  EXPECT_TRUE(answer_box("1 file(s) unzipped successfully", MB_OK, IDOK));
  EXPECT_FALSE(item_visible(dialog, CTL_METER));
  EXPECT_TRUE(holds_archive(destination.path(), "single200000.zip"));
  press(dialog, CTL_CLOSE);
  EXPECT_TRUE(ends_cleanly());
}

// The meter stands in the status line's place from a run's start only when
// the end record lies at 512 KB or further; below that, or with no
// end-record offset configured, the meter timer decides, and its first tick
// comes half a second into the run, long after the first write has asked the
// abort question.
TEST_F(Progress, MeterFromTheStartOnlyFromAnEndRecordAt512Kilobytes) {
  struct Case {
    const char *fixture;
    bool meter;
  } cases[] = {{"end_below_512k.exe", false},
               {"end_at_512k.exe", true},
               {"end_at_512k_unchecked.exe", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fixture);
    temp_folder home, destination;
    driven_program &program =
        run(place(c.fixture, home.path()), {"", "", {{"TMP", destination.path()}}});
    HWND dialog = main_dialog(c.fixture);
    ASSERT_TRUE(dialog);
    HWND box = start_unzip_and_press_a_key(program, dialog);
    ASSERT_TRUE(box);
    EXPECT_EQ(box_text(box), kAbort);
    EXPECT_EQ(item_visible(dialog, CTL_METER), c.meter);
    EXPECT_EQ(item_visible(dialog, CTL_STATUS), !c.meter);
    EXPECT_EQ(item_text(dialog, CTL_STATUS), c.meter ? "" : "Unzipping filler.bin");
    press(box, IDYES);
    EXPECT_TRUE(ends_cleanly());
    EXPECT_TRUE(file_exists(destination / "filler.bin"));
  }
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
  EXPECT_TRUE(answer_box("3 file(s) unzipped successfully", MB_OK, IDOK));
  HWND extra = program.wait_window(kTitle, 1500);
  EXPECT_FALSE(extra) << box_text(extra);
  if (extra) press(extra, IDCANCEL);
  // Each file as large.zip holds it, dated 2015-05-05 05:05:04.
  const unsigned date = (35 << 9) | (5 << 5) | 5, time = (5 << 11) | (5 << 5) | (4 / 2);
  for (int i = 0; i < 3; ++i) {
    const std::string name = "part" + std::to_string(i) + ".bin";
    EXPECT_TRUE(holds_file(destination / name, read_file(e2e_file("large\\" + name)), date, time));
  }
  press(dialog, CTL_CLOSE);
  EXPECT_TRUE(ends_cleanly());
}

// When a case posts its command: where the Unzip command stands then.
enum moment { AT_PASSWORD_DIALOG, DURING_THE_RUN, AT_RESULT_BOX };

struct posted_case {
  const char *name;
  moment at;
  int command;
  bool ends;  // the dialog ends after the command
};

class PostedCommands : public StubTest {
 protected:
  // Unzips password.exe with the right password, posting the case's command
  // to the main dialog at its moment.
  void unzip_and_post(const posted_case &c) {
    temp_folder home, destination;
    driven_program &program =
        run(place("password.exe", home.path()), {"", "", {{"TMP", destination.path()}}});
    HWND dialog = main_dialog("password.exe");
    ASSERT_TRUE(dialog);
    press(dialog, CTL_UNZIP);
    HWND password = program.wait_window(kPasswordTitle, kWait);
    ASSERT_TRUE(password);
    // Messages are taken in the order they were posted: the command before
    // the typed password and OK; Close during the run right behind OK.
    if (c.at == AT_PASSWORD_DIALOG) press(dialog, c.command);
    type_into(password, CTL_PASSWORD_EDIT, "Secret pass");
    press(password, IDOK);
    if (c.at == DURING_THE_RUN) press(dialog, c.command);
    wait_until([&] { return !IsWindow(password) || !IsWindowVisible(password); }, kWait);
    const std::vector<std::string> titles = program.window_titles();
    EXPECT_EQ(std::count(titles.begin(), titles.end(), kPasswordTitle), 0);

    HWND box = program.wait_window(kTitle, kWait);
    ASSERT_TRUE(box);
    EXPECT_EQ(box_text(box), std::to_string(archive_file_count("zip_encrypted.zip")) +
                                 " file(s) unzipped successfully");
    EXPECT_EQ(box_look(box), box_look_of(MB_OK));
    EXPECT_TRUE(IsWindowVisible(dialog));  // not ended under the command
    if (c.at == AT_PASSWORD_DIALOG && c.ends) save_screenshot(e2e_file("close_posted.bmp"));
    if (c.at == AT_RESULT_BOX) press(dialog, c.command);
    press(box, IDOK);
    wait_until([&] { return !IsWindow(box) || !IsWindowVisible(box); }, kWait);
    if (c.ends) {
      EXPECT_TRUE(ends_cleanly());
    } else {
      // Nothing else comes up, and the dialog is ready for the next command.
      const std::vector<std::string> only_the_dialog{std::string(kTitle) + " - password.exe"};
      EXPECT_FALSE(wait_until([&] { return program.window_titles() != only_the_dialog; }, 1500))
          << program.window_titles().size() << " windows";
      EXPECT_TRUE(item_enabled(dialog, CTL_UNZIP));
      press(dialog, CTL_CLOSE);
      EXPECT_TRUE(ends_cleanly());
    }
    EXPECT_TRUE(holds_archive(destination.path(), "zip_encrypted.zip"));
  }
};

// Commands that another program posts to the main dialog while the Unzip
// command shows the password dialog, runs, or shows its result box. The
// dialog is disabled then, but a posted command is still dispatched to it.
// Unzip and Run must not start anything, and Close must not end the dialog
// under the command, only once the command is over. Every case: one password
// dialog, one run, the files intact.
TEST_F(PostedCommands, WaitForTheUnzipCommand) {
  const posted_case cases[] = {
      {"Unzip at the password dialog", AT_PASSWORD_DIALOG, CTL_UNZIP, false},
      {"Run at the password dialog", AT_PASSWORD_DIALOG, CTL_RUN_ARCHIVER, false},
      {"Close at the password dialog", AT_PASSWORD_DIALOG, CTL_CLOSE, true},
      {"Close during the run", DURING_THE_RUN, CTL_CLOSE, true},
      {"Unzip at the result box", AT_RESULT_BOX, CTL_UNZIP, false},
  };
  for (const posted_case &c : cases) {
    SCOPED_TRACE(c.name);
    unzip_and_post(c);
  }
}

}  // namespace

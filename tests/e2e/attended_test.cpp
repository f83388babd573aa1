// A user runs a self-extracting file and works through its main dialog.
#include "tests/e2e/e2e_support.h"

namespace {

enum { CTL_UNZIP = 1, CTL_CLOSE = 2, CTL_INTRO = 101, CTL_OVERWRITE = 102, CTL_HELP = 104 };
enum { CTL_FOLDER_EDIT = 106, CTL_STATUS = 109, CTL_ABOUT = 112, CTL_BROWSE = 115 };
enum { CTL_METER = 201 };

const char *const kIntro =
    "To unzip all files in %s to the specified folder press the Unzip button.";

std::string formatted(const char *format, const std::string &insert) {
  char text[1024];
  wsprintfA(text, format, insert.c_str());
  return text;
}

class AttendedRun : public StubTest {};

TEST_F(AttendedRun, ShowsTheDialogUnzipsAndAsksBeforeOverwriting) {
  temp_folder home, destination;
  const std::string exe = place("attended.exe", home.path());
  run(exe, {"", "", {{"TMP", destination.path()}}});
  HWND dialog = main_dialog("attended.exe");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(item_text(dialog, CTL_INTRO), formatted(kIntro, "attended.exe"));
  EXPECT_EQ(item_text(dialog, CTL_FOLDER_EDIT), destination.path());
  EXPECT_EQ(item_checked(dialog, CTL_OVERWRITE), BST_UNCHECKED);
  EXPECT_EQ(item_text(dialog, CTL_STATUS), "");
  EXPECT_TRUE(item_visible(dialog, CTL_BROWSE));
  EXPECT_FALSE(item_visible(dialog, CTL_METER));
  save_screenshot(e2e_file("attended_dialog.bmp"));

  const int files = archive_file_count("zip_deflated.zip");
  const std::string result = std::to_string(files) + " file(s) unzipped successfully";
  press(dialog, CTL_UNZIP);
  ASSERT_TRUE(answer_box(result, IDOK));
  EXPECT_EQ(item_text(dialog, CTL_STATUS), result);
  EXPECT_TRUE(holds_archive(destination.path(), "zip_deflated.zip"));

  // A second Unzip into the same folder asks before each existing file:
  // Yes restores the first, No keeps the others as they were changed.
  const std::string readme = destination / "readme.txt", exact = destination / "exact2048.bin";
  const std::string original_readme = read_file(readme);
  ASSERT_TRUE(write_file(readme, "changed"));
  ASSERT_TRUE(write_file(exact, "changed too"));
  press(dialog, CTL_UNZIP);
  ASSERT_TRUE(answer_box("File " + readme + " already exists.  Overwrite file?", IDYES));
  ASSERT_TRUE(answer_box("File " + exact + " already exists.  Overwrite file?", IDNO));
  for (int i = 2; i < files; ++i) {
    HWND box = programs_.back()->wait_window(kTitle, kWait);
    ASSERT_TRUE(box);
    EXPECT_NE(box_text(box).find("already exists.  Overwrite file?"), std::string::npos);
    press(box, IDNO);
    wait_until([&] { return !IsWindow(box); }, kWait);
  }
  ASSERT_TRUE(answer_box("1 file(s) unzipped successfully", IDOK));
  EXPECT_EQ(read_file(readme), original_readme);
  EXPECT_EQ(read_file(exact), "changed too");

  press(dialog, CTL_CLOSE);
  EXPECT_TRUE(ends_cleanly());
}

TEST_F(AttendedRun, CaptionFollowsTheSetupTitleFlag) {
  struct Case {
    const char *fixture, *caption;
  } cases[] = {
      {"attended.exe", "Ombrix Self-Extractor - attended.exe"},
      {"setup_title.exe", "Setup"},  // no custom caption flag: the caption is not taken
      {"setup_caption.exe", "Tests Setup"},
  };
  temp_folder home;
  for (const Case &c : cases) {
    driven_program &program = run(place(c.fixture, home.path()));
    HWND dialog = program.wait_window(c.caption, kWait);
    ASSERT_TRUE(dialog) << c.fixture;
    EXPECT_EQ(item_text(dialog, CTL_INTRO), formatted(kIntro, c.fixture));
    press(dialog, CTL_CLOSE);
    EXPECT_TRUE(ends_cleanly()) << c.fixture;
  }
}

TEST_F(AttendedRun, HelpAndAboutShowTheirTexts) {
  temp_folder home;
  run(place("attended.exe", home.path()));
  HWND dialog = main_dialog("attended.exe");
  ASSERT_TRUE(dialog);
  press(dialog, CTL_HELP);
  EXPECT_TRUE(answer_box(
      formatted("To unzip all files in %s press the \"Unzip\" button. Files will be unzipped to "
                "the folder specified in the \"Unzip To Folder\" field. This folder will be "
                "created if it does not exist.\n\nYou can also unzip this file with a standard zip "
                "utility like Ombrix or PKUNZIP.",
                "attended.exe"),
      IDOK));
  press(dialog, CTL_ABOUT);
  EXPECT_TRUE(answer_box(
      "Ombrix Self-Extractor for 32-bit Windows\n\nThis program unpacks the Zip archive that "
      "travels inside it into the folder of your choice. Pick a folder, then press Unzip.\n\n"
      "Made with the Ombrix archiver, https://ombrix.example/",
      IDOK));
  EXPECT_TRUE(IsWindow(dialog));
  press(dialog, CTL_CLOSE);
  EXPECT_TRUE(ends_cleanly());
}

// Browse opens the shell's folder browser with the dialog's title line;
// cancelling it leaves the folder field as it was.
TEST_F(AttendedRun, BrowseCancelledKeepsTheFolder) {
  temp_folder home, destination;
  run(place("attended.exe", home.path()), {"", "", {{"TMP", destination.path()}}});
  HWND dialog = main_dialog("attended.exe");
  ASSERT_TRUE(dialog);
  for (int round = 0; round < 2; ++round) {
    press(dialog, CTL_BROWSE);
    HWND browser = programs_.back()->wait_window("Browse for Folder", kWait);
    ASSERT_TRUE(browser);
    if (round == 0) save_screenshot(e2e_file("browse.bmp"));
    press(browser, IDCANCEL);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(browser); }, kWait));
    EXPECT_EQ(item_text(dialog, CTL_FOLDER_EDIT), destination.path());
  }
  press(dialog, CTL_CLOSE);
  EXPECT_TRUE(ends_cleanly());
}

// Started through its short 8.3 path, the program still names itself by its
// long file name.
TEST_F(AttendedRun, ShortProgramPathShowsTheLongName) {
  temp_folder home;
  const std::string exe = place("long program name.exe", home.path());
  char short_path[MAX_PATH];
  ASSERT_GT(GetShortPathNameA(exe.c_str(), short_path, MAX_PATH), 0u);
  ASSERT_EQ(std::string(short_path).find("long program name"), std::string::npos) << short_path;
  run(short_path);
  HWND dialog = main_dialog("long program name.exe");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(item_text(dialog, CTL_INTRO), formatted(kIntro, "long program name.exe"));
  press(dialog, CTL_CLOSE);
  EXPECT_TRUE(ends_cleanly());
}

}  // namespace

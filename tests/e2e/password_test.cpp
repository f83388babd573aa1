// The password dialog of an archive made with zip -P.
#include "tests/e2e/e2e_support.h"

namespace {

enum { CTL_UNZIP = 1, CTL_CLOSE = 2, CTL_FOLDER_EDIT = 106, CTL_STATUS = 109 };
enum { CTL_PASSWORD_PROMPT = 401, CTL_PASSWORD_EDIT = 402 };
const char *const kPasswordTitle = "Ombrix Self-Extractor - Password";
const char *const kPassword = "Secret pass";

class Password : public StubTest {
 protected:
  // Presses Unzip and answers the password dialog: typed text and OK, or
  // Cancel when text is null.
  ::testing::AssertionResult unzip_with(HWND dialog, const char *text) {
    press(dialog, CTL_UNZIP);
    HWND box = programs_.back()->wait_window(kPasswordTitle, kWait);
    if (!box) return ::testing::AssertionFailure() << "no password dialog";
    const std::string prompt = item_text(box, CTL_PASSWORD_PROMPT);
    if (text) {
      type_into(box, CTL_PASSWORD_EDIT, text);
      press(box, IDOK);
    } else {
      press(box, IDCANCEL);
    }
    wait_until([&] { return !IsWindow(box); }, kWait);
    if (prompt !=
        "This self-extracting Zip file is password protected.\n\nPlease type the &password:")
      return ::testing::AssertionFailure() << "prompt \"" << prompt << "\"";
    return ::testing::AssertionSuccess();
  }
};

TEST_F(Password, RightPasswordUnzipsAndTheNextUnzipAsksAgain) {
  temp_folder home, destination;
  run(place("password.exe", home.path()), {"", "", {{"TMP", destination.path()}}});
  HWND dialog = main_dialog("password.exe");
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(unzip_with(dialog, kPassword));
  EXPECT_TRUE(answer_box("6 file(s) unzipped successfully", MB_OK, IDOK));
  EXPECT_TRUE(holds_archive(destination.path(), "zip_encrypted.zip"));
  // The last entry was encrypted, so the next Unzip asks again; Cancel
  // leaves everything as it was.
  ASSERT_TRUE(unzip_with(dialog, nullptr));
  EXPECT_TRUE(wait_until([&] { return item_enabled(dialog, CTL_UNZIP); }, kWait));
  EXPECT_EQ(item_text(dialog, CTL_STATUS), "");
  press(dialog, CTL_CLOSE);
  EXPECT_TRUE(ends_cleanly());
}

// The last entry of this archive is not encrypted: after a run, the next
// Unzip asks for no password, and the one typed before serves the encrypted
// entries.
TEST_F(Password, NextUnzipAfterAPlainLastEntryAsksNoPassword) {
  temp_folder home, first, second;
  driven_program &program =
      run(place("password_plain_last.exe", home.path()), {"", "", {{"TMP", first.path()}}});
  HWND dialog = main_dialog("password_plain_last.exe");
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(unzip_with(dialog, kPassword));
  EXPECT_TRUE(answer_box("3 file(s) unzipped successfully", MB_OK, IDOK));
  EXPECT_TRUE(holds_archive(first.path(), "zip_plain_last.zip"));
  ASSERT_TRUE(wait_until([&] { return item_enabled(dialog, CTL_UNZIP); }, kWait));

  set_field(dialog, CTL_FOLDER_EDIT, second.path());
  press(dialog, CTL_UNZIP);
  std::vector<std::string> titles;
  ASSERT_TRUE(wait_until(
      [&] {
        titles = program.window_titles();
        for (const std::string &title : titles)
          if (title == kTitle || title == kPasswordTitle) return true;
        return false;
      },
      kWait));
  for (const std::string &title : titles) EXPECT_NE(title, kPasswordTitle);
  EXPECT_TRUE(answer_box("3 file(s) unzipped successfully", MB_OK, IDOK));
  EXPECT_TRUE(holds_archive(second.path(), "zip_plain_last.zip"));
  press(dialog, CTL_CLOSE);
  EXPECT_TRUE(ends_cleanly());
}

TEST_F(Password, CancelExtractsNothingAndWrongPasswordEndsTheRun) {
  temp_folder home, destination;
  run(place("password.exe", home.path()), {"", "", {{"TMP", destination.path()}}});
  HWND dialog = main_dialog("password.exe");
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(unzip_with(dialog, nullptr));
  EXPECT_TRUE(wait_until([&] { return item_enabled(dialog, CTL_UNZIP); }, kWait));
  EXPECT_EQ(count_files(destination.path()), 0u);
  ASSERT_TRUE(unzip_with(dialog, "Wrong pass"));
  EXPECT_TRUE(answer_box("Incorrect password specified", MB_OK | MB_ICONHAND, IDOK));
  EXPECT_TRUE(ends_cleanly());
  EXPECT_EQ(count_files(destination.path()), 0u);
}

}  // namespace

// What the end-to-end tests share: the wrapped fixtures, fresh folders, the
// expected contents of the test archives, and a test base that starts the
// stub and saves a screenshot when a test fails.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/ui_driver.h"
#include "tests/support/win_box_look.h"

extern const char *const kTitle;  // the title of the stub's boxes
constexpr DWORD kWait = 15000;    // ms allowed for a window or the program's end

// A wrapped self-extracting file, or a file the fixture script made.
std::string e2e_file(const std::string &name);
// The test helper programs built beside the tests.
std::string helper_file(const std::string &name);
std::string read_file(const std::string &path);
bool file_exists(const std::string &path);
bool write_file(const std::string &path, const std::string &bytes);

// A new empty folder that is removed with everything in it at scope exit.
class temp_folder {
 public:
  explicit temp_folder(const std::string &base = "");
  ~temp_folder();
  const std::string &path() const { return path_; }
  std::string operator/(const std::string &name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};
void remove_tree(const std::string &path);
// Removes everything in a folder, read-only files too, and keeps the folder.
void empty_folder(const std::string &path);
// The number of files under a folder, at any depth.
size_t count_files(const std::string &folder);

// One of Wine's per-program settings for the named program while this lives
// (HKCU\Software\Wine\AppDefaults\<program>[\<section>], value name =
// value); the program's key is removed again at scope exit.
class wine_app_setting {
 public:
  wine_app_setting(const std::string &program, const std::string &section, const char *name,
                   const char *value);
  wine_app_setting(const wine_app_setting &) = delete;
  wine_app_setting &operator=(const wine_app_setting &) = delete;
  ~wine_app_setting();
  bool made() const { return made_; }

 private:
  std::string program_key_, key_;
  bool made_ = false;
};

// Checks that the file at path holds bytes, has the creation, last-access
// and last-write times of a DOS date and time taken as local time, and only
// the archive attribute, as the stub leaves a file that it extracted.
::testing::AssertionResult holds_file(const std::string &path, const std::string &bytes,
                                      unsigned dos_date, unsigned dos_time);
// Checks that folder holds every entry of the named test archive (from the
// manifest of the archive fixtures) but those named in kept, which the run
// did not write: each file with its bytes, its creation, last-access and
// last-write times all from its DOS date and time taken as local time, and
// only the archive attribute; each folder on the way a plain folder.
::testing::AssertionResult holds_archive(const std::string &folder, const std::string &archive,
                                         const std::vector<std::string> &kept = {});
// The number of file entries of the named test archive.
int archive_file_count(const std::string &archive);

// A test that starts the stub. TMP and TEMP of every run point into a fresh
// folder of the test's own unless the test sets them.
class StubTest : public ::testing::Test {
 protected:
  void TearDown() override;
  // Copies a wrapped file into folder under name (default: the same name)
  // and returns the copy's path.
  std::string place(const std::string &fixture, const std::string &folder,
                    const std::string &name = "");
  // Starts exe; the program's folder is its current one unless given.
  driven_program &run(const std::string &exe, launch_options options = {});
  // The main dialog of the program started last, for the file name given.
  HWND main_dialog(const std::string &file_name);
  // Waits for a box titled title, checks its text and that it looks as
  // MessageBox shows it with flags (buttons, default button, icon), presses
  // answer, and returns whether all of that went as expected.
  ::testing::AssertionResult answer_box(const std::string &text, UINT flags, int answer,
                                        const std::string &title = kTitle);
  // Waits for the program's end and checks its exit code is 0.
  ::testing::AssertionResult ends_cleanly();
  // Answers the boxes titled title of the program started last until the
  // program ends, each with the button that answer returns for it and its
  // text, and returns their texts. The case's bound: at most most_boxes
  // boxes, and kWait for each next box or the end. Past it, the test fails
  // with the texts seen and the program is ended.
  std::vector<std::string> answer_boxes_to_the_end(
      size_t most_boxes, const std::function<int(HWND box, const std::string &text)> &answer,
      const std::string &title = kTitle);

  temp_folder temp_;
  std::vector<std::unique_ptr<driven_program>> programs_;
};

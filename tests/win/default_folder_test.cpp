// The default destination folder: TMP, TEMP and the Windows folder's TEMP,
// read from this process's environment, which each test restores.
#include <windows.h>

#include <stdint.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "core/messages.h"
#include "inflate/inflate.h"
#include "tests/support/win_temp_folder.h"
#include "ui/default_folder.h"
#include "tests/support/win_engine_state.h"

namespace {

// One environment variable, put back as it was (set or not) at the end.
class saved_variable {
 public:
  explicit saved_variable(const char *name) : name_(name) {
    char value[32768];
    const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    was_set_ = n != 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
    if (was_set_) value_.assign(value, n < sizeof value ? n : 0);
  }
  ~saved_variable() { SetEnvironmentVariableA(name_, was_set_ ? value_.c_str() : nullptr); }

 private:
  const char *name_;
  bool was_set_ = false;
  std::string value_;
};

void set_variable(const char *name, const char *value) {
  SetEnvironmentVariableA(name, value);  // null removes it
}

// The folder "TEMP" under the Windows folder, the last default.
std::string windows_temp_folder() {
  char folder[MAX_PATH] = {};
  GetWindowsDirectoryA(folder, sizeof folder);
  const std::string windows = folder;
  return windows + (windows.back() == '\\' ? "" : "\\") + "TEMP";
}

class DefaultFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_resources_ready();  // the window and the message table, as start-up makes them
  }
};

TEST_F(DefaultFolder, TakesTmpThenTempThenTheWindowsFolder) {
  const std::string tmp_260(260, 't'), tmp_261(261, 't'), tmp_300(300, 't');
  const std::string windows_temp = windows_temp_folder();
  struct Case {
    const char *tmp, *temp;  // null: not set
    std::string expected;
  } cases[] = {
      {"C:\\TEMP\\", "D:\\other", "C:\\TEMP"},  // one trailing backslash goes
      {"C:\\", nullptr, "C:\\"},                // a root keeps it
      {"C:\\work\\\\", nullptr, "C:\\work\\\\"},
      {"C:\\work/", nullptr, "C:\\work/"},                      // a slash stays
      {"", "D:\\from temp", "D:\\from temp"},                   // set but empty: passed over
      {nullptr, "C:\\does not\\exist", "C:\\does not\\exist"},  // not checked here
      {tmp_260.c_str(), "C:\\t", tmp_260},                      // the longest value that fits
      {tmp_261.c_str(), "C:\\t", "C:\\t"},                      // does not fit: passed over
      {tmp_300.c_str(), nullptr, windows_temp},
      {nullptr, "", windows_temp},
      {nullptr, nullptr, windows_temp},
  };
  saved_variable tmp("TMP"), temp("TEMP");
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "TMP " << (c.tmp ? c.tmp : "(unset)") << ", TEMP "
                                    << (c.temp ? c.temp : "(unset)"));
    set_variable("TMP", c.tmp);
    set_variable("TEMP", c.temp);
    char output[261 + 8];
    memset(output, '#', sizeof output);
    ASSERT_EQ(default_unzip_folder(output), 1);
    EXPECT_EQ(std::string(output), c.expected);
  }
  EXPECT_TRUE(is_folder(windows_temp));
}

TEST_F(DefaultFolder, TempUnderAFolderIsCreatedOrRefusedWhenItIsAFile) {
  const std::string scratch = make_temp_folder("default_folder");
  CreateDirectoryA((scratch + "\\has_folder").c_str(), nullptr);
  CreateDirectoryA((scratch + "\\has_folder\\TEMP").c_str(), nullptr);
  CreateDirectoryA((scratch + "\\has_file").c_str(), nullptr);
  write_file(scratch + "\\has_file\\TEMP", "not a folder");
  CreateDirectoryA((scratch + "\\empty").c_str(), nullptr);
  struct Case {
    std::string base, path;
    int result;
    bool folder_after;
  } cases[] = {
      {scratch + "\\empty", scratch + "\\empty\\TEMP", 1, true},    // created
      {scratch + "\\empty\\", scratch + "\\empty\\TEMP", 1, true},  // no doubled separator
      {scratch + "\\has_folder", scratch + "\\has_folder\\TEMP", 1, true},
      {scratch + "\\has_file", scratch + "\\has_file\\TEMP", 0, false},  // a plain file
      {scratch + "\\missing\\deeper", scratch + "\\missing\\deeper\\TEMP", 0, false},
  };
  for (const Case &c : cases) {
    char path[270] = {};
    lstrcpyA(path, c.base.c_str());
    EXPECT_EQ(ensure_temp_subfolder(path), c.result) << c.base;
    EXPECT_EQ(std::string(path), c.path);
    EXPECT_EQ(is_folder(c.path), c.folder_after) << c.path;
  }
  EXPECT_TRUE(is_file(scratch + "\\has_file\\TEMP"));
  remove_tree(scratch);
}

// Lead and trail bytes count only in a double-byte code page. The ctest entry
// of the same name with "_cp932" runs this under the Japanese code page.
TEST_F(DefaultFolder, DoubleByteCharactersHoldingASeparatorAreRefused) {
  EXPECT_EQ(has_bad_dbcs_separator(nullptr), 0);
  EXPECT_EQ(has_bad_dbcs_separator(""), 0);
  EXPECT_EQ(has_bad_dbcs_separator("C:\\a/b\\"), 0);
  const char trail_backslash[] = "C:\\dir\\\x83\x5C";  // a katakana whose trail byte is "\"
  if (!IsDBCSLeadByte(0x83)) {
    EXPECT_EQ(has_bad_dbcs_separator(trail_backslash), 0);
    GTEST_SKIP() << "code page " << GetACP() << " is single-byte";
  }
  struct Case {
    const char *path;
    int bad;
  } cases[] = {
      {trail_backslash, 1},
      {"C:\\\x83\x41\\dir", 0},  // a trail byte that is no separator
      {"C:\\\x81\x2F", 1},       // a trail byte "/"
      {"C:\\a\\b/c", 0},
  };
  for (const Case &c : cases) EXPECT_EQ(has_bad_dbcs_separator(c.path), c.bad) << c.path;

  // Under Wine the value read back loses one byte per double-byte character
  // at its end, so the character stands inside the value here.
  saved_variable tmp("TMP"), temp("TEMP");
  const std::string windows_temp = windows_temp_folder();
  struct Variables {
    const char *tmp, *temp;  // null: not set
    std::string expected;
  } variables[] = {
      {"C:\\\x83\x5C\\dir", "C:\\fallback", "C:\\fallback"},  // TMP passed over
      {nullptr, "C:\\\x83\x5C\\dir", windows_temp},           // TEMP passed over
  };
  for (const Variables &v : variables) {
    set_variable("TMP", v.tmp);
    set_variable("TEMP", v.temp);
    char output[261] = {};
    ASSERT_EQ(default_unzip_folder(output), 1);
    EXPECT_EQ(std::string(output), v.expected);
  }
}

}  // namespace

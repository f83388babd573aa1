// Help and "Run Ombrix": the open command registered under HKEY_CLASSES_ROOT
// decides what is started; a stand-in program records how it was started.
#include <windows.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/config_block.h"
#include "core/dialog_link.h"
#include "core/messages.h"
#include "core/output_files.h"
#include "inflate/inflate.h"
#include "tests/support/win_box_look.h"
#include "tests/support/win_message_box.h"
#include "tests/support/win_temp_folder.h"
#include "ui/full_archiver.h"
#include "tests/support/win_engine_state.h"

namespace {

const char command_key[] = "ombrix\\shell\\open\\command";
const char not_found_start[] = "Ombrix not found on your system.\n\n";

// The registered command as it was before the test, put back afterwards.
class saved_command {
 public:
  saved_command() {
    LONG size = sizeof value_;
    had_ = RegQueryValueA(HKEY_CLASSES_ROOT, command_key, value_, &size) == ERROR_SUCCESS;
  }
  ~saved_command() {
    if (had_)
      RegSetValueA(HKEY_CLASSES_ROOT, command_key, REG_SZ, value_, 0);
    else
      RegDeleteTreeA(HKEY_CLASSES_ROOT, "ombrix");
  }

 private:
  bool had_ = false;
  char value_[1024] = {};
};

// Null removes the key.
void register_command(const char *value) {
  RegDeleteTreeA(HKEY_CLASSES_ROOT, "ombrix");
  if (value) {
    ASSERT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, command_key, REG_SZ, value, 0), 0);
  }
}

std::string read_file(const std::string &path) {
  std::string text;
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return text;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
  CloseHandle(file);
  return text;
}

class FullArchiver : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry is shared by every test program of the Wine prefix, and
    // ctest runs them side by side: one at a time holds the command key.
    key_lock = CreateMutexA(nullptr, FALSE, "sfx_tests_archiver_command_key");
    ASSERT_NE(key_lock, nullptr);
    const DWORD waited = WaitForSingleObject(key_lock, 300000);
    ASSERT_TRUE(waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED);
    engine_resources_ready();  // the window and the message table, as start-up makes them
    lstrcpyA(saved_own_path, own_path);
    GetCurrentDirectoryA(MAX_PATH, saved_current_folder);
    saved_flags = config_block.cfg_flags;
    saved_dialog = main_dialog;
    main_dialog = nullptr;
    scratch = make_temp_folder("archiver");
    record = scratch + "\\record.txt";
    char old_record[MAX_PATH] = {};
    had_record_variable = GetEnvironmentVariableA("SFX_RECORD_FILE", old_record, MAX_PATH) != 0;
    saved_record_variable = old_record;
    SetEnvironmentVariableA("SFX_RECORD_FILE", record.c_str());
  }

  void TearDown() override {
    SetEnvironmentVariableA("SFX_RECORD_FILE",
                            had_record_variable ? saved_record_variable.c_str() : nullptr);
    lstrcpyA(own_path, saved_own_path);
    SetCurrentDirectoryA(saved_current_folder);
    config_block.cfg_flags = saved_flags;
    main_dialog = saved_dialog;
    remove_tree(scratch);
    if (key_lock) {
      ReleaseMutex(key_lock);
      CloseHandle(key_lock);
    }
  }

  // Puts a copy of the stand-in at scratch\relative.
  std::string plant(const std::string &relative) {
    const std::string path = scratch + "\\" + relative;
    const size_t cut = path.rfind('\\');
    CreateDirectoryA(path.substr(0, cut).c_str(), nullptr);
    EXPECT_TRUE(CopyFileA(SFX_STANDIN_EXE, path.c_str(), FALSE)) << path;
    return path;
  }

  struct outcome {
    int result;
    std::vector<std::string> boxes, looks;
    std::string program, command_line;  // as the started program recorded them
  };

  outcome run() {
    DeleteFileA(record.c_str());
    outcome out;
    box_watch_start({IDOK});
    out.result = run_full_archiver();
    out.boxes = box_watch_stop();
    out.looks = box_watch_looks();
    if (out.result == 1) {
      // The record is whole with its third line. The started program may
      // still hold the file for a moment after putting it in place, and the
      // file cannot be read until it lets go.
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      std::string text;
      while (std::count(text.begin(), text.end(), '\n') < 3 &&
             std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        text = read_file(record);
      }
      const size_t line = text.find('\n');
      const size_t second = line == std::string::npos ? line : text.find('\n', line + 1);
      if (line != std::string::npos) {
        out.program = text.substr(0, line);
        out.command_line = text.substr(line + 1, second - line - 1);
      }
      // The started program has written its record and is ending: the test
      // waits for that, so that nothing it started outlives it.
      if (second != std::string::npos) {
        const DWORD id = strtoul(text.c_str() + second + 1, nullptr, 10);
        HANDLE started = OpenProcess(SYNCHRONIZE, FALSE, id);
        if (started != nullptr) {
          EXPECT_EQ(WaitForSingleObject(started, 60000), WAIT_OBJECT_0) << "still running";
          CloseHandle(started);
        }
      }
    }
    return out;
  }

  char saved_own_path[OWN_PATH_LENGTH + 1] = {};
  char saved_current_folder[MAX_PATH] = {};
  uint32_t saved_flags = 0;
  HWND saved_dialog = nullptr;
  std::string scratch, record, saved_record_variable;
  bool had_record_variable = false;
  HANDLE key_lock = nullptr;
};

TEST_F(FullArchiver, StartsExactlyTheRegisteredProgramByItsPath) {
  saved_command keep;
  const std::string spaced = plant("ombrix tools\\archiver.exe");
  const std::string plain = plant("plain\\archiver.exe");
  // Where a command cut at its first blank would lead.
  const std::string decoy = plant("ombrix.exe");
  // A folder whose name holds ".exe", and where a cut there would lead.
  const std::string dotted = plant("tools.exe.d\\ombrix.exe");
  const std::string cut_decoy = plant("tools.exe");
  // Folders whose names hold ".exe" with its last or its first byte
  // changed, followed by a blank: no program path ends there.
  const std::string near_last = plant("ombrix.exf tools\\archiver.exe");
  const std::string near_first = plant("ombrix_exe tools\\archiver.exe");
  // A drive-relative path would find the decoy in the current folder.
  const std::string drive_relative = scratch.substr(0, 2) + "ombrix.exe";
  ASSERT_TRUE(SetCurrentDirectoryA(scratch.c_str()));
  lstrcpyA(own_path, "C:\\my files\\archive.exe");
  config_block.cfg_flags = 0;

  struct Case {
    std::string value;
    std::string program;  // empty: not found
  } cases[] = {
      {"\"" + spaced + "\" \"%1\"", spaced},
      {spaced + " \"%1\"", spaced},  // unquoted, never cut at its blank
      {spaced + "  %1 /x", spaced},
      {plain, plain},
      {scratch + "\\ombrix tools\\ARCHIVER.EXE %1", scratch + "\\ombrix tools\\ARCHIVER.EXE"},
      {dotted + " %1", dotted},  // ".exe" inside a folder name ends nothing
      {dotted, dotted},
      {near_last + " %1", near_last},
      {near_first + " %1", near_first},
      {plain + " " + std::string(259 - plain.size(), 'x'), plain},  // 260 characters fit
      // Refused, each for the one thing it names and nothing else.
      {"", ""},
      {"   ", ""},
      {"ombrix.exe %1", ""},  // a bare name: the decoy in the current folder
      {"plain\\archiver.exe", ""},
      {drive_relative + " %1", ""},  // "C:ombrix.exe": relative to the drive's current folder
      {drive_relative, ""},
      {scratch + "\\gone\\archiver.exe %1", ""},                 // a program that is not there
      {scratch + "\\plain", ""},                                 // a folder
      {"\"" + plain, ""},                                        // no closing quotation mark
      {plain + " " + std::string(260 - plain.size(), 'x'), ""},  // 261 characters do not fit
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    register_command(c.value.c_str());
    const outcome out = run();
    if (c.program.empty()) {
      EXPECT_EQ(out.result, 0);
      EXPECT_EQ(out.boxes.size(), 1u);  // every row is tried, also after a failed one
      if (!out.boxes.empty()) {
        EXPECT_EQ(out.boxes[0].rfind(not_found_start, 0), 0u) << out.boxes[0];
        EXPECT_EQ(out.looks[0], box_look_of(MB_OK));
      }
    } else {
      EXPECT_EQ(out.result, 1);
      EXPECT_TRUE(out.boxes.empty());
      EXPECT_EQ(lstrcmpiA(out.program.c_str(), c.program.c_str()), 0) << out.program;
      EXPECT_EQ(out.command_line, "\"" + c.program + "\" \"C:\\my files\\archive.exe\"");
    }
  }

  register_command(nullptr);
  const outcome absent = run();
  EXPECT_EQ(absent.result, 0);
  ASSERT_EQ(absent.boxes.size(), 1u);
  EXPECT_EQ(absent.boxes[0].rfind(not_found_start, 0), 0u);
  EXPECT_EQ(absent.looks, std::vector<std::string>{box_look_of(MB_OK)});
  EXPECT_FALSE(is_file(record)) << "nothing was started, the decoys " << decoy << " and "
                                << cut_decoy << " neither";
}

TEST_F(FullArchiver, HandsOverTheZipFileOfASetWithZipDisks) {
  saved_command keep;
  const std::string program = plant("plain\\archiver.exe");
  register_command(("\"" + program + "\" \"%1\"").c_str());
  struct Case {
    uint32_t flags;
    const char *own, *archive;
  } cases[] = {
      {SFX_FLAG_MULTI_DISK, "C:\\sets\\archive.EXE", "C:\\sets\\archive.zip"},
      {SFX_FLAG_MULTI_DISK, "C:\\sets.v1\\archive", "C:\\sets.v1\\archive.zip"},
      {SFX_FLAG_MULTI_DISK, "C:\\sets\\a.b.exe", "C:\\sets\\a.b.zip"},
      {SFX_FLAG_MULTI_DISK | SFX_FLAG_EXE_DISKS, "C:\\sets\\archive.EXE", "C:\\sets\\archive.EXE"},
      {0, "C:\\sets\\archive.EXE", "C:\\sets\\archive.EXE"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.own);
    config_block.cfg_flags = c.flags;
    lstrcpyA(own_path, c.own);
    const outcome out = run();
    EXPECT_EQ(out.result, 1);
    EXPECT_EQ(out.command_line, "\"" + program + "\" \"" + c.archive + "\"");
  }
}

TEST_F(FullArchiver, ShiftHeldSaysNotFoundAtOnce) {
  saved_command keep;
  const std::string program = plant("plain\\archiver.exe");
  register_command(program.c_str());
  BYTE keys[256], held[256];
  GetKeyboardState(keys);
  memcpy(held, keys, sizeof held);
  held[VK_SHIFT] = 0x80;
  SetKeyboardState(held);
  const outcome out = run();
  SetKeyboardState(keys);
  EXPECT_EQ(out.result, 0);
  ASSERT_EQ(out.boxes.size(), 1u);
  EXPECT_EQ(out.boxes[0].rfind(not_found_start, 0), 0u);
  EXPECT_FALSE(is_file(record));
}

TEST_F(FullArchiver, HelpNamesTheOwnFileWithoutItsFolder) {
  const std::string long_name(OWN_PATH_LENGTH, 'n');
  struct Case {
    std::string own, name;
  } cases[] = {
      {"C:\\some folder\\a long file name.exe", "a long file name.exe"},
      {long_name, long_name},  // the longest name still gives the whole text
  };
  for (const Case &c : cases) {
    lstrcpyA(own_path, c.own.c_str());
    box_watch_start({IDOK});
    show_help();
    const std::vector<std::string> boxes = box_watch_stop();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(box_watch_looks(), std::vector<std::string>{box_look_of(MB_OK)});
    EXPECT_EQ(boxes[0].rfind("To unzip all files in " + c.name + " press the \"Unzip\" button.", 0),
              0u)
        << boxes[0];
    const std::string ending = "standard zip utility like Ombrix or PKUNZIP.";
    ASSERT_GE(boxes[0].size(), ending.size());
    EXPECT_EQ(boxes[0].substr(boxes[0].size() - ending.size()), ending);
  }
}

}  // namespace

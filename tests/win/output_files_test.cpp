// The overwrite question, output files and their times, and the own file.
#include <windows.h>

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/archive_walk.h"
#include "core/config_block.h"
#include "core/entry_data.h"
#include "core/output_files.h"
#include "tests/support/win_guarded_call.h"
#include "tests/support/win_file_time.h"
#include "tests/support/win_import_hook.h"
#include "tests/support/win_temp_folder.h"
#include "core/dialog_link.h"

namespace {

// Copies path into the fixed-size global the routines read; a path too long to fit with its
// terminator fails the test and the copy is skipped.
void set_output_path(const std::string &path) {
  ASSERT_LT(path.size(), sizeof output_path);
  strcpy(output_path, path.c_str());
}

// The whole text the overwrite box is expected to show, with two spaces after the first full stop;
// the tests compare it string for string.
std::string question(const std::string &path) {
  return "File " + path + " already exists.  Overwrite file?";
}

// Asks the overwrite question with one answer; *result is the routine's
// result when it returned.
guarded_outcome ask(int answer, int *result) {
  *result = -1;
  // The answer list is the reply the box gives; result stays -1 when confirm_overwrite never
  // returned, as when Cancel leaves through the recovery point.
  return guarded_call([result] { *result = confirm_overwrite(); }, {answer});
}

// Returns all ones when the file cannot be looked up, so a missing file never matches an expected
// size; otherwise joins the halves, e.g. high 1 and low 5 give 4294967301.
uint64_t file_size(const std::string &path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return ~0ull;
  return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Each test gets a fresh temporary folder and a.txt inside it, with overwrite_all, meter_shown and
// output_file cleared so nothing from an earlier test skips the question or moves a meter.
class OutputFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root = make_temp_folder("files");
    path = root + "\\a.txt";
    overwrite_all = 0;
    meter_shown = 0;
    output_file = 0;
  }
  void TearDown() override {
    // A test may leave the output file open; it is closed before the folder tree is removed, since
    // an open file can keep it from going.
    if (output_file != 0) _lclose(output_file);
    output_file = 0;
    remove_tree(root);
  }
  std::string root;
  std::string path;
};

}  // namespace

TEST_F(OutputFiles, TheOverwriteQuestionAndItsAnswers) {
  write_file(path, "old");
  CreateDirectoryA((root + "\\folder").c_str(), nullptr);
  struct Case {
    const char *name;
    int answer;
    int code;    // recovery code
    int result;  // routine's result when it returned
  } cases[] = {{"\\a.txt", IDYES, 0, 1},
               {"\\a.txt", IDNO, 0, 0},
               {"\\a.txt", IDCANCEL, RECOVER_CANCELLED, -1},
               {"\\folder", IDYES, 0, 1}};  // a folder counts as a file
  for (const Case &c : cases) {
    std::string target = root + c.name;
    set_output_path(target);
    // Cleared so the check below shows that confirm_overwrite itself records the target as the
    // current name.
    current_output_name[0] = 0;
    int result;
    guarded_outcome outcome = ask(c.answer, &result);
    EXPECT_EQ(outcome.code, c.code) << c.answer;
    EXPECT_EQ(result, c.result) << c.answer;
    EXPECT_EQ(outcome.boxes, std::vector<std::string>{question(target)});
    EXPECT_EQ(std::string(current_output_name), target);
  }
  EXPECT_EQ(file_size(path), 3u);  // the question itself writes nothing
}

// With overwrite_all set or nothing at the target, the routine returns 1 without any box, even
// though a No answer is queued.
TEST_F(OutputFiles, NoQuestionWhenOverwritingOrWhenNothingIsThere) {
  write_file(path, "old");
  struct Case {
    uint32_t overwrite;
    std::string target;
  } cases[] = {{1, path}, {0, root + "\\missing.txt"}, {1, root + "\\missing.txt"}};
  for (const Case &c : cases) {
    overwrite_all = c.overwrite;
    set_output_path(c.target);
    int result;
    guarded_outcome outcome = ask(IDNO, &result);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(result, 1) << c.target;
    EXPECT_TRUE(outcome.boxes.empty()) << c.target;
  }
}

namespace {

// The meter's position when the question box appeared, as the test meter
// control saw it; -1 when it was never set.
int meter_seen = -1;

// Records the position of every METER_SET_POS it receives; all messages still go to the default
// procedure.
LRESULT CALLBACK test_meter_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == METER_SET_POS) meter_seen = static_cast<int>(wparam);
  return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

// A plain window made main_dialog, with a child of the recording class at CTL_METER, shows what
// confirm_overwrite sends to the meter before it asks.
TEST_F(OutputFiles, TheMeterMovesBeforeTheQuestion) {
  WNDCLASSA meter_class = {};
  meter_class.lpfnWndProc = test_meter_proc;
  meter_class.hInstance = GetModuleHandleA(nullptr);
  meter_class.lpszClassName = "TestMeter";
  RegisterClassA(&meter_class);
  HWND dialog = CreateWindowExA(0, "STATIC", "dialog", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
  HWND meter =
      CreateWindowExA(0, "TestMeter", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 20, dialog,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(CTL_METER)), nullptr, nullptr);
  ASSERT_TRUE(dialog && meter);
  main_dialog = dialog;
  write_file(path, "old");
  set_output_path(path);
  config_block.cfg_total_size = 1000;

  struct Case {
    unsigned shown;
    uint32_t done;
    int expected;
  } cases[] = {{1, 500, 50}, {1, 10, 1}, {0, 500, -1}, {1, 5000, 100}};
  // Percent of the 1000-byte total: 500 gives 50, 10 gives 1, 5000 gives 100 rather than 500; with
  // meter_shown 0 nothing is sent and meter_seen stays -1.
  for (const Case &c : cases) {
    meter_shown = c.shown;
    bytes_done = c.done;
    meter_seen = -1;
    int result;
    guarded_outcome outcome = ask(IDNO, &result);
    EXPECT_EQ(meter_seen, c.expected) << c.done;
    EXPECT_EQ(outcome.boxes.size(), 1u);
  }
  main_dialog = nullptr;
  meter_shown = 0;
  DestroyWindow(dialog);
}

// Creating truncates: the 12-byte file reads as 0 bytes at once, and the handle is writable, so
// after 3 bytes and a close it holds 3.
TEST_F(OutputFiles, CreatingEmptiesAnExistingFile) {
  write_file(path, "old contents");
  set_output_path(path);
  guarded_outcome outcome = guarded_call([] { create_output_file(); });
  EXPECT_EQ(outcome.code, 0);
  EXPECT_TRUE(outcome.boxes.empty());
  EXPECT_NE(output_file, 0);
  EXPECT_EQ(std::string(current_output_name), path);
  EXPECT_EQ(file_size(path), 0u);
  EXPECT_EQ(_lwrite(output_file, "new", 3), 3u);
  _lclose(output_file);
  output_file = 0;
  EXPECT_EQ(file_size(path), 3u);
}

// An existing folder, a path through missing folders and a path ending in a backslash all fail the
// same way: RECOVER_FAILED and a box naming the path.
TEST_F(OutputFiles, AFileThatCannotBeCreated) {
  std::string folder = root + "\\folder";
  CreateDirectoryA(folder.c_str(), nullptr);
  for (const std::string &target : {folder, root + "\\no\\such\\x.txt", root + "\\"}) {
    set_output_path(target);
    output_file = 0;
    guarded_outcome outcome = guarded_call([] { create_output_file(); });
    EXPECT_EQ(outcome.code, RECOVER_FAILED);
    EXPECT_EQ(outcome.boxes, std::vector<std::string>{"Can't create output file: " + target});
    EXPECT_EQ(output_file, 0) << "a failed creation leaves nothing to close";
  }
}

namespace {

struct file_times {
  FILETIME created, accessed, written;
};

// output_file holds the handle as an int32_t and is widened through intptr_t; if GetFileTime
// fails, the times stay zero.
file_times times_of(int32_t file) {
  file_times t = {};
  GetFileTime(reinterpret_cast<HANDLE>(static_cast<intptr_t>(file)), &t.created, &t.accessed,
              &t.written);
  return t;
}

bool same(const FILETIME &a, const FILETIME &b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// Converts a universal file time to local time and prints it to the second, matching the local
// times in the expectations.
std::string local_text(const FILETIME &universal) {
  FILETIME local;
  SYSTEMTIME t;
  FileTimeToLocalFileTime(&universal, &local);
  FileTimeToSystemTime(&local, &t);
  char text[32];
  snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour,
           t.wMinute, t.wSecond);
  return text;
}

// Year less 1980 in bits 9 to 15, month in 5 to 8, day in 0 to 4; 2024-02-29 gives 44<<9 | 2<<5 |
// 29 = 22621.
uint16_t dos_date(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

// Hours in bits 11 to 15, minutes in 5 to 10, halved seconds in 0 to 4, so an odd second loses
// one: 23:59:59 reads back as 23:59:58.
uint16_t dos_time(int hours, int minutes, int seconds) {
  return static_cast<uint16_t>((hours << 11) | (minutes << 5) | (seconds / 2));
}

// One call of SetFileTime: which of the creation, last-access and last-write
// times it was given, and their values. Wine on a Linux file system keeps no
// creation time (it reports the last-write time in its place) and drops one
// that it is given, so only the call shows whether all three were set.
struct set_time_call {
  bool given[3];
  uint64_t value[3];
};
// Filled by the recording hook; system_set_file_time holds the hook's original so each call can be
// passed on.
std::vector<set_time_call> set_time_calls;
void *system_set_file_time;

// Notes which of the three pointers were given and their values, then calls the original so the
// file really takes the times.
BOOL WINAPI recording_set_file_time(HANDLE file, const FILETIME *created, const FILETIME *accessed,
                                    const FILETIME *written) {
  set_time_call call = {};
  const FILETIME *times[3] = {created, accessed, written};
  for (int i = 0; i < 3; ++i) {
    call.given[i] = times[i] != nullptr;
    if (times[i] != nullptr) call.value[i] = as_number(*times[i]);
  }
  set_time_calls.push_back(call);
  return reinterpret_cast<decltype(&SetFileTime)>(system_set_file_time)(file, created, accessed,
                                                                        written);
}

// Runs action while this program's calls of SetFileTime are recorded.
template <typename Action>
std::vector<set_time_call> set_time_calls_of(Action action) {
  // Cleared first so only this action's calls are returned; if the import is not found, the
  // failure is recorded, the action is skipped and an empty list comes back.
  set_time_calls.clear();
  import_hook hook("kernel32.dll", "SetFileTime",
                   reinterpret_cast<void *>(&recording_set_file_time));
  EXPECT_NE(hook.original(), nullptr) << "SetFileTime is not imported";
  system_set_file_time = hook.original();
  if (hook.original() != nullptr) action();
  return set_time_calls;
}

// Checks that calls is one call that gave the file's last-write time after
// it as all three times.
void expect_all_three_times_set(const std::vector<set_time_call> &calls, const FILETIME &written) {
  // Exactly one call, and each of the three times both given and equal to the last-write time read
  // back afterwards.
  ASSERT_EQ(calls.size(), 1u);
  const uint64_t expected = as_number(written);
  const char *const names[3] = {"creation", "last-access", "last-write"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(calls[0].given[i]) << names[i] << " time not set";
    EXPECT_EQ(calls[0].value[i], expected) << names[i] << " time";
  }
}

}  // namespace

TEST_F(OutputFiles, FileTimesFromDosDateAndTime) {
  // Out-of-range fields are brought into range: date 0 (month 0, day 0) reads as 1980-01-01;
  // 0xFFFF (year 2107, month 15, day 31, hour 31, minute 63) as 2107-12-31 23:59:58; month 13 with
  // day 0 as 1999-12-01. Days past a month's end, as 31 February or 31 April, are rejected.
  struct Case {
    uint16_t date;
    uint16_t time;
    const char *expected;  // local time; null: rejected, the times stay
  } cases[] = {
      {0, 0, "1980-01-01 00:00:00"},
      {0xFFFF, 0xFFFF, "2107-12-31 23:59:58"},
      {static_cast<uint16_t>((19 << 9) | (13 << 5) | 0), 0, "1999-12-01 00:00:00"},
      {dos_date(2024, 2, 29), dos_time(13, 45, 30), "2024-02-29 13:45:30"},
      {dos_date(2001, 7, 4), dos_time(23, 59, 59), "2001-07-04 23:59:58"},
      {dos_date(1999, 2, 31), dos_time(12, 0, 0), nullptr},
      {dos_date(2023, 4, 31), dos_time(12, 0, 0), nullptr},
  };
  for (const Case &c : cases) {
    set_output_path(path);
    guarded_call([] { create_output_file(); });
    ASSERT_NE(output_file, 0);
    file_times before = times_of(output_file);
    const std::vector<set_time_call> calls = set_time_calls_of(
        [&] { EXPECT_EQ(set_file_times_from_dos(output_file, c.date, c.time), 1); });
    file_times after = times_of(output_file);
    _lclose(output_file);
    output_file = 0;
    // A rejected date still returns 1, but SetFileTime is never called and the file's times stay
    // as they were.
    if (c.expected == nullptr) {
      EXPECT_TRUE(same(before.written, after.written)) << std::hex << c.date;
      EXPECT_TRUE(same(before.created, after.created)) << std::hex << c.date;
      EXPECT_TRUE(calls.empty()) << std::hex << c.date;
      continue;
    }
    EXPECT_EQ(local_text(after.written), c.expected) << std::hex << c.date << " " << c.time;
    EXPECT_TRUE(same(after.created, after.written));
    EXPECT_TRUE(same(after.accessed, after.written));
    expect_all_three_times_set(calls, after.written);
  }
}

// The entry header's modification date and time are what set_output_file_times puts on the open
// output file.
TEST_F(OutputFiles, TheEntrysTimeGoesToTheOutputFile) {
  set_output_path(path);
  guarded_call([] { create_output_file(); });
  ASSERT_NE(output_file, 0);
  entry_header.mod_date = dos_date(2010, 10, 10);
  entry_header.mod_time = dos_time(10, 20, 30);
  const std::vector<set_time_call> calls = set_time_calls_of([] { set_output_file_times(); });
  file_times t = times_of(output_file);
  EXPECT_EQ(local_text(t.written), "2010-10-10 10:20:30");
  EXPECT_TRUE(same(t.created, t.written) && same(t.accessed, t.written));
  expect_all_three_times_set(calls, t.written);
}

// While open_own_file's handle is open, a second open for writing fails even when it allows all
// sharing, and one for reading succeeds; so the running program is opened for reading with writing
// denied.
TEST(OwnFile, OpensForReadingWithWritingDenied) {
  GetModuleFileNameA(nullptr, own_path, sizeof own_path);
  input_file = 0;
  guarded_outcome outcome = guarded_call([] { open_own_file(); });
  EXPECT_EQ(outcome.code, 0);
  ASSERT_NE(input_file, 0);
  char start[2];
  EXPECT_EQ(_lread(input_file, start, 2), 2u);
  EXPECT_EQ(memcmp(start, "MZ", 2), 0);
  HANDLE writer = CreateFileA(own_path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  HANDLE reader = CreateFileA(own_path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  CloseHandle(reader);
  _lclose(input_file);
  input_file = 0;
}

// A missing own file ends with RECOVER_FAILED and the header-corrupt box, and input_file stays 0.
TEST(OwnFile, AMissingFileIsAHeaderFailure) {
  strcpy(own_path, "C:\\no\\such\\file.exe");
  input_file = 0;
  guarded_outcome outcome = guarded_call([] { open_own_file(); });
  EXPECT_EQ(outcome.code, RECOVER_FAILED);
  EXPECT_EQ(outcome.boxes,
            std::vector<std::string>{"Ombrix Self-Extractor header corrupt.  Possible cause:  bad "
                                     "disk or file transfer error"});
  EXPECT_EQ(input_file, 0);
}

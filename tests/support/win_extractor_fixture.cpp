#include "tests/support/win_extractor_fixture.h"

#include <windows.h>

#include <algorithm>
#include <thread>

#include "core/archive_walk.h"
#include "core/config_block.h"
#include "core/crc32.h"
#include "core/crypt.h"
#include "core/entry_data.h"
#include "core/messages.h"
#include "core/output_files.h"
#include "core/recovery.h"
#include "core/startup.h"
#include "core/volumes.h"
#include "inflate/inflate.h"
#include "tests/support/win_engine_state.h"
#include "tests/support/win_file_time.h"
#include "tests/support/win_message_box.h"
#include "tests/support/win_temp_folder.h"
#include "core/dialog_link.h"

namespace {

const DWORD RUN_DEADLINE_MS = 60000;

std::string destination;
char typed_password[MAX_PASSWORD_LENGTH + 1];

std::string fresh_folder() {
  static int serial;
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  for (;;) {
    std::string path = std::string(temp) + "sfx" + std::to_string(GetCurrentProcessId()) + "_" +
                       std::to_string(serial++);
    if (CreateDirectoryA(path.c_str(), nullptr)) return path;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return path;
  }
}

// Counts the files under path and checks the attributes of everything
// there: a run makes ordinary files, which carry the archive bit alone (the
// system gives it to every file that it creates or cuts to length 0), and
// plain folders. Files that a test puts in the way are made ordinary too.
void count_files(const std::string &path, size_t *count) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    const std::string child = path + "\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      EXPECT_EQ(found.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY))
          << "attributes of the folder " << child;
      count_files(child, count);
    } else {
      EXPECT_EQ(found.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE))
          << "attributes of " << child;
      ++*count;
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

std::vector<std::string> split(const std::string &text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

std::string fixture_path(const char *name) {
  return std::string(SFX_FIXTURE_DIR) + "\\" + name;
}

std::string extractor_start(const char *archive, uint32_t total_size) {
  // Start-up as the program makes it, on a plain archive: it is the own
  // file, with no stub CRC, no text block, no end-record check, the archive
  // at offset 0, a single file. What an earlier start left is torn down
  // first, as the program's teardown would.
  release_io_resources();
  if (message_base != nullptr) GlobalFree(GlobalHandle(message_base));
  message_base = nullptr;
  const std::string path = fixture_path(archive);
  lstrcpynA(own_path, path.c_str(), sizeof own_path);
  config_block.cfg_stub_crc = 0;
  config_block.cfg_archive_offset = 0;
  config_block.cfg_text_block_offset = 0;
  config_block.cfg_end_record_offset = 0;
  config_block.cfg_total_size = total_size;
  config_block.cfg_flags = 0;
  multi_disk_set = 0;
  disks_named_exe = 0;

  // Start-up's own failures would end in a box: answer it and report.
  box_watch_start({});
  jmp_buf point;
  recovery_point = &point;
  if (setjmp(point) == 0) {
    initialise_extractor();
  } else {
    ADD_FAILURE() << "start-up failed for " << path;
  }
  recovery_point = nullptr;
  const std::vector<std::string> boxes = box_watch_stop();
  EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);

  if (!destination.empty()) remove_tree(destination);
  destination = fresh_folder();
  lstrcpynA(unzip_folder, destination.c_str(), sizeof unzip_folder);
  overwrite_all = 0;
  password = nullptr;
  main_dialog = nullptr;
  meter_shown = 0;
  return destination;
}

void extractor_finish() {
  // The program's teardown: the window and the buffers go, the files close.
  release_io_resources();
  if (!destination.empty()) remove_tree(destination);
  destination.clear();
}

void extractor_set_password(const char *text) {
  if (text == nullptr) {
    password = nullptr;
    return;
  }
  lstrcpynA(typed_password, text, sizeof typed_password);
  password = typed_password;
}

run_outcome run_with_boxes(const std::vector<int> &answers) {
  // What the dialog does before each run.
  bytes_done = 0;
  bytes_at_last_step = 0;
  files_unzipped = 0;
  box_watch_start(answers);
  // A run that has not ended by the deadline is taken to walk for ever: from
  // then on the input is held at its end, so that a read soon falls short and
  // the run ends (with a read error) instead of hanging the test program.
  HANDLE ended = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  bool overdue = false;
  std::thread watchdog([&] {
    if (WaitForSingleObject(ended, RUN_DEADLINE_MS) != WAIT_TIMEOUT) return;
    overdue = true;
    do {
      _llseek(input_file, 0, FILE_END);
    } while (WaitForSingleObject(ended, 1) == WAIT_TIMEOUT);
  });
  const int result = run_extraction();
  SetEvent(ended);
  watchdog.join();
  CloseHandle(ended);
  EXPECT_FALSE(overdue) << "the run did not end within " << RUN_DEADLINE_MS / 1000 << " s";
  return {result, box_watch_stop()};
}

std::string output_file_path(const std::string &entry_name) {
  std::string path = destination + "\\" + entry_name;
  for (char &c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string read_whole_file(const std::string &path) {
  std::string bytes;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char piece[65536];
  DWORD got = 0;
  while (ReadFile(file, piece, sizeof piece, &got, nullptr) && got != 0) bytes.append(piece, got);
  CloseHandle(file);
  return bytes;
}

void write_whole_file(const std::string &path, const std::string &bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

bool folder_exists(const std::string &path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool file_exists(const std::string &path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<expected_entry> manifest_entries(const char *archive) {
  std::vector<expected_entry> entries;
  for (const std::string &line : split(read_whole_file(fixture_path("manifest.tsv")), '\n')) {
    const std::vector<std::string> f = split(line, '\t');
    if (f.size() != 7 || f[0] != archive) continue;
    entries.push_back({f[1], f[2], f[3], static_cast<uint32_t>(std::stoul(f[4])),
                       static_cast<uint16_t>(std::stoul(f[5])),
                       static_cast<uint16_t>(std::stoul(f[6]))});
  }
  return entries;
}

std::vector<std::string> fixture_expectation(const char *archive) {
  for (const std::string &line : split(read_whole_file(fixture_path("expectations.tsv")), '\n')) {
    std::vector<std::string> fields = split(line, '\t');
    if (fields.size() < 2 || fields[0] != archive) continue;
    fields.erase(fields.begin());
    return fields;
  }
  return {};
}

namespace {

// The date and time that write_old_file gives a file: 2001-02-03 04:05:06.
const uint16_t OLD_DOS_DATE = (21 << 9) | (2 << 5) | 3;
const uint16_t OLD_DOS_TIME = (4 << 11) | (5 << 5) | (6 / 2);
const char OLD_BYTES[] = "old contents";

// Checks the creation, last-access and last-write times of a file. They are
// read before its bytes, as reading may move the last-access time.
void expect_times(const std::string &path, uint64_t expected) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << "missing " << path;
  FILETIME created, accessed, written;
  ASSERT_TRUE(GetFileTime(file, &created, &accessed, &written));
  CloseHandle(file);
  EXPECT_EQ(as_number(written), expected) << "last-write time of " << path;
  EXPECT_EQ(as_number(accessed), expected) << "last-access time of " << path;
  EXPECT_EQ(as_number(created), expected) << "creation time of " << path;
}

}  // namespace

void write_old_file(const std::string &path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  WriteFile(file, OLD_BYTES, sizeof OLD_BYTES - 1, &written, nullptr);
  const uint64_t time = expected_file_time(OLD_DOS_DATE, OLD_DOS_TIME);
  FILETIME old = {static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
  SetFileTime(file, &old, &old, &old);
  CloseHandle(file);
}

void expect_old_file(const std::string &path) {
  expect_times(path, expected_file_time(OLD_DOS_DATE, OLD_DOS_TIME));
  EXPECT_EQ(GetFileAttributesA(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE)) << path;
  EXPECT_EQ(read_whole_file(path), OLD_BYTES) << path;
}

void expect_tree_matches(const char *archive, const std::vector<std::string> &kept) {
  const std::vector<expected_entry> entries = manifest_entries(archive);
  ASSERT_FALSE(entries.empty()) << "no manifest lines for " << archive;
  size_t files = 0;
  for (const expected_entry &entry : entries) {
    const std::string path = output_file_path(entry.name);
    if (entry.kind == "folder") {
      EXPECT_TRUE(folder_exists(path)) << path;
      continue;
    }
    ++files;
    if (std::find(kept.begin(), kept.end(), entry.name) != kept.end()) {
      expect_old_file(path);
      continue;
    }
    expect_times(path, expected_file_time(entry.dos_date, entry.dos_time));
    const std::string bytes = read_whole_file(path);
    const std::string wanted = read_whole_file(fixture_path(entry.data_file.c_str()));
    EXPECT_EQ(wanted.size(), entry.size) << entry.data_file;
    EXPECT_EQ(bytes.size(), wanted.size()) << entry.name;
    EXPECT_TRUE(bytes == wanted) << "contents of " << entry.name;
  }
  // Every file under the destination is one of the archive's, and each
  // file and folder there carries the attributes that a run gives it.
  size_t found = 0;
  count_files(destination, &found);
  EXPECT_EQ(found, files) << "files in " << destination;
}

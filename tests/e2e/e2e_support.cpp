/*
 * Provides shared helpers for the end-to-end tests of the self-extracting stub: file and folder
 * utilities, a scoped Wine per-program registry value, checks of extracted output against a
 * tab-separated manifest of the archive fixtures, and the StubTest base. holds_archive reads the
 * manifest rows of one archive, maps each entry to a path under the destination folder, and hands
 * each file to holds_file, which checks its attributes, its three times and its bytes. StubTest
 * keeps every started program in programs_. main_dialog, answer_box, ends_cleanly and
 * answer_boxes_to_the_end all act on the last program, so a test must call run before any of them.
 */
#include "tests/e2e/e2e_support.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tests/support/win_file_time.h"

const char *const kTitle = "Ombrix Self-Extractor";

std::string e2e_file(const std::string &name) {
  return std::string(SFX_E2E_DIR) + "\\" + name;
}

std::string helper_file(const std::string &name) {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string own(path, length);
  // If the module path has no backslash, rfind gives npos and npos + 1 wraps to 0, so only the
  // bare name is returned.
  return own.substr(0, own.rfind('\\') + 1) + name;
}

// A missing or unreadable file yields an empty string, the same as an empty file.
std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool file_exists(const std::string &path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool write_file(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

temp_folder::temp_folder(const std::string &base) {
  // The serial is shared by every temp_folder in the process, and the process id keeps names apart
  // between test processes, e.g. "e2e_4120_0", then "e2e_4120_1".
  static int serial;
  std::string root = base;
  if (root.empty()) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    root = temp;
  }
  // Guarantees exactly one separator: a base of "C:\x" becomes "C:\x\", while a temp path that
  // already ends in a backslash is left as it is.
  if (root.back() != '\\') root += '\\';
  // Moves to the next serial only while the name is taken; it stops on success or on any other
  // error.
  do {
    path_ = root + "e2e_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(serial++);
  } while (!CreateDirectoryA(path_.c_str(), nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
}

temp_folder::~temp_folder() {
  remove_tree(path_);
}

void remove_tree(const std::string &path) {
  // RemoveDirectoryA removes only an empty folder, so the contents must go first.
  empty_folder(path);
  RemoveDirectoryA(path.c_str());
}

void empty_folder(const std::string &path) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      // The "\\*" pattern also matches the "." and ".." entries, which would otherwise recurse
      // into this folder and its parent.
      if (name == "." || name == "..") continue;
      const std::string child = path + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // This call and remove_tree recurse into each other, one level per nested folder.
        remove_tree(child);
      } else {
        // A read-only file cannot be deleted, so its attributes are cleared first.
        SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(child.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
}

// key_ is built from program_key_, which works only because program_key_ is declared first in the
// class.
wine_app_setting::wine_app_setting(const std::string &program, const std::string &section,
                                   const char *name, const char *value)
    : program_key_("Software\\Wine\\AppDefaults\\" + program),
      key_(section.empty() ? program_key_ : program_key_ + "\\" + section) {
  HKEY key;
  // Creates any missing parent keys. If this fails, made_ stays false and no value is written.
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return;
  // The size counts the terminating NUL, as REG_SZ data carries it.
  made_ = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value),
                         lstrlenA(value) + 1) == ERROR_SUCCESS;
  RegCloseKey(key);
}

wine_app_setting::~wine_app_setting() {
  // The section key goes first because RegDeleteKeyA does not delete a key that still has subkeys.
  // With an empty section both names are equal, and the second call finds nothing left.
  RegDeleteKeyA(HKEY_CURRENT_USER, key_.c_str());
  RegDeleteKeyA(HKEY_CURRENT_USER, program_key_.c_str());
}

// Only files are counted; folders are descended into but add nothing.
size_t count_files(const std::string &folder) {
  size_t count = 0;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      count += count_files(folder + "\\" + name);
    else
      ++count;
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return count;
}

namespace {

// One manifest entry. kind is "file" or "folder", name is archive-relative with forward slashes,
// data is the fixture-relative path of the expected bytes, and date and time are the DOS fields.
struct manifest_row {
  std::string kind, name, data;
  unsigned date, time;
};

// Rereads the manifest on every call. A row needs exactly 7 tab-separated fields: archive, kind,
// name, data, an unused column, date and time. Rows of other archives and rows of any other shape
// are skipped.
std::vector<manifest_row> manifest_rows(const std::string &archive) {
  std::vector<manifest_row> rows;
  std::istringstream lines(read_file(std::string(SFX_FIXTURE_DIR) + "\\manifest.tsv"));
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    std::string field;
    while (std::getline(fields, field, '\t')) f.push_back(field);
    if (f.size() != 7 || f[0] != archive) continue;
    rows.push_back({f[1], f[2], f[3], static_cast<unsigned>(std::stoul(f[5])),
                    static_cast<unsigned>(std::stoul(f[6]))});
  }
  return rows;
}

std::string windows_path(std::string name) {
  for (char &c : name)
    if (c == '/') c = '\\';
  return name;
}

}  // namespace

int archive_file_count(const std::string &archive) {
  int count = 0;
  // The comparison adds 1 for each "file" row and 0 for each "folder" row.
  for (const manifest_row &row : manifest_rows(archive)) count += row.kind == "file";
  return count;
}

::testing::AssertionResult holds_file(const std::string &path, const std::string &bytes,
                                      unsigned dos_date, unsigned dos_time) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return ::testing::AssertionFailure() << path << " is missing";
  // A file that the stub made is an ordinary file: the archive attribute
  // alone, as the system gives it to every file created or cut to length 0.
  if (attributes != FILE_ATTRIBUTE_ARCHIVE)
    return ::testing::AssertionFailure()
           << path << " has attributes " << attributes << ", expected the archive bit alone";
  // The times before the bytes, and the last-access time put back after
  // reading them, so that a later check finds the times of the run.
  // All three are the entry's DOS date and time, taken as local time.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ::testing::AssertionFailure() << path << " is locked";
  // Reading the file updates its last-access time, so that time is captured before the read and
  // written back after it.
  FILETIME created{}, accessed{}, written{};
  GetFileTime(file, &created, &accessed, &written);
  std::string found;
  char piece[65536];
  DWORD got = 0;
  while (ReadFile(file, piece, sizeof piece, &got, nullptr) && got != 0) found.append(piece, got);
  SetFileTime(file, nullptr, &accessed, nullptr);
  CloseHandle(file);
  const uint64_t expected =
      expected_file_time(static_cast<uint16_t>(dos_date), static_cast<uint16_t>(dos_time));
  const struct {
    const char *what;
    uint64_t time;
  } times[] = {{"creation", as_number(created)},
               {"last-access", as_number(accessed)},
               {"last-write", as_number(written)}};
  for (const auto &t : times) {
    if (t.time != expected)
      return ::testing::AssertionFailure()
             << path << " has the " << t.what << " time " << t.time << ", expected " << expected
             << " (DOS date/time " << dos_date << "/" << dos_time << ")";
  }
  // Bytes are compared last, so a wrong attribute or time is the failure that gets reported.
  if (found != bytes) return ::testing::AssertionFailure() << path << " differs from its entry";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult holds_archive(const std::string &folder, const std::string &archive,
                                         const std::vector<std::string> &kept) {
  std::vector<manifest_row> rows = manifest_rows(archive);
  if (rows.empty()) return ::testing::AssertionFailure() << "no manifest rows for " << archive;
  for (const manifest_row &row : rows) {
    // kept is matched against the manifest name, with forward slashes, before conversion.
    if (std::find(kept.begin(), kept.end(), row.name) != kept.end()) continue;
    const std::string name = windows_path(row.name);
    const std::string path = folder + "\\" + name;
    // Every folder on the way that the stub made is a plain one.
    for (size_t at = name.find('\\'); at != std::string::npos; at = name.find('\\', at + 1)) {
      const std::string level = folder + "\\" + name.substr(0, at);
      const DWORD attributes = GetFileAttributesA(level.c_str());
      if (attributes != FILE_ATTRIBUTE_DIRECTORY)
        return ::testing::AssertionFailure()
               << level << " has attributes " << attributes << ", expected a plain folder";
    }
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
      return ::testing::AssertionFailure() << path << " is missing";
    // A folder entry only has to exist.
    if (row.kind == "folder") continue;
    const ::testing::AssertionResult file =
        holds_file(path, read_file(std::string(SFX_FIXTURE_DIR) + "\\" + windows_path(row.data)),
                   row.date, row.time);
    if (!file) return file;
  }
  return ::testing::AssertionSuccess();
}

void StubTest::TearDown() {
  if (HasFailure()) {
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string shots = e2e_file("shots");
    CreateDirectoryA(shots.c_str(), nullptr);
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized test names contain '/', which cannot appear in a file name.
    for (char &c : name)
      if (c == '/') c = '_';
    save_screenshot(shots + "\\" + name + ".bmp");
    // Window titles are listed before programs_ is cleared below.
    for (auto &program : programs_)
      for (const std::string &title : program->window_titles())
        std::cerr << "open window: " << title << "\n";
  }
  programs_.clear();
}

std::string StubTest::place(const std::string &fixture, const std::string &folder,
                            const std::string &name) {
  std::string target = folder + "\\" + (name.empty() ? fixture : name);
  const bool copied = CopyFileA(e2e_file(fixture).c_str(), target.c_str(), FALSE);
  // The error is read at once, before the streaming in EXPECT_TRUE can run other calls.
  const DWORD error = GetLastError();
  EXPECT_TRUE(copied) << target << ": error " << error;
  return target;
}

driven_program &StubTest::run(const std::string &exe, launch_options options) {
  // With no backslash in exe, rfind gives npos and the whole string is used as the folder.
  if (options.folder.empty()) options.folder = exe.substr(0, exe.rfind('\\'));
  // The test checks only whether a name is present, so a value the test set, even an empty one, is
  // kept. DefaultFolderComesFromTmpTempOrTheWindowsFolder relies on this.
  for (const char *name : {"TMP", "TEMP"})
    if (!options.environment.count(name)) options.environment[name] = temp_.path();
  // The program is added before start, so a failed start still returns a valid reference;
  // unique_ptr keeps that address stable as the vector grows.
  programs_.push_back(std::make_unique<driven_program>());
  const bool started = programs_.back()->start(exe, options);
  const DWORD error = GetLastError();
  EXPECT_TRUE(started) << exe << ": error " << error;
  return *programs_.back();
}

HWND StubTest::main_dialog(const std::string &file_name) {
  // For "attended.exe" the title is "Ombrix Self-Extractor - attended.exe".
  return programs_.back()->wait_window(std::string(kTitle) + " - " + file_name, kWait);
}

::testing::AssertionResult StubTest::answer_box(const std::string &text, UINT flags, int answer,
                                                const std::string &title) {
  HWND box = programs_.back()->wait_window(title, kWait);
  if (!box) return ::testing::AssertionFailure() << "no box titled \"" << title << "\"";
  // Text and look are read before the press closes the box. The press happens even when a check
  // fails, so the program is not left waiting.
  const std::string shown = box_text(box), look = box_look(box);
  press(box, answer);
  if (shown != text)
    return ::testing::AssertionFailure()
           << "box text \"" << shown << "\", expected \"" << text << "\"";
  if (look != box_look_of(flags))
    return ::testing::AssertionFailure() << "box \"" << shown << "\" looks \"" << look
                                         << "\", expected \"" << box_look_of(flags) << "\"";
  // The next box may carry the same title: wait until this one has gone.
  wait_until([&] { return !IsWindow(box) || !IsWindowVisible(box); }, kWait);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult StubTest::ends_cleanly() {
  DWORD code = 99;
  if (!programs_.back()->wait_exit(kWait, &code))
    return ::testing::AssertionFailure()
           << "still running; windows open: " << programs_.back()->window_titles().size();
  if (code != 0) return ::testing::AssertionFailure() << "exit code " << code;
  return ::testing::AssertionSuccess();
}

std::vector<std::string> StubTest::answer_boxes_to_the_end(
    size_t most_boxes, const std::function<int(HWND box, const std::string &text)> &answer,
    const std::string &title) {
  driven_program &program = *programs_.back();
  std::vector<std::string> texts;
  for (;;) {
    HWND box = program.wait_window(title, kWait);
    // No box within kWait and a finished program is the normal end. With most_boxes 2, a third box
    // fails the test and ends the program.
    if (!box && !program.running()) return texts;
    std::string seen;
    for (const std::string &text : texts) seen += "\n  \"" + text + "\"";
    if (!box) {
      ADD_FAILURE() << "no box and no end within " << kWait / 1000 << " s after " << texts.size()
                    << " box(es):" << seen;
    } else if (texts.size() == most_boxes) {
      ADD_FAILURE() << "a box beyond the " << most_boxes << " expected, \"" << box_text(box)
                    << "\", after:" << seen;
    } else {
      texts.push_back(box_text(box));
      press(box, answer(box, texts.back()));
      wait_until([&] { return !IsWindow(box) || !IsWindowVisible(box); }, kWait);
      continue;
    }
    // Both failure branches end the program, so it is not left running after the test.
    program.end();
    return texts;
  }
}

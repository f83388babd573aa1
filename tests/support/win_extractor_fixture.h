// Prepares the process for extraction runs the way start-up does (buffers,
// CRC table, signatures, message table, the archive opened as the own file,
// configuration fields, a fresh destination folder), and compares an
// extracted tree with what the archive holds.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/win_file_time.h"

// The Windows path of a file in the test archives' folder.
std::string fixture_path(const char *name);

// Opens archive (a name in the fixtures folder) as the own file, with
// cfg_archive_offset 0 and cfg_total_size total_size; the destination is a
// fresh empty folder, overwrite_all 0, no password. Returns the destination.
std::string extractor_start(const char *archive, uint32_t total_size = 0);
// Closes the input file and removes the destination folder.
void extractor_finish();
// Sets the typed password (null: none typed).
void extractor_set_password(const char *text);

// run_extraction while the box watcher answers its boxes. A run still going
// after a minute fails the test and is made to end.
struct run_outcome {
  int result;
  std::vector<std::string> boxes;
};
run_outcome run_with_boxes(const std::vector<int> &answers = {});

// The destination path of an entry name ('/' becomes '\').
std::string output_file_path(const std::string &entry_name);
std::string read_whole_file(const std::string &path);
void write_whole_file(const std::string &path, const std::string &bytes);
bool folder_exists(const std::string &path);
bool file_exists(const std::string &path);

// One entry of an archive as the fixture generator recorded it.
struct expected_entry {
  std::string kind;       // "file" or "folder"
  std::string name;       // as in the archive
  std::string data_file;  // fixture file with the expected bytes
  uint32_t size;
  uint16_t dos_date;  // the date and time the file must carry
  uint16_t dos_time;
};
std::vector<expected_entry> manifest_entries(const char *archive);

// The values the fixture generator wrote for a special archive (the fields
// behind its name in expectations.tsv); empty when there is no such line.
std::vector<std::string> fixture_expectation(const char *archive);

// Puts an ordinary file with other bytes and other times (all three
// 2001-02-03 04:05:06 local time) where a run will meet it.
void write_old_file(const std::string &path);
// Checks that the file at path is still the one write_old_file made: its
// bytes, its three times and its attributes.
void expect_old_file(const std::string &path);

// Checks every entry of archive in the destination: each file's bytes and
// its creation, last-access and last-write times, each folder's presence,
// that the destination holds no other file, and that every file there is an
// ordinary file (the archive attribute alone) and every folder a plain one.
// The entries named in kept were not written: each still holds what
// write_old_file put there.
void expect_tree_matches(const char *archive, const std::vector<std::string> &kept = {});

// Tests that extract: the destination is removed after each test.
class ExtractorTest : public ::testing::Test {
 protected:
  void TearDown() override { extractor_finish(); }
};

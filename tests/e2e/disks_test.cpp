// Multi-disk sets on a floppy drive with labelled disks: the stub started
// from drive A:, the disks changed while its prompts are up, and Retry,
// Ignore, Abort, Cancel and OK pressed the way a user would.
#include "tests/e2e/e2e_support.h"
#include "tests/support/win_floppy_drive.h"

namespace {

enum { CTL_UNZIP = 1, CTL_CLOSE = 2, CTL_STATUS = 109, CTL_RUN_ARCHIVER = 113, CTL_METER = 201 };
const char *const kHeaderCorrupt =
    "Ombrix Self-Extractor header corrupt.  Possible cause:  bad disk or file transfer error";
const char *const kPasswordTitle = "Ombrix Self-Extractor - Password";
enum { CTL_PASSWORD_EDIT = 402 };

std::string insert_text(int disk) {
  return "Please insert disk " + std::to_string(disk) + " in drive A:.";
}
std::string missing_text(int disk) {
  return "The disk in the drive appears to be\nmissing or has an incorrect label.\nInsert disk "
         "number " +
         std::to_string(disk) + ".";
}
std::string label(int disk) {
  char text[16];
  wsprintfA(text, "PKBACK# %03d", disk);
  return text;
}

// What a disk of a test holds: the set's disk, a copy of it without a label,
// with the label of the disk two further on, or with its label's prefix
// changed in the prefix's last byte or its first, or nothing at all.
enum disk_kind { LABELLED, UNLABELLED, MISLABELLED, LAST_BYTE_CHANGED, FIRST_BYTE_CHANGED, EMPTY };

class Disks : public StubTest {
 protected:
  void TearDown() override {
    StubTest::TearDown();  // ends the program before its drive goes
    drive_.reset();
  }

  // Disk number of set as a folder of this test, made on first use.
  std::string disk(const std::string &set, int number, disk_kind kind = LABELLED) {
    static const char *const kinds[] = {"",           "_unlabelled", "_mislabelled",
                                        "_last_byte", "_first_byte", "_empty"};
    const std::string folder = disks_ / (set + "_" + std::to_string(number) + kinds[kind]);
    if (file_exists(folder)) return folder;
    std::string name = kind == MISLABELLED ? label(number + 2) : label(number);
    if (kind == LAST_BYTE_CHANGED) name[6] = '$';   // "PKBACK$"
    if (kind == FIRST_BYTE_CHANGED) name[0] = 'Q';  // "QKBACK#"
    make_disk(folder, kind == UNLABELLED || kind == EMPTY ? "" : name);
    if (kind == EMPTY) return folder;
    const std::string from = e2e_file("disks\\" + set + "\\" + std::to_string(number));
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((from + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return folder;
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      const std::string name = found.cFileName;
      CopyFileA((from + "\\" + name).c_str(), (folder + "\\" + name).c_str(), FALSE);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return folder;
  }

  bool insert(const std::string &set, int number, disk_kind kind = LABELLED) {
    return drive_->insert(disk(set, number, kind));
  }

  // Starts the set's program from disk 1 with the drive then holding
  // what first_disk names (eject: no disk).
  driven_program &start(const std::string &set, const std::string &program,
                        const std::string &arguments, int first_disk = 1,
                        disk_kind kind = LABELLED) {
    if (!drive_) drive_ = std::make_unique<floppy_drive>();
    EXPECT_TRUE(insert(set, 1));
    launch_options options(arguments, "A:\\", {{"TMP", temp_.path()}, {"TEMP", temp_.path()}});
    programs_.push_back(std::make_unique<driven_program>());
    const bool started = programs_.back()->start("A:\\" + program, options, true);
    const DWORD error = GetLastError();
    EXPECT_TRUE(started) << program << ": error " << error;
    if (first_disk == 0) {
      EXPECT_TRUE(drive_->eject());
    } else if (first_disk != 1 || kind != LABELLED) {
      EXPECT_TRUE(insert(set, first_disk, kind));
    }
    programs_.back()->resume();
    return *programs_.back();
  }

  // Waits for a disk prompt with text, puts the disk named into the drive
  // (0: takes the disk out; -1: leaves the drive as it is) and presses
  // answer. The prompt to insert a disk asks OK or Cancel; the one for a
  // missing disk asks Abort, Retry or Ignore under the question mark.
  ::testing::AssertionResult change_disk(const std::string &text, const std::string &set,
                                         int number, int answer, disk_kind kind = LABELLED) {
    HWND box = programs_.back()->wait_window(kTitle, kWait);
    if (!box) return ::testing::AssertionFailure() << "no box, expected \"" << text << "\"";
    const std::string shown = box_text(box), look = box_look(box);
    if (number == 0) drive_->eject();
    if (number > 0) insert(set, number, kind);
    press(box, answer);
    wait_until([&] { return !IsWindow(box) || !IsWindowVisible(box); }, kWait);
    if (shown != text)
      return ::testing::AssertionFailure()
             << "box text \"" << shown << "\", expected \"" << text << "\"";
    const UINT flags =
        text.rfind("Please insert ", 0) == 0 ? MB_OKCANCEL : MB_ABORTRETRYIGNORE | MB_ICONQUESTION;
    if (look != box_look_of(flags))
      return ::testing::AssertionFailure() << "box \"" << shown << "\" looks \"" << look
                                           << "\", expected \"" << box_look_of(flags) << "\"";
    return ::testing::AssertionSuccess();
  }

  // Answers every box until the program ends: a disk prompt by inserting
  // the disk asked for and OK, the overwrite question with No. Returns the
  // texts of the other boxes. A set of that many disks shows at most one box
  // more than it has disks (the prompts for disks 2 on, and the others).
  std::vector<std::string> feed_disks(const std::string &set, int disks,
                                      int overwrite_answer = IDNO) {
    std::vector<std::string> other;
    answer_boxes_to_the_end(disks + 1, [&](HWND, const std::string &text) {
      if (text.rfind("Please insert disk ", 0) == 0) {
        insert(set, std::atoi(text.c_str() + 19));
        return IDOK;
      }
      if (text.find("already exists.  Overwrite file?") != std::string::npos)
        return overwrite_answer;
      other.push_back(text);
      return IDOK;
    });
    return other;
  }

  temp_folder disks_;
  std::unique_ptr<floppy_drive> drive_;
};

// Whole sets, unattended: disk 1 is in the drive at the start, so no box
// comes before the prompt for disk 2; the meter stands in the status line's
// place from the start.
TEST_F(Disks, SetsUnzipDiskByDisk) {
  struct Case {
    const char *set, *program, *archive;
    int disks;
  } cases[] = {
      {"zip_disks", "my.setup.exe", "zip_deflated.zip", 2},  // zip -s, ".ZIP" files
      {"exe_disks", "SETUP.EXE", "py_stored.zip", 3},        // zip -s, ".EXE" files
      // Cut inside data (also where a refill gets 0 bytes), in a local
      // header and in a signature; unknown bytes on the last disk.
      {"cut_disks", "SETUP.EXE", "py_stored.zip", 5},
  };
  for (const Case &c : cases) {
    temp_folder target;
    start(c.set, c.program, "/auto " + target.path());
    for (int number = 2; number <= c.disks; ++number) {
      if (number == 2) {
        // The first prompt is up: the run has started.
        ASSERT_TRUE(programs_.back()->wait_window(kTitle, kWait)) << c.set;
        HWND dialog = main_dialog(c.program);
        ASSERT_TRUE(dialog) << c.set;
        EXPECT_TRUE(item_visible(dialog, CTL_METER)) << c.set;
        EXPECT_FALSE(item_visible(dialog, CTL_STATUS)) << c.set;
        save_screenshot(e2e_file("shots\\disk_prompt_" + std::string(c.set) + ".bmp"));
      }
      EXPECT_TRUE(change_disk(insert_text(number), c.set, number, IDOK)) << c.set;
    }
    EXPECT_TRUE(ends_cleanly()) << c.set;
    EXPECT_TRUE(holds_archive(target.path(), c.archive)) << c.set;
  }
}

// zip -P: an encryption header and a data descriptor each cut by a disk's end.
TEST_F(Disks, EncryptedSetWithCutHeaderAndDescriptor) {
  temp_folder target;
  start("enc_disks", "SETUP.EXE", "/auto " + target.path());
  HWND password = programs_.back()->wait_window(kPasswordTitle, kWait);
  ASSERT_TRUE(password);
  type_into(password, CTL_PASSWORD_EDIT, "Secret pass");
  press(password, IDOK);
  EXPECT_TRUE(feed_disks("enc_disks", 3).empty());
  EXPECT_TRUE(holds_archive(target.path(), "zip_encrypted.zip"));
}

// Start-up asks for disk 1 (twice, as a text block is configured: once to
// open the set, once to read the text block). The program's own file is
// opened before that, from the disk it was started from.
TEST_F(Disks, StartUpAsksForDiskOne) {
  {  // Disk 1 labelled as disk 3: Cancel ends the program.
    start("exe_disks", "SETUP.EXE", "", 1, MISLABELLED);
    EXPECT_TRUE(change_disk(insert_text(1), "", -1, IDCANCEL));
    EXPECT_TRUE(ends_cleanly());
  }
  {  // Then disk 1 itself and OK: no second prompt, the dialog follows.
    start("exe_disks", "SETUP.EXE", "", 1, MISLABELLED);
    EXPECT_TRUE(change_disk(insert_text(1), "exe_disks", 1, IDOK));
    HWND dialog = main_dialog("SETUP.EXE");
    ASSERT_TRUE(dialog);
    press(dialog, CTL_CLOSE);
    EXPECT_TRUE(ends_cleanly());
  }
  {  // A disk without a label: Abort ends the program.
    start("exe_disks", "SETUP.EXE", "", 1, UNLABELLED);
    EXPECT_TRUE(change_disk(missing_text(1), "", -1, IDABORT));
    EXPECT_TRUE(ends_cleanly());
  }
  // A label whose prefix has its last or its first byte changed carries no
  // disk number: message 4; Abort ends the program.
  for (const disk_kind changed : {LAST_BYTE_CHANGED, FIRST_BYTE_CHANGED}) {
    start("exe_disks", "SETUP.EXE", "", 1, changed);
    EXPECT_TRUE(change_disk(missing_text(1), "", -1, IDABORT)) << changed;
    EXPECT_TRUE(ends_cleanly()) << changed;
  }
  {  // Retry once disk 1 is in the drive.
    start("exe_disks", "SETUP.EXE", "", 1, UNLABELLED);
    EXPECT_TRUE(change_disk(missing_text(1), "exe_disks", 1, IDRETRY));
    HWND dialog = main_dialog("SETUP.EXE");
    ASSERT_TRUE(dialog);
    press(dialog, CTL_CLOSE);
    EXPECT_TRUE(ends_cleanly());
  }
  {  // Ignore takes the disk without its label, once for each request and
     // then at the start of the run; disk 2 comes in the same way.
    temp_folder target;
    start("zip_disks", "my.setup.exe", "/auto " + target.path(), 1, UNLABELLED);
    EXPECT_TRUE(change_disk(missing_text(1), "", -1, IDIGNORE));
    EXPECT_TRUE(change_disk(missing_text(1), "", -1, IDIGNORE));
    EXPECT_TRUE(change_disk(missing_text(1), "", -1, IDIGNORE));
    EXPECT_TRUE(change_disk(missing_text(2), "zip_disks", 2, IDIGNORE, UNLABELLED));
    EXPECT_TRUE(ends_cleanly());
    EXPECT_TRUE(holds_archive(target.path(), "zip_deflated.zip"));
  }
  {  // The disk taken out before the program ran: its own file is gone.
    start("exe_disks", "SETUP.EXE", "", 0);
    EXPECT_TRUE(answer_box(kHeaderCorrupt, MB_OK | MB_ICONHAND, IDOK));
    EXPECT_TRUE(ends_cleanly());
  }
}

// A set's configuration may hold an end-record offset; start-up checks none
// for a set, so the bogus one here neither refuses the program nor stops
// the run.
TEST_F(Disks, SetIgnoresItsEndRecordOffset) {
  temp_folder target;
  start("end_offset_disks", "SETUP.EXE", "/auto " + target.path());
  EXPECT_EQ(feed_disks("end_offset_disks", 2), std::vector<std::string>{});
  EXPECT_TRUE(ends_cleanly());
  EXPECT_TRUE(holds_archive(target.path(), "zip_deflated.zip"));
}

// The prompt for the next disk during a run, answered in each way.
TEST_F(Disks, NextDiskPromptsDuringARun) {
  struct Step {
    std::string text;
    int disk, answer;
    disk_kind kind;
  };
  struct Case {
    const char *what;
    std::vector<Step> steps;
    const char *error;  // a box that ends the run, or null
    bool whole;         // the set was extracted whole
  } cases[] = {
      {"wrong disk, then the right one",
       {{insert_text(2), 3, IDOK, LABELLED},
        {insert_text(2), 2, IDOK, LABELLED},
        {insert_text(3), 3, IDOK, LABELLED}},
       nullptr,
       true},
      {"no disk, then Retry",
       {{insert_text(2), 0, IDOK, LABELLED},
        {missing_text(2), 2, IDRETRY, LABELLED},
        {insert_text(3), 3, IDOK, LABELLED}},
       nullptr,
       true},
      {"Cancel", {{insert_text(2), -1, IDCANCEL, LABELLED}}, nullptr, false},
      {"no disk, then Abort",
       {{insert_text(2), 0, IDOK, LABELLED}, {missing_text(2), -1, IDABORT, LABELLED}},
       nullptr,
       false},
      {"a blank disk without the file, Ignore",
       {{insert_text(2), 2, IDOK, EMPTY}, {missing_text(2), -1, IDIGNORE, LABELLED}},
       kHeaderCorrupt,
       false},
  };
  for (const Case &c : cases) {
    temp_folder target;
    start("exe_disks", "SETUP.EXE", "/auto " + target.path());
    for (const Step &step : c.steps)
      EXPECT_TRUE(change_disk(step.text, "exe_disks", step.disk, step.answer, step.kind)) << c.what;
    if (c.error) {
      EXPECT_TRUE(answer_box(c.error, MB_OK | MB_ICONHAND, IDOK)) << c.what;
    }
    EXPECT_TRUE(ends_cleanly()) << c.what;
    if (c.whole) {
      EXPECT_TRUE(holds_archive(target.path(), "py_stored.zip")) << c.what;
    } else {
      // What disk 1 held was written; nothing of the later disks.
      EXPECT_TRUE(file_exists(target / "docs\\deep\\level\\random.bin")) << c.what;
      EXPECT_FALSE(file_exists(target / "zero.bin")) << c.what;
    }
  }
}

// An entry declined at the overwrite question whose data runs on over two
// disks' ends is passed over on the next disks; the walk goes on behind
// it. A second Unzip asks for disk 1 again.
TEST_F(Disks, DeclinedEntryIsSkippedAcrossDisks) {
  temp_folder target;
  ASSERT_TRUE(CreateDirectoryA((target / "docs").c_str(), nullptr));
  ASSERT_TRUE(write_file(target / "docs\\guide.txt", "kept"));
  start("cut_disks", "SETUP.EXE", "/auto " + target.path());
  EXPECT_TRUE(feed_disks("cut_disks", 5).empty());
  EXPECT_TRUE(holds_archive(target.path(), "py_stored.zip", {"docs/guide.txt"}));
  EXPECT_EQ(read_file(target / "docs\\guide.txt"), "kept");
  // The entries behind it, on the later disks, were all written.
  EXPECT_EQ(count_files(target.path()), static_cast<size_t>(archive_file_count("py_stored.zip")));
  EXPECT_EQ(read_file(target / "readme.txt").size(), 300u);

  // Attended: after a whole run the last disk is in the drive.
  temp_folder again;
  start("zip_disks", "my.setup.exe", "");
  HWND dialog = main_dialog("my.setup.exe");
  ASSERT_TRUE(dialog);
  set_field(dialog, 106, again.path());
  press(dialog, CTL_UNZIP);
  EXPECT_TRUE(change_disk(insert_text(2), "zip_disks", 2, IDOK));
  EXPECT_TRUE(answer_box(
      std::to_string(archive_file_count("zip_deflated.zip")) + " file(s) unzipped successfully",
      MB_OK, IDOK));
  press(dialog, CTL_UNZIP);
  EXPECT_TRUE(change_disk(insert_text(1), "", -1, IDCANCEL));
  EXPECT_TRUE(ends_cleanly());
}

// A set whose last disk's file was cut short asks for a disk after the
// last; a disk whose file is missing is header corrupt.
TEST_F(Disks, DamagedSetsEndWithTheirMessage) {
  temp_folder target;
  const std::string last = disk("zip_disks", 2) + "\\my.setup.ZIP";
  ASSERT_TRUE(write_file(last, read_file(last).substr(0, 5000)));
  start("zip_disks", "my.setup.exe", "/auto " + target.path());
  EXPECT_TRUE(change_disk(insert_text(2), "zip_disks", 2, IDOK));
  EXPECT_TRUE(change_disk(insert_text(3), "", -1, IDCANCEL));
  EXPECT_TRUE(ends_cleanly());

  const std::string second = disk("exe_disks", 2) + "\\SETUP.EXE";
  ASSERT_TRUE(DeleteFileA(second.c_str()));
  temp_folder other;
  start("exe_disks", "SETUP.EXE", "/auto " + other.path());
  EXPECT_TRUE(change_disk(insert_text(2), "exe_disks", 2, IDOK));
  EXPECT_TRUE(answer_box(kHeaderCorrupt, MB_OK | MB_ICONHAND, IDOK));
  EXPECT_TRUE(ends_cleanly());
}

}  // namespace

namespace {

// "Run Ombrix" on a set with ".ZIP" disk files hands over the ".zip" name;
// with ".EXE" disk files the program's own.
TEST_F(Disks, FullArchiverGetsTheZipNameOfAZipDiskSet) {
  temp_folder home;
  const std::string archiver = home / "archiver.exe";
  ASSERT_TRUE(CopyFileA(helper_file("e2e_helper.exe").c_str(), archiver.c_str(), FALSE));
  const std::string command = "\"" + archiver + "\" \"%1\"";
  const char *const key = "ombrix\\shell\\open\\command";
  struct removed_at_exit {
    ~removed_at_exit() { RegDeleteTreeA(HKEY_CLASSES_ROOT, "ombrix"); }
  } guard;
  ASSERT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, key, REG_SZ, command.c_str(), command.size()),
            ERROR_SUCCESS);
  struct Case {
    const char *set, *program, *argument;
  } cases[] = {{"zip_disks", "my.setup.exe", "\"A:\\my.setup.zip\""},
               {"exe_disks", "SETUP.EXE", "\"A:\\SETUP.EXE\""}};
  for (const Case &c : cases) {
    start(c.set, c.program, "");
    HWND dialog = main_dialog(c.program);
    ASSERT_TRUE(dialog) << c.set;
    press(dialog, CTL_RUN_ARCHIVER);
    EXPECT_TRUE(ends_cleanly()) << c.set;
    const std::string recorded = archiver + ".cmdline";
    // The record appears whole, but the stand-in may hold it for a moment.
    std::string line;
    ASSERT_TRUE(wait_until([&] { return !(line = read_file(recorded)).empty(); }, kWait)) << c.set;
    const std::string argument = std::string(" ") + c.argument;
    EXPECT_TRUE(line.size() > argument.size() &&
                line.compare(line.size() - argument.size(), argument.size(), argument) == 0)
        << c.set << " -> " << line;
    DeleteFileA(recorded.c_str());
  }
}

}  // namespace

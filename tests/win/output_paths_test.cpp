// Output paths under the destination folder, the folders they need, and the
// shared path routines.
#include <windows.h>

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/archive_walk.h"
#include "core/config_block.h"
#include "core/output_paths.h"
#include "tests/support/win_box_look.h"
#include "tests/support/win_guarded_call.h"
#include "tests/support/win_temp_folder.h"

namespace {

// Checks, through the core's shared globals, how an archive entry's name becomes a path under the
// destination folder and which folders are made for it. Each case writes the destination into
// unzip_folder and the entry name into output_path, then runs compose_output_path, which leaves
// the composed path in output_path, and create_output_folders, which the caller tells whether the
// entry is a file or a folder. Calls go through guarded_call, so a refusal shows up as a result
// code plus the text and look of each message box instead of ending the test. Temporary folders
// hold what is made and are removed at the end of each test, and the smaller path routines are
// checked on their own.
void set_text(char *buffer, size_t room, const std::string &text) {
  // Strictly less than the room, so the terminator copied below still fits: a room of 8 takes at
  // most 7 characters. On failure gtest returns from this helper only, and the caller carries on
  // with the buffer unchanged.
  ASSERT_LT(text.size(), room);
  memcpy(buffer, text.c_str(), text.size() + 1);
}

void set_destination(const std::string &folder) {
  set_text(unzip_folder, sizeof unzip_folder, folder);
}

void set_entry_name(const std::string &name) {
  // output_path carries the raw entry name in; compose_output_path replaces it with the composed
  // path, while a folder entry reaches create_output_folders still holding the raw name.
  set_text(output_path, sizeof output_path, name);
}

// Composes the output path of a file entry; code 0 and no box when it was
// accepted.
guarded_outcome compose(const std::string &folder, const std::string &name) {
  set_destination(folder);
  set_entry_name(name);
  // The lambda captures nothing, because everything it needs is already in the globals set above.
  return guarded_call([] { compose_output_path(); });
}

// A file entry as the walk handles it: path, folders, then the file itself,
// which is closed again at once.
guarded_outcome extract_file_entry(const std::string &name) {
  set_entry_name(name);
  return guarded_call([] {
    compose_output_path();
    create_output_folders(FILE_ENTRY);
    // Attribute 0 asks for a normal file; when creation fails, as for a path ending in a
    // separator, there is nothing to close.
    HFILE file = _lcreat(output_path, 0);
    if (file != HFILE_ERROR) _lclose(file);
  });
}

guarded_outcome make_folder_entry(const std::string &name) {
  set_entry_name(name);
  // A folder entry skips compose_output_path: create_output_folders works from the raw name and
  // the destination.
  return guarded_call([] { create_output_folders(FOLDER_ENTRY); });
}

// These rebuild the exact box texts, and the expectations compare whole strings, so any change in
// the wording must be made here too.
std::string cant_create_file(const std::string &path) {
  return "Can't create output file: " + path;
}

std::string cant_create_folder(const std::string &path) {
  return "Could not create \"" + path + "\" - unzip operation cancelled.";
}

}  // namespace

TEST(ComposeOutputPath, JoinsTheRelativeNameToTheDestination) {
  struct Case {
    const char *folder;
    const char *name;
    const char *expected;
  } cases[] = {
      {"C:\\Out", "a.txt", "C:\\Out\\a.txt"},
      {"C:\\Out\\", "a.txt", "C:\\Out\\a.txt"},
      {"D:/Out", "x/y.txt", "D:\\Out\\x\\y.txt"},
      {"D:/Out/", "x/y.txt", "D:\\Out\\x\\y.txt"},
      {"C:\\Out", "/a.txt", "C:\\Out\\a.txt"},
      {"C:\\Out", "\\a.txt", "C:\\Out\\a.txt"},
      {"C:\\Out", "../../evil.txt", "C:\\Out\\evil.txt"},
      {"C:\\Out", "a/../b.txt", "C:\\Out\\a\\b.txt"},
      {"C:\\Out", "a/./b/../c.txt", "C:\\Out\\a\\b\\c.txt"},
      {"C:\\Out", "../", "C:\\Out\\"},
      {"C:\\Out", "", "C:\\Out\\"},
      // Dots and blanks alone are "." or ".." to Windows.
      {"C:\\Out", ".. /x", "C:\\Out\\x"},
      {"C:\\Out", ". ./ /.../x", "C:\\Out\\x"},
      // A last component of dots leaves no file name: no file can be made.
      {"C:\\Out", "a/..", "C:\\Out\\a\\"},
      {"C:\\Out", "..", "C:\\Out\\"},
      {"C:\\Out", "a/. .", "C:\\Out\\a\\"},
      // Every leading and doubled separator goes: no server path can form.
      {"\\", "\\\\srv\\share\\x", "\\srv\\share\\x"},
      {"\\", "//\\/a.txt", "\\a.txt"},
      {"C:\\Out", "a//b\\\\c.txt", "C:\\Out\\a\\b\\c.txt"},
      // Names that only resemble device names.
      {"C:\\Out", "NULx.txt", "C:\\Out\\NULx.txt"},
      {"C:\\Out", "console/com10/lpt", "C:\\Out\\console\\com10\\lpt"},
      {"C:\\Out", "conin/conout$x/COM\xB4", "C:\\Out\\conin\\conout$x\\COM\xB4"},
      {"C:\\Out", "con-a.txt", "C:\\Out\\con-a.txt"},
      {"\\\\srv\\share", "a.txt", "\\\\srv\\share\\a.txt"},
  };
  // Names are cleaned, not resolved: a "." or ".." component is dropped instead of going up, so
  // "a/../b.txt" keeps a and gives C:\Out\a\b.txt. Slashes become backslashes, one separator joins
  // folder and name whatever the folder ends in, and only the entry name loses leading and doubled
  // separators, so a server destination keeps its leading pair.
  for (const Case &c : cases) {
    guarded_outcome outcome = compose(c.folder, c.name);
    EXPECT_EQ(outcome.code, 0) << c.name;
    EXPECT_TRUE(outcome.boxes.empty()) << c.name;
    // The message names both folder and entry, as several cases share an entry name.
    EXPECT_STREQ(output_path, c.expected) << c.folder << " + " << c.name;
  }
}

TEST(ComposeOutputPath, RefusesDrivesStreamsAndDevices) {
  struct Case {
    const char *name;
    const char *composed;
  } cases[] = {
      {"C:\\Windows\\x.dll", "C:\\Out\\C:\\Windows\\x.dll"},
      {"a:b.txt", "C:\\Out\\a:b.txt"},
      {"\\\\?\\C:\\x", "C:\\Out\\?\\C:\\x"},
      {"NUL.txt", "C:\\Out\\NUL.txt"},
      {"con", "C:\\Out\\con"},
      {"lpt1.x", "C:\\Out\\lpt1.x"},
      {"sub/Com9.tar.gz", "C:\\Out\\sub\\Com9.tar.gz"},
      {"aux /x.txt", "C:\\Out\\aux \\x.txt"},
      {"prn. ", "C:\\Out\\prn. "},
  };
  // A refusal is a result code plus exactly one box. The box shows the composed path, so drive
  // letters, colons and device names stay as typed while separators are still cleaned, as when
  // "\\?\C:\x" gives C:\Out\?\C:\x.
  for (const Case &c : cases) {
    guarded_outcome outcome = compose("C:\\Out", c.name);
    EXPECT_EQ(outcome.code, RECOVER_FAILED) << c.name;
    EXPECT_EQ(outcome.boxes, std::vector<std::string>{cant_create_file(c.composed)}) << c.name;
  }
}

// Every name the Win32 documentation on naming files reserves for a device,
// in any case, with or without an extension, and with trailing dots and
// blanks; and names that only resemble them.
TEST(DeviceNames, EveryReservedNameInEveryForm) {
  // Six fixed names, then COM and LPT each with ten digits and three superscripts: 32 names in
  // all.
  std::vector<std::string> devices = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char *stem : {"COM", "LPT"}) {
    for (char digit = '0'; digit <= '9'; ++digit) devices.push_back(std::string(stem) + digit);
    // Superscript one, two and three in the ANSI code page.
    for (char superscript : {'\xB9', '\xB2', '\xB3'})
      devices.push_back(std::string(stem) + superscript);
  }
  // Each ending adds only dots, blanks or an extension; with 32 names, three cases and 13 endings
  // this makes 1248 checks.
  const char *endings[] = {"",   ".txt", ".tar.gz", ".",   "..",    " ",    "  ",
                           " .", ". .",  " .txt",   ". x", ".\xB9", " . . "};
  for (const std::string &device : devices) {
    std::string lower = device, mixed = device;
    for (size_t i = 0; i < device.size(); ++i) {
      // The cast keeps bytes above 127 from reaching tolower as negative values. mixed lowercases
      // only the odd positions, so "CONIN$" becomes "CoNiN$".
      lower[i] = static_cast<char>(tolower(static_cast<unsigned char>(device[i])));
      if (i % 2 == 1) mixed[i] = lower[i];
    }
    for (const std::string &name : {device, lower, mixed}) {
      for (const char *ending : endings) {
        const std::string component = name + ending;
        // The length is passed on its own, as the name need not end where the buffer's terminator
        // is.
        EXPECT_EQ(
            is_reserved_device_name(component.data(), static_cast<uint32_t>(component.size())), 1)
            << '"' << component << '"';
      }
    }
  }
  // Near misses: too short, a number out of range, another high byte after COM, extra bytes before
  // or after, and a device name only after a dot. "COM\xB9" and "0" have no comma between them, so
  // they join into one name with a digit after the superscript.
  const char *ordinary[] = {"",
                            "CO",
                            "COM",
                            "LPT",
                            "COM10",
                            "LPT00",
                            "COMA",
                            "COM\xB4",
                            "COM\xBC",
                            "COM\xB9"
                            "0",
                            "LPT\xB2x",
                            "CONIN",
                            "CONOUT",
                            "CONIN$$",
                            "CONOUT$x",
                            "CON$",
                            "NULL",
                            "AUXX",
                            "CON-A",
                            " CON",
                            "x.CON",
                            "x.COM1",
                            "_NUL",
                            "PRN_",
                            "CONIN\xA4"};
  for (const char *name : ordinary) {
    EXPECT_EQ(is_reserved_device_name(name, static_cast<uint32_t>(strlen(name))), 0)
        << '"' << name << '"';
  }
  // Each name, in every case, with the last byte of its word changed (for
  // COM and LPT the letter in front of the digit), and with its first byte
  // changed: an ordinary name.
  for (const char *word : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "COM1", "LPT\xB9"}) {
    const std::string device = word;
    // The four-byte words are COM1 and LPT\xB9, whose index 2 is the letter before the digit.
    // Every other word changes its last byte, so "CON" becomes "COO" and "CONIN$" becomes
    // "CONIN%".
    const size_t last = device.size() == 4 ? 2 : device.size() - 1;
    std::string lower = device, mixed = device;
    for (size_t i = 0; i < device.size(); ++i) {
      lower[i] = static_cast<char>(tolower(static_cast<unsigned char>(device[i])));
      if (i % 2 == 1) mixed[i] = lower[i];
    }
    for (const std::string &name : {device, lower, mixed}) {
      for (const size_t at : {last, static_cast<size_t>(0)}) {
        std::string changed = name;
        // Adding one keeps the length, so only the changed byte can make the name ordinary: a
        // first byte C becomes D, and c becomes d.
        changed[at] = static_cast<char>(changed[at] + 1);
        EXPECT_EQ(is_reserved_device_name(changed.data(), static_cast<uint32_t>(changed.size())), 0)
            << '"' << changed << '"';
      }
    }
  }
  // Only the given length counts: what follows is not part of the name.
  EXPECT_EQ(is_reserved_device_name("COM1/x", 4), 1);
  // Four bytes of "COM12" read as COM1, while six bytes of "CONOUT$" lack the dollar sign and are
  // ordinary.
  EXPECT_EQ(is_reserved_device_name("COM12", 4), 1);
  EXPECT_EQ(is_reserved_device_name("CONOUT$", 6), 0);
}

// A device name anywhere in an entry name refuses the entry: a file entry
// with message 28 before any folder is made, a folder entry with message 32
// at the level that carries it.
TEST(DeviceNames, RefuseFileAndFolderEntries) {
  std::string root = make_temp_folder("devices");
  set_destination(root);
  const char *files[] = {"COM\xB9.txt", "Lpt\xB2", "sub/com\xB3. .log", "CONIN$", "conout$.txt",
                         "COM0",        "lpt0.x",  "a/Com0 /b.txt"};
  // Each name is refused before anything is made, so sub and a never appear even though those
  // levels are ordinary.
  for (const char *name : files) {
    guarded_outcome outcome = extract_file_entry(name);
    EXPECT_EQ(outcome.code, RECOVER_FAILED) << name;
    // The expected box holds the destination, a backslash and the name with slashes turned into
    // backslashes, trailing dots and blanks kept.
    std::string composed = root + "\\" + name;
    for (char &c : composed) {
      if (c == '/') c = '\\';
    }
    EXPECT_EQ(outcome.boxes, std::vector<std::string>{cant_create_file(composed)}) << name;
  }
  struct Case {
    const char *name;
    const char *level;
  } folders[] = {{"LPT\xB9/", "\\LPT\xB9"},
                 {"x/coM\xB2.d. /y/", "\\x\\coM\xB2.d. "},
                 {"CONIN$ /", "\\CONIN$ "},
                 {"x/lpt0/", "\\x\\lpt0"}};
  // Levels are made in order, so x exists before "coM\xB2.d. " or lpt0 below it is refused. The
  // box quotes the refused level with its trailing blank.
  for (const Case &c : folders) {
    guarded_outcome outcome = make_folder_entry(c.name);
    EXPECT_EQ(outcome.code, RECOVER_FAILED) << c.name;
    EXPECT_EQ(outcome.boxes, std::vector<std::string>{cant_create_folder(root + c.level)})
        << c.name;
  }
  // Nothing was made but the ordinary level in front of a refused one.
  EXPECT_EQ(folder_names(root), std::vector<std::string>{"x"});
  EXPECT_TRUE(folder_names(root + "\\x").empty());
  remove_tree(root);
}

// What an entry is comes from the caller: a file entry's path, composed and
// left in output_path, never makes a later folder entry resolve outside the
// destination (against the current folder).
TEST(CreateOutputFolders, TheEntryKindIsNeverLeftBehind) {
  std::string root = make_temp_folder("kind");
  std::string destination = root + "\\dest";
  std::string elsewhere = root + "\\elsewhere";
  CreateDirectoryA(elsewhere.c_str(), nullptr);
  char previous[MAX_PATH + 1];
  GetCurrentDirectoryA(sizeof previous, previous);
  // The current folder is moved so that any path left relative would land in elsewhere, which the
  // last check inspects.
  ASSERT_TRUE(SetCurrentDirectoryA(elsewhere.c_str()));
  set_destination(destination);

  // A file entry composed but whose folders were never made (as when the
  // walk stops between the two), then a folder entry.
  guarded_outcome composed = compose(destination, "docs/a.txt");
  EXPECT_EQ(composed.code, 0);
  guarded_outcome folder = make_folder_entry("made/");
  EXPECT_EQ(folder.code, 0);
  EXPECT_TRUE(folder.boxes.empty());
  // And a folder entry, then a file entry whose composed path ends in a
  // separator (its last component was dots): it is still a file entry.
  guarded_outcome file = extract_file_entry("other/..");
  // The file itself cannot be made at a path ending in a separator, yet the call reports 0 and the
  // level other is made.
  EXPECT_EQ(file.code, 0);

  // The current folder belongs to the whole process, so it is put back before the checks and
  // before later tests run.
  SetCurrentDirectoryA(previous);
  EXPECT_TRUE(is_folder(destination + "\\made"));
  EXPECT_TRUE(is_folder(destination + "\\other"));
  // docs was only composed and never passed to create_output_folders, so it must not exist.
  EXPECT_FALSE(is_folder(destination + "\\docs"));
  EXPECT_TRUE(folder_names(elsewhere).empty());
  remove_tree(root);
}

TEST(PathRoutines, StripTrailingSeparator) {
  struct Case {
    const char *path;
    const char *expected;
  } cases[] = {{"C:\\", "C:\\"}, {"\\\\", "\\\\"},         {"C:\\Temp\\", "C:\\Temp"},
               {"a\\", "a\\"},   {"ab\\", "ab"},           {"C:\\Temp/", "C:\\Temp/"},
               {"", ""},         {"C:\\Temp", "C:\\Temp"}, {"ab\\\\", "ab\\\\"}};
  // At most one trailing backslash goes, and it stays after a drive colon, after a single
  // character and when doubled; a slash is never removed. "C:\Temp\" gives "C:\Temp".
  for (const Case &c : cases) {
    char path[32];
    strcpy(path, c.path);
    strip_trailing_separator(path);
    EXPECT_STREQ(path, c.expected) << c.path;
  }
}

TEST(PathRoutines, AppendSeparator) {
  struct Case {
    const char *path;
    const char *expected;
  } cases[] = {{"", "\\"}, {"C:", "C:\\"}, {"C:\\", "C:\\"}, {"C:/", "C:/"}, {"a\\b", "a\\b\\"}};
  // A backslash is added only when the path is empty or ends in neither kind of separator, so "C:"
  // becomes "C:\" while "C:/" stays.
  for (const Case &c : cases) {
    char path[32];
    strcpy(path, c.path);
    append_separator(path);
    EXPECT_STREQ(path, c.expected) << c.path;
  }
}

TEST(PathRoutines, FileNamePart) {
  struct Case {
    const char *path;
    const char *expected;
  } cases[] = {{"C:\\Out\\a.txt", "a.txt"},
               {"a/b", "b"},
               {"\\abc", "\\abc"},
               {"abc", "abc"},
               {"a\\b\\", ""},
               {"", ""},
               {"/", "/"},
               {"a/b\\c/d", "d"}};
  for (const Case &c : cases) {
    char path[32];
    strcpy(path, c.path);
    // The part starts after the last slash or backslash, but a separator in the first byte does
    // not split, so "\abc" and "/" come back whole. A path ending in a separator gives the empty
    // string at its terminator.
    char *part = file_name_part(path);
    EXPECT_STREQ(part, c.expected) << c.path;
    // The result must point into the caller's buffer, anywhere up to its terminator.
    EXPECT_TRUE(part >= path && part <= path + strlen(path));
    const char *constant = path;
    // The const overload must return the same address as the non-const one.
    EXPECT_EQ(file_name_part(constant), part);
  }
}

TEST(PathRoutines, DriveIsValidAsksOnlyTheFirstCharacter) {
  // The refusals below need a Q drive that does not exist on the test machine.
  ASSERT_EQ(GetDriveTypeA("Q:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR)) << "Q: must be absent";
  EXPECT_EQ(drive_is_valid("c:\\x"), 1);
  // Only the first character is read, so a bare letter is enough and its case does not matter.
  EXPECT_EQ(drive_is_valid("C"), 1);
  EXPECT_EQ(drive_is_valid("q:\\x"), 0);
  EXPECT_EQ(drive_is_valid("Q:whatever"), 0);
}

TEST(PathRoutines, ProbesCreatesAndReadsFolders) {
  std::string root = make_temp_folder("probe");
  std::string folder = root + "\\sub";
  std::string file = root + "\\f.txt";
  write_file(file, "x");

  // 7 is a marker: path_missing writes the attributes only for a folder, so the marker survives
  // both a missing path and a plain file.
  uint32_t attributes = 7;
  EXPECT_EQ(path_missing(folder.c_str(), &attributes), 1);
  EXPECT_EQ(attributes, 7u);
  // create_folder returns 0 on success and 1 when the folder exists or its parent is missing.
  EXPECT_EQ(create_folder(folder.c_str()), 0);
  EXPECT_EQ(create_folder(folder.c_str()), 1);  // exists already
  EXPECT_EQ(create_folder((root + "\\no\\such").c_str()), 1);
  EXPECT_EQ(path_missing(folder.c_str(), &attributes), 0);
  // 0x10 is FILE_ATTRIBUTE_DIRECTORY.
  EXPECT_EQ(attributes, 0x10u);
  attributes = 7;
  EXPECT_EQ(path_missing(file.c_str(), &attributes), 0);
  EXPECT_EQ(attributes, 7u);
  // A null attributes pointer is accepted for a path that exists.
  EXPECT_EQ(path_missing(file.c_str(), nullptr), 0);

  char previous[MAX_PATH + 1];
  GetCurrentDirectoryA(sizeof previous, previous);
  ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
  char current[MAX_PATH + 1];
  EXPECT_EQ(get_current_folder(current, sizeof current), current);
  // Windows paths compare without regard to case.
  EXPECT_EQ(lstrcmpiA(current, folder.c_str()), 0);
  SetCurrentDirectoryA(previous);
  remove_tree(root);
}

TEST(CreateOutputFolders, CreatesEveryMissingLevelOfAFileEntry) {
  std::string root = make_temp_folder("levels");
  // Neither New nor Out exists yet, so the destination's own levels must be made along with the
  // entry's.
  std::string destination = root + "\\New\\Out";
  set_destination(destination);
  guarded_outcome outcome = guarded_call([] {
    set_entry_name("docs/sub/a.txt");
    compose_output_path();
    create_output_folders(FILE_ENTRY);
  });
  EXPECT_EQ(outcome.code, 0);
  EXPECT_TRUE(outcome.boxes.empty());
  EXPECT_EQ(std::string(output_path), destination + "\\docs\\sub\\a.txt");
  EXPECT_TRUE(is_folder(destination + "\\docs\\sub"));
  // Only folders are made; the file itself is left for the caller to create.
  EXPECT_FALSE(is_file(destination + "\\docs\\sub\\a.txt"));
  remove_tree(root);
}

TEST(CreateOutputFolders, FolderEntriesCreateTheirLastLevel) {
  std::string root = make_temp_folder("folders");
  std::string destination = root + "\\Out";
  set_destination(destination);
  struct Case {
    const char *name;
    const char *folder;
  } cases[] = {{"docs/sub/", "\\docs\\sub"},
               {"../", ""},
               {"\\\\lead/", "\\lead"},
               {"a//b\\\\/", "\\a\\b"},
               {"x/../. ./y/", "\\x\\y"}};
  // "../" cleans to the destination itself, and dots, blanks and doubled separators vanish, so
  // "x/../. ./y/" makes x\y.
  for (const Case &c : cases) {
    guarded_outcome outcome = make_folder_entry(c.name);
    EXPECT_EQ(outcome.code, 0) << c.name;
    EXPECT_TRUE(outcome.boxes.empty()) << c.name;
    EXPECT_TRUE(is_folder(destination + c.folder)) << c.name;
  }
  EXPECT_EQ(folder_names(destination), (std::vector<std::string>{"a", "docs", "lead", "x"}));
  EXPECT_EQ(folder_names(destination + "\\docs"), std::vector<std::string>{"sub"});
  remove_tree(root);
}

TEST(CreateOutputFolders, AFileInTheWay) {
  std::string root = make_temp_folder("inway");
  set_destination(root);
  write_file(root + "\\docs", "not a folder");

  // The file counts as present; the entry fails when its file is made.
  guarded_outcome outcome = guarded_call([] {
    set_entry_name("docs/a.txt");
    compose_output_path();
    create_output_folders(FILE_ENTRY);
  });
  // A file where a level should be counts as present, so no box appears; the failure only comes
  // when the file is created.
  EXPECT_EQ(outcome.code, 0);
  EXPECT_TRUE(outcome.boxes.empty());
  EXPECT_TRUE(is_file(root + "\\docs"));

  // A level below it cannot be created.
  outcome = extract_file_entry("docs/sub/a.txt");
  // docs\sub cannot be made inside a file, so the message names that level, shown as an OK box
  // with the hand icon.
  EXPECT_EQ(outcome.code, RECOVER_FAILED);
  EXPECT_EQ(outcome.boxes, std::vector<std::string>{cant_create_folder(root + "\\docs\\sub")});
  EXPECT_EQ(outcome.looks, std::vector<std::string>{box_look_of(MB_OK | MB_ICONHAND)});
  remove_tree(root);
}

TEST(CreateOutputFolders, RefusedFolderLevels) {
  std::string root = make_temp_folder("refused");
  set_destination(root);
  struct Case {
    const char *name;
    const char *level;
  } cases[] = {
      {"a/b:c/", "\\a\\b:c"}, {"con/", "\\con"}, {"x/Lpt3.d/y/", "\\x\\Lpt3.d"}, {"C:/", "\\C:"}};
  // Levels before the refused one are made, which is why a and x remain and nothing else does.
  for (const Case &c : cases) {
    guarded_outcome outcome = make_folder_entry(c.name);
    EXPECT_EQ(outcome.code, RECOVER_FAILED) << c.name;
    EXPECT_EQ(outcome.boxes, std::vector<std::string>{cant_create_folder(root + c.level)})
        << c.name;
    EXPECT_EQ(outcome.looks, std::vector<std::string>{box_look_of(MB_OK | MB_ICONHAND)}) << c.name;
  }
  EXPECT_EQ(folder_names(root), (std::vector<std::string>{"a", "x"}));
  remove_tree(root);
}

TEST(CreateOutputFolders, AnInvalidDriveStopsBeforeAnything) {
  ASSERT_EQ(GetDriveTypeA("Q:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR)) << "Q: must be absent";
  set_destination("Q:\\Out");
  guarded_outcome file = guarded_call([] {
    set_entry_name("a.txt");
    compose_output_path();
    create_output_folders(FILE_ENTRY);
  });
  guarded_outcome folder = make_folder_entry("docs/");
  // A file entry and a folder entry give the same message, naming only the drive letter, before
  // any level is tried.
  for (const guarded_outcome &outcome : {file, folder}) {
    EXPECT_EQ(outcome.code, RECOVER_FAILED);
    EXPECT_EQ(outcome.boxes,
              std::vector<std::string>{"Drive Q is not a valid drive, unzip operation cancelled."});
    EXPECT_EQ(outcome.looks, std::vector<std::string>{box_look_of(MB_OK | MB_ICONHAND)});
  }
}

TEST(CreateOutputFolders, ServerAndShareAreNeverProbed) {
  set_destination("\\\\nosuchserver\\share\\Out");
  guarded_outcome outcome = make_folder_entry("x/");
  // The box names the Out level below the share, not the server or the share; that level cannot be
  // made, so the entry fails.
  EXPECT_EQ(outcome.code, RECOVER_FAILED);
  EXPECT_EQ(outcome.boxes,
            std::vector<std::string>{cant_create_folder("\\\\nosuchserver\\share\\Out")});
}

TEST(CreateOutputFolders, NothingIsEverMadeOutsideTheDestination) {
  std::string root = make_temp_folder("escape");
  std::string inner = root + "\\in";
  std::string destination = inner + "\\dest";
  CreateDirectoryA(inner.c_str(), nullptr);
  set_destination(destination);
  const char *files[] = {"../escaped1.txt",
                         "../../escaped2.txt",
                         "a/../../escaped3.txt",
                         ".. /escaped4.txt",
                         "...\\escaped5.txt",
                         "\\\\escaped6.txt",
                         "a/..",
                         "..",
                         "../sub/..",
                         "C:\\escaped7.txt",
                         "a:b.txt",
                         "NUL.txt",
                         "\\\\?\\C:\\x.txt",
                         "ok/inside.txt"};
  // Results are ignored here and only what lands on disk is checked: each name is either cleaned
  // into the destination or refused with nothing made.
  for (const char *name : files) extract_file_entry(name);
  const char *folders[] = {"../up1/", "../../up2/", ". ./up3/", "\\\\up4\\share/", "..\\..\\"};
  for (const char *name : folders) make_folder_entry(name);

  // Dots are dropped rather than followed, so every attempt to escape stays in the destination:
  // escaped3 under a, sub from "../sub/..", up4 from the server-like name. The drive, stream,
  // device and "\\?\" names make nothing.
  EXPECT_EQ(folder_names(root), std::vector<std::string>{"in"});
  EXPECT_EQ(folder_names(inner), std::vector<std::string>{"dest"});
  EXPECT_EQ(
      folder_names(destination),
      (std::vector<std::string>{"a", "escaped1.txt", "escaped2.txt", "escaped4.txt", "escaped5.txt",
                                "escaped6.txt", "ok", "sub", "up1", "up2", "up3", "up4"}));
  EXPECT_TRUE(is_file(destination + "\\a\\escaped3.txt"));
  EXPECT_TRUE(is_file(destination + "\\ok\\inside.txt"));
  remove_tree(root);
}

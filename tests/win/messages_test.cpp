// The message table as start-up loads it: every listed text, the main dialog
// template behind them, the guard bytes, and the packed password template.
#include <windows.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/messages.h"
#include "core/packed_resources.h"
#include "core/recovery.h"
#include "inflate/inflate.h"
#include "tests/support/win_engine_state.h"
#include "ui/meter.h"
#include "tests/support/win_message_box.h"

namespace {

void allocate_window() {
  engine_resources_ready();
}

// Reads a little-endian 16-bit value: the bytes 0x72 0x00 at offset 16 give 114.
uint16_t word_at(const uint8_t *p, uint32_t offset) {
  return static_cast<uint16_t>(p[offset] | p[offset + 1] << 8);
}

// Low word first, high word shifted up 16 bits, so the bytes C4 00 C8 90 give 0x90C800C4.
uint32_t dword_at(const uint8_t *p, uint32_t offset) {
  return word_at(p, offset) | static_cast<uint32_t>(word_at(p, offset + 2)) << 16;
}

// A UTF-16 string stored at offset, read back as ASCII.
std::string utf16_at(const uint8_t *p, uint32_t offset) {
  std::string s;
  // Stops at the first zero unit and keeps only the low byte of each unit, so only ASCII text
  // compares correctly.
  for (uint16_t c; (c = word_at(p, offset)) != 0; offset += 2) s += static_cast<char>(c);
  return s;
}

// A raw Deflate stream of one final stored block holding data.
std::vector<uint8_t> stored_stream(const std::vector<uint8_t> &data) {
  // One stored block holds at most 65535 bytes; the sizes used here stay well below that.
  const uint16_t length = static_cast<uint16_t>(data.size());
  std::vector<uint8_t> stream(5 + data.size());
  // Header bits: BFINAL set, BTYPE 00 (stored); the remaining bits up to the byte boundary are
  // zero, so LEN follows at once.
  stream[0] = 0x01;  // final block, stored
  stream[1] = static_cast<uint8_t>(length);
  stream[2] = static_cast<uint8_t>(length >> 8);
  // NLEN is the one's complement of LEN: 6000 is 0x1770, written 0x70 0x17 and then 0x8F 0xE8.
  stream[3] = static_cast<uint8_t>(~length);
  stream[4] = static_cast<uint8_t>(~length >> 8);
  for (size_t i = 0; i < data.size(); ++i) stream[5 + i] = data[i];
  return stream;
}

// Byte view of the table, so the guard bytes compare as unsigned values.
const uint8_t *table() {
  return reinterpret_cast<const uint8_t *>(message_base);
}

class MessageTable : public ::testing::Test {
 protected:
  // Every test here reads the table that start-up loads, so a missing base stops the test before
  // any read.
  void SetUp() override {
    engine_resources_ready();
    ASSERT_NE(message_base, nullptr);
  }
};

TEST_F(MessageTable, ListedTextsAreExact) {
  struct Case {
    uint32_t n;
    const char *text;
  } cases[] = {
      {0, "This is an incomplete self-extractor;\nplease re-create the file and try again."},
      {1, "Please insert disk %d in drive %s."},
      {2, "Please insert last disk of set in drive %s."},
      {4,
       "The disk in the drive appears to be\nmissing or has an incorrect label.\nInsert disk "
       "number %d."},
      {5, "No password specified"},
      {6, "Incorrect password specified"},
      {7, "NOAUTO"},
      {8, "Setup"},
      {9, "AUTO"},
      {10, "This 32-bit self-extracting Zip file requires Windows 95, 98 or NT"},
      {11, "Abort unzip operation?"},
      {13, "Unzip Aborted"},
      {16, "File %s already exists.  Overwrite file?"},
      {17, "No folder specified."},
      {21, "%d file(s) unzipped successfully"},
      {22, "To unzip all files in %s to the specified folder press the Unzip button."},
      {28, "Can't create output file: %s"},
      {29, "Unsupported compression method"},
      {30,
       "ZIP damaged: file %s: Bad CRC %08lx (should be %08lx).  Possible cause: file transfer "
       "error."},
      {31, "Invalid ZIP header.  Possible cause: file transfer error."},
      {32, "Could not create \"%s\" - unzip operation cancelled."},
      {34, "Unzipping %s"},
      {35, "Error writing to %s.  Possible cause: disk full."},
      {36, "Error reading %s.  Possible cause: bad disk or file transfer error."},
      {37, "I/O error on file.  Possible cause: file transfer error."},
      {38,
       "To unzip all files in %s press the \"Unzip\" button. Files will be unzipped to the "
       "folder specified in the \"Unzip To Folder\" field. This folder will be created if it "
       "does not exist.\n\nYou can also unzip this file with a standard zip utility like "
       "Ombrix or PKUNZIP."},
      {39,
       "Zip file is damaged, truncated, or has been changed since it was created.   If you "
       "downloaded this file, try downloading again."},
      {45, "Drive %s is not a valid drive, unzip operation cancelled."},
      {48, "Unzip to Folder:"},
      {49, "TEMP"},
      {50,
       "Zip contains filenames longer than are allowed by\nWindows. Ombrix Self-Extractor "
       "cannot process this\nZip file."},
      {51, "this self-extractor file"},
  };
  // Only the listed numbers are compared; numbers such as 3 and 12 are left out.
  for (const Case &c : cases) EXPECT_STREQ(message_text(c.n), c.text) << "message " << c.n;
}

TEST_F(MessageTable, OwnTextsKeepTheirRules) {
  // The Help path test matches boxes by this same opening, so the two must agree.
  const char *archiver = message_text(27);
  const char head[] = "Ombrix not found on your system.\n\n";
  EXPECT_EQ(strncmp(archiver, head, sizeof head - 1), 0);
  const std::string rest = archiver + sizeof head - 1;
  EXPECT_EQ(rest.find('\n'), std::string::npos) << "one paragraph";
  const std::string address = "https://ombrix.example/";
  ASSERT_GT(rest.size(), address.size());
  EXPECT_EQ(rest.substr(rest.size() - address.size()), address);

  const char *about = message_text(43);
  EXPECT_EQ(strchr(about, '%'), nullptr);
  EXPECT_LT(strlen(about), 512u);
  // Every entry before the template must hold at least one character.
  for (uint32_t n = 0; n < MAIN_DIALOG_TEMPLATE; ++n) {
    EXPECT_GT(strlen(message_text(n)), 0u) << "message " << n;
  }
}

TEST_F(MessageTable, EntriesLieBackToBack) {
  EXPECT_EQ(message_offsets[0], 0u);
  for (uint32_t n = 0; n < MAIN_DIALOG_TEMPLATE; ++n) {
    // Each text is followed by its terminator and the next starts right after it: a first text of
    // length L puts the second at L + 1.
    EXPECT_EQ(message_offsets[n + 1], message_offsets[n] + strlen(message_text(n)) + 1);
  }
  // The template is reached through the offset in slot 52, right behind the last text.
  EXPECT_EQ(message_text(MAIN_DIALOG_TEMPLATE), message_base + message_offsets[52]);
  // The main routine copies 1024 bytes from the template's start.
  EXPECT_LE(message_offsets[52] + 1024, static_cast<uint32_t>(MESSAGE_BLOCK_SIZE));
}

TEST_F(MessageTable, MainDialogTemplateAndWhatFollowsIt) {
  const uint8_t *t = reinterpret_cast<const uint8_t *>(message_text(MAIN_DIALOG_TEMPLATE));
  // The fields follow the DLGTEMPLATE layout: style, extended style, item count (14) at 8, then x,
  // y, cx and cy (94, 23, 230, 114) at 10 to 16.
  EXPECT_EQ(dword_at(t, 0), 0x90C800C4u);
  EXPECT_EQ(dword_at(t, 4), 0u);
  EXPECT_EQ(word_at(t, 8), 14);
  EXPECT_EQ(word_at(t, 10), 94);
  EXPECT_EQ(word_at(t, 12), 23);
  EXPECT_EQ(word_at(t, 14), 230);
  EXPECT_EQ(word_at(t, 16), 114);
  EXPECT_EQ(dword_at(t, 18), 0u);  // no menu, the platform's class
  EXPECT_EQ(word_at(t, 22), 0);    // empty title
  // The point size at 24 and the face name after it are present only because the style asks for a
  // font.
  EXPECT_EQ(word_at(t, 24), 8);
  EXPECT_EQ(utf16_at(t, 26), "MS Sans Serif");

  // Only 8 of the 14 items are checked, each by its byte offset.
  struct Item {
    uint32_t offset, style;
    uint16_t id, class_ordinal;
    const char *text;
  } items[] = {
      {56, 0x50020080, 101, 0x82, ""},
      {84, 0x50020000, 105, 0x82, "Unzip to &folder: "},
      {148, 0x50810080, 106, 0x81, ""},
      {176, 0x50010000, 115, 0x80, "&Browse..."},
      {224, 0x50010003, 102, 0x80, "&Overwrite files without prompting"},
      {348, 0x50010001, 1, 0x80, "&Unzip"},
      {388, 0x50010000, 113, 0x80, "Run &Ombrix"},
      {580, 0x50020081, 109, 0x82, ""},
  };
  // The offsets follow the DLGITEMTEMPLATE layout: style at 0, id at 16, 0xFFFF at 18 marking a
  // class ordinal at 20 (0x80 button, 0x81 edit, 0x82 static), title at 22. The first item lies at
  // 56: the face name ends at 26 + 28 = 54, padded to a DWORD boundary.
  for (const Item &item : items) {
    EXPECT_EQ(dword_at(t, item.offset), item.style) << item.offset;
    EXPECT_EQ(word_at(t, item.offset + 16), item.id) << item.offset;
    EXPECT_EQ(word_at(t, item.offset + 18), 0xFFFF) << item.offset;
    EXPECT_EQ(word_at(t, item.offset + 20), item.class_ordinal) << item.offset;
    EXPECT_EQ(utf16_at(t, item.offset + 22), item.text) << item.offset;
  }
  // The meter: rectangle 6, 98, 218, 12, class by name, no text, no data.
  EXPECT_EQ(dword_at(t, 608), 0x50800000u);
  // These are x, y, cx and cy, then the id 201 at 624.
  EXPECT_EQ(word_at(t, 616), 6);
  EXPECT_EQ(word_at(t, 618), 98);
  EXPECT_EQ(word_at(t, 620), 218);
  EXPECT_EQ(word_at(t, 622), 12);
  EXPECT_EQ(word_at(t, 624), 201);
  // The class is given by name, so no 0xFFFF marker precedes it. "meter" plus its terminator is 6
  // units, which puts the empty title at 638 and the creation-data count at 640, so the item ends
  // at 642.
  EXPECT_EQ(utf16_at(t, 626), "meter");
  EXPECT_EQ(word_at(t, 638), 0);
  EXPECT_EQ(word_at(t, 640), 0);

  // Zero behind the last item up to the guard bytes, which the copy keeps.
  const uint32_t end = message_offsets[52] + 642;
  // Every byte from the item's end up to the two guard bytes must be zero.
  for (uint32_t i = end; i < MESSAGE_BLOCK_SIZE - 2; ++i) ASSERT_EQ(table()[i], 0) << i;
  EXPECT_EQ(table()[MESSAGE_BLOCK_SIZE - 2], 0xDE);
  EXPECT_EQ(table()[MESSAGE_BLOCK_SIZE - 1], 0xAD);
}

// TRUE only for WM_INITDIALOG; every other message gets the dialog manager's default handling.
INT_PTR CALLBACK plain_dialog_proc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

// Creates a dialog from a copy of the template in a fresh global block, as
// the program does; returns the window (or null).
HWND create_from(const void *dialog_template, uint32_t size) {
  // The block is always 1024 bytes and zero-filled, so bytes past size read as zero.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 1024);
  void *block = GlobalLock(memory);
  memcpy(block, dialog_template, size);
  HWND dialog =
      CreateDialogIndirectParamA(GetModuleHandleA(nullptr), static_cast<LPCDLGTEMPLATEA>(block),
                                 nullptr, plain_dialog_proc, 0);
  GlobalUnlock(memory);
  GlobalFree(memory);
  return dialog;
}

std::string window_text(HWND window) {
  char text[256] = {};
  // Texts longer than 255 characters come back cut short.
  GetWindowTextA(window, text, sizeof text);
  return text;
}

TEST_F(MessageTable, DialogManagerAcceptsTheMainTemplate) {
  // The program's own "Meter" class (an earlier test may have registered it).
  register_meter_class(GetModuleHandleA(nullptr));
  WNDCLASSA meter = {};
  // Class names compare without regard to case, so the template's "meter" resolves to this class.
  ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "Meter", &meter));

  HWND dialog = create_from(message_text(MAIN_DIALOG_TEMPLATE), 1024);
  ASSERT_NE(dialog, nullptr);
  // Item 2, "&Close", is not among the items whose bytes the previous test reads.
  EXPECT_EQ(window_text(GetDlgItem(dialog, 1)), "&Unzip");
  EXPECT_EQ(window_text(GetDlgItem(dialog, 2)), "&Close");
  EXPECT_EQ(window_text(GetDlgItem(dialog, 105)), "Unzip to &folder: ");
  EXPECT_NE(GetDlgItem(dialog, 109), nullptr);
  HWND meter_window = GetDlgItem(dialog, 201);
  ASSERT_NE(meter_window, nullptr);
  char class_name[32] = {};
  GetClassNameA(meter_window, class_name, sizeof class_name);
  EXPECT_EQ(lstrcmpiA(class_name, "Meter"), 0);
  DestroyWindow(dialog);
}

TEST(PasswordTemplate, ExpandsToTheDialogTheManagerAccepts) {
  // This test has no fixture, so it readies the engine's resources itself.
  allocate_window();
  uint8_t block[600] = {};
  const uint32_t written =
      expand_packed_block(packed_password_dialog, packed_password_dialog_size, block, sizeof block);
  // The return value is the count of bytes written, and it must match the template size exactly.
  EXPECT_EQ(written, static_cast<uint32_t>(PASSWORD_DIALOG_TEMPLATE_SIZE));
  EXPECT_EQ(dword_at(block, 0), 0x90C800C4u);
  EXPECT_EQ(word_at(block, 8), 4);
  EXPECT_EQ(word_at(block, 10), 71);
  EXPECT_EQ(word_at(block, 14), 186);
  EXPECT_EQ(word_at(block, 16), 76);
  // The title starts at 22 because the menu and class words are zero. Its 32 characters and
  // terminator take 66 bytes, which puts the point size at 88.
  EXPECT_EQ(utf16_at(block, 22), "Ombrix Self-Extractor - Password");
  EXPECT_EQ(word_at(block, 88), 8);
  EXPECT_EQ(utf16_at(block, 90), "MS Sans Serif");
  // The face name ends at 90 + 28 = 118; aligned to a DWORD boundary, the first item starts at
  // 120.
  EXPECT_EQ(dword_at(block, 120), 0x50020000u);
  EXPECT_EQ(word_at(block, 136), 401);
  EXPECT_EQ(utf16_at(block, 142),
            "This self-extracting Zip file is password protected.\n\nPlease type the &password:");
  EXPECT_EQ(dword_at(block, 308), 0x508100A0u);
  EXPECT_EQ(word_at(block, 324), 402);
  // The third item starts at 336 and the fourth at 368; the id sits at +16 and the title at +22.
  EXPECT_EQ(word_at(block, 336 + 16), 1);
  EXPECT_EQ(utf16_at(block, 368 + 22), "Cancel");
  // Nothing past the expanded template may be written into the 600-byte block.
  for (uint32_t i = 406; i < sizeof block; ++i) ASSERT_EQ(block[i], 0) << i;

  HWND dialog = create_from(block, sizeof block);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(window_text(dialog), "Ombrix Self-Extractor - Password");
  EXPECT_TRUE(GetWindowLongA(GetDlgItem(dialog, 402), GWL_STYLE) & ES_PASSWORD);
  EXPECT_EQ(window_text(GetDlgItem(dialog, 1)), "OK");
  EXPECT_EQ(window_text(GetDlgItem(dialog, 2)), "Cancel");
  DestroyWindow(dialog);
}

// Loads a packed block under a recovery point; the texts of the boxes shown.
std::vector<std::string> load_and_watch(const std::vector<uint8_t> &packed, int *recovered) {
  // Watching starts before the load, so a box shown while loading is captured and answered.
  box_watch_start({IDOK});
  jmp_buf point;
  recovery_point = &point;
  *recovered = 0;
  if (setjmp(point) == 0) {
    load_message_block(packed.data(), static_cast<uint32_t>(packed.size()));
  } else {
    *recovered = recovery_code;
  }
  // The setjmp frame ends when this function returns, so the point is cleared to keep a later
  // recovery from jumping into it.
  recovery_point = nullptr;
  return box_watch_stop();
}

// Tests that load other tables put the program's own back when they end.
class MessageTableLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_resources_ready();
    // The table that start-up loaded, kept so it can be put back after each test.
    genuine = message_base;
  }
  void TearDown() override {
    // A test that loaded its own table leaves a new global block behind, which is freed here
    // before the original base is restored.
    if (message_base != genuine) GlobalFree(GlobalHandle(message_base));
    message_base = genuine;
  }
  char *genuine = nullptr;
};

TEST_F(MessageTableLoad, ExpansionIntoTheGuardBytesIsHeaderCorrupt) {
  struct Case {
    uint32_t size;
    bool guards_in_data;  // the bytes that land on the guards equal them
    bool corrupt;
  } cases[] = {
      {5617, false, false},                       // the most the block may hold
      {5618, false, true},                        // one byte onto the first guard
      {5619, false, true},  {6000, false, true},  // stops at the block's end
      {6000, true, true},                         // overwrites the guards with their own values
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> data(c.size, 'x');
    if (c.guards_in_data) {
      // The guards read back with their own values here, yet the load is still expected to be
      // reported as corrupt.
      data[5617] = 0xDE;
      data[5618] = 0xAD;
    }
    int recovered = 0;
    std::vector<std::string> boxes = load_and_watch(stored_stream(data), &recovered);
    if (c.corrupt) {
      EXPECT_EQ(recovered, RECOVER_FAILED) << c.size;
      EXPECT_EQ(boxes, std::vector<std::string>{header_corrupt_text}) << c.size;
    } else {
      EXPECT_EQ(recovered, 0) << c.size;
      EXPECT_TRUE(boxes.empty()) << c.size;
      // In the case that fits, the last data byte is in place and the first guard is untouched.
      EXPECT_EQ(message_base[5616], 'x');
      EXPECT_EQ(static_cast<uint8_t>(message_base[5617]), 0xDE);
    }
  }
}

TEST_F(MessageTableLoad, DataEndingEarlyLeavesEmptyTexts) {
  std::vector<uint8_t> packed = stored_stream(std::vector<uint8_t>(100, 'y'));
  // The stored block declares 100 bytes, but only 60 of them remain: 105 bytes cut to 65.
  packed.resize(packed.size() - 40);  // cut short: the decoder stops early
  int recovered = 0;
  std::vector<std::string> boxes = load_and_watch(packed, &recovered);
  EXPECT_EQ(recovered, 0);
  EXPECT_TRUE(boxes.empty());
  ASSERT_NE(message_base, nullptr);
  // Nothing of the short data is kept; the whole table up to the guards reads as zero, so every
  // text is empty, with no box and no recovery.
  for (uint32_t i = 0; i < MESSAGE_BLOCK_SIZE - 2; ++i) ASSERT_EQ(message_base[i], 0) << i;
}

}  // namespace

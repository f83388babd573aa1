// The password check on an encrypted entry read from a file.
#include <windows.h>

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/archive_walk.h"
#include "core/crc32.h"
#include "core/crypt.h"
#include "core/output_files.h"
#include "tests/support/win_guarded_call.h"
#include "tests/support/win_temp_folder.h"

namespace {

// The encrypting side of the traditional ZIP cipher, written out here so that
// the test makes its entries without the routines under test.
struct zip_encryptor {
  // The cipher's fixed start values, advanced by every plain byte: first the password's, then the
  // header's, then the data's.
  uint32_t keys[3] = {0x12345678u, 0x23456789u, 0x34567890u};

  // One byte of the reflected CRC-32 step with polynomial 0xEDB88320, worked bit by bit without a
  // table.
  static uint32_t crc_step(uint32_t crc, uint8_t b) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
    return crc;
  }
  void update(uint8_t plain) {
    keys[0] = crc_step(keys[0], plain);
    // Key 1 takes the low byte of key 0, then a linear congruential step; key 2 is then fed key
    // 1's top byte.
    keys[1] = (keys[1] + (keys[0] & 0xFF)) * 134775813u + 1;
    keys[2] = crc_step(keys[2], static_cast<uint8_t>(keys[1] >> 24));
  }
  explicit zip_encryptor(const std::string &text) {
    for (char c : text) update(static_cast<uint8_t>(c));
  }
  uint8_t encrypt(uint8_t plain) {
    // The keystream byte depends only on the low 16 bits of key 2 with bit 1 set. The keys are
    // updated with the plain byte afterwards, so a decryptor must feed in what it has just
    // decrypted.
    uint16_t t = static_cast<uint16_t>(keys[2] | 2);
    uint8_t c = static_cast<uint8_t>(plain ^ ((t * (t ^ 1)) >> 8));
    update(plain);
    return c;
  }
};

// The two possible check bytes are kCrc >> 24 = 0xA1 and kTime >> 8 = 0x5E.
const uint32_t kCrc = 0xA1B2C3D4u;
const uint16_t kTime = 0x5E6Fu;
const std::string kPlain = "Plain bytes of the entry.\n";

// An encryption header whose check byte is check, then kPlain, encrypted
// with text.
std::string encrypted_entry(const std::string &text, uint8_t check) {
  zip_encryptor e(text);
  std::string out;
  // Eleven filler bytes come first, then the check byte as the twelfth header byte.
  for (int i = 0; i < 11; ++i)
    out += static_cast<char>(e.encrypt(static_cast<uint8_t>(37 * i + 5)));
  out += static_cast<char>(e.encrypt(check));
  for (char c : kPlain) out += static_cast<char>(e.encrypt(static_cast<uint8_t>(c)));
  return out;
}

class PasswordCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    build_crc32_table();
    root = make_temp_folder("crypt");
    path = root + "\\entry.bin";
    // The name that the read-error box quotes.
    strcpy(own_path, "C:\\sfx\\self.exe");
  }
  void TearDown() override {
    close_input();
    remove_tree(root);
  }
  // input_file at the start of the entry's data; the entry's header fields.
  void open_entry(const std::string &bytes, uint32_t size, uint32_t from_time) {
    close_input();
    write_file(path, bytes);
    input_file = _lopen(path.c_str(), OF_READ);
    ASSERT_NE(input_file, HFILE_ERROR);
    entry_header = {};
    // Bit 0 marks the entry as encrypted, and from_time sets bit 3; check_byte_from_time is set to
    // match.
    entry_header.gp_flags = static_cast<uint16_t>(1 | (from_time << 3));
    entry_header.crc32 = kCrc;
    entry_header.mod_time = kTime;
    entry_header.compressed_size = size;
    entry_encrypted = 1;
    check_byte_from_time = from_time;
  }
  void close_input() {
    // 0 stands for no open file.
    if (input_file != 0) _lclose(input_file);
    input_file = 0;
  }
  // Seeking 0 bytes from the current position returns that position.
  LONG position() { return _llseek(input_file, 0, 1); }

  std::string root;
  std::string path;
};

}  // namespace

TEST_F(PasswordCheck, AcceptsTheRightPasswordAndLeavesTheKeysForTheData) {
  const std::string long_password(MAX_PASSWORD_LENGTH, 'p');
  struct Case {
    std::string typed;
    std::string used;
    uint32_t from_time;  // gp_flags bit 3
    uint8_t check;       // check byte written into the header
    int expected;
  } cases[] = {
      {"pw", "pw", 0, kCrc >> 24, 1}, {"pw", "pw", 1, kTime >> 8, 1},
      {"pw", "pw", 1, kCrc >> 24, 0},  // bit 3: the time counts, not the CRC
      {"pw", "pw", 0, kTime >> 8, 0}, {"wrong", "pw", 0, kCrc >> 24, 0},
      {"Pw", "pw", 1, kTime >> 8, 0}, {long_password, long_password, 0, kCrc >> 24, 1},
  };
  // Non-const, because password points into c.typed. For example, the case with from_time 1 and
  // check 0xA1 fails, because the check then compares against 0x5E.
  for (Case &c : cases) {
    std::string data = encrypted_entry(c.used, c.check);
    uint32_t size = static_cast<uint32_t>(data.size());
    // The trailing "TAIL" lies beyond compressed_size, so it shows whether the check reads past
    // the header.
    open_entry(data + "TAIL", size, c.from_time);
    password = &c.typed[0];
    int result = -1;
    // guarded_call catches a recovery jump; a code of 0 means none happened.
    guarded_outcome outcome = guarded_call([&result] { result = check_entry_password(); });
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(result, c.expected) << c.typed << " " << c.from_time;
    // Whether the password matches or not, exactly the header has been read, and the size the
    // header reports excludes it.
    EXPECT_EQ(position(), ENCRYPTION_HEADER_SIZE);
    EXPECT_EQ(entry_header.compressed_size, size - ENCRYPTION_HEADER_SIZE);
    if (result != 1) continue;
    // The keys go on into the data as the byte source decrypts it.
    std::string plain(entry_header.compressed_size, '\0');
    ASSERT_EQ(_lread(input_file, &plain[0], entry_header.compressed_size),
              entry_header.compressed_size);
    for (char &b : plain) {
      // Mirrors encrypt: XOR with the keystream, then update the keys with the recovered plain
      // byte.
      b = static_cast<char>(static_cast<uint8_t>(b) ^ crypt_stream_byte());
      crypt_update_keys(static_cast<uint8_t>(b));
    }
    EXPECT_EQ(plain, kPlain);
  }
}

TEST_F(PasswordCheck, NoPasswordReadsNothing) {
  std::string data = encrypted_entry("pw", kCrc >> 24);
  char empty[] = "";
  // For both a null and an empty password, nothing is read and the size is left unchanged.
  for (char *typed : {static_cast<char *>(nullptr), empty}) {
    open_entry(data, static_cast<uint32_t>(data.size()), 0);
    password = typed;
    EXPECT_EQ(check_entry_password(), 0);
    EXPECT_EQ(position(), 0);
    EXPECT_EQ(entry_header.compressed_size, data.size());
  }
}

TEST_F(PasswordCheck, AHeaderCutShortIsAReadError) {
  std::string data = encrypted_entry("pw", kCrc >> 24);
  // The file holds 5 bytes while the header reports the full size, so reading the encryption
  // header fails and the error box is shown.
  open_entry(data.substr(0, 5), static_cast<uint32_t>(data.size()), 0);
  char typed[] = "pw";
  password = typed;
  guarded_outcome outcome = guarded_call([] { check_entry_password(); });
  EXPECT_EQ(outcome.code, RECOVER_FAILED);
  EXPECT_EQ(outcome.boxes,
            std::vector<std::string>{"Error reading C:\\sfx\\self.exe.  Possible cause: bad disk "
                                     "or file transfer error. <14>"});
}

// The first file entry of archives encrypted by zip -P (check byte from the
// time) and by 7z (from the CRC), made by the fixture script.
TEST_F(PasswordCheck, EntriesOfIndependentTools) {
  struct Case {
    const char *archive;
    char *typed;
    int expected;
  } cases[] = {{"zip_encrypted.zip", const_cast<char *>("Secret pass"), 1},
               {"zip_encrypted.zip", const_cast<char *>("Wrong pass"), 0},
               {"sevenzip_encrypted.zip", const_cast<char *>("Secret pass"), 1},
               {"sevenzip_encrypted.zip", const_cast<char *>("Wrong pass"), 0}};
  for (const Case &c : cases) {
    std::string archive = std::string(SFX_FIXTURE_DIR) + "\\" + c.archive;
    close_input();
    input_file = _lopen(archive.c_str(), OF_READ);
    ASSERT_NE(input_file, HFILE_ERROR) << archive;
    // Pass over folder entries to the first file entry's data.
    for (;;) {
      char signature[4];
      ASSERT_EQ(_lread(input_file, signature, 4), 4u);
      ASSERT_EQ(memcmp(signature, "PK\x03\x04", 4), 0);
      ASSERT_EQ(_lread(input_file, &entry_header, ENTRY_HEADER_SIZE),
                static_cast<UINT>(ENTRY_HEADER_SIZE));
      char name[MAX_ENTRY_NAME_LENGTH + 1] = {};
      _lread(input_file, name, entry_header.name_length);
      _llseek(input_file, entry_header.extra_length, 1);
      char last = name[entry_header.name_length - 1];
      if (last != '/' && last != '\\') break;
      // Skips the folder's data, plus a data descriptor when bit 3 is set.
      _llseek(
          input_file,
          entry_header.compressed_size + ((entry_header.gp_flags & 8) ? DATA_DESCRIPTOR_SIZE : 0),
          1);
    }
    ASSERT_EQ(entry_header.gp_flags & 1, 1);
    // Takes the check byte's source from bit 3, as open_entry does.
    check_byte_from_time = (entry_header.gp_flags >> 3) & 1;
    password = c.typed;
    EXPECT_EQ(check_entry_password(), c.expected) << c.archive << " " << c.typed;
  }
}

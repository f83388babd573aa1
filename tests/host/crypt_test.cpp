// The traditional ZIP cipher against entries encrypted by zip -P and by 7z
// (tests/host/fixtures/make_crypt_fixtures.sh).
#include <stdint.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/archive_walk.h"
#include "core/crc32.h"
#include "core/crypt.h"
#include "tests/support/host_core.h"

// The walk's current entry, which the header check reads.
zip_entry_header entry_header;

namespace {

const char kPassword[] = "secret pw";

struct zip_entry {
  zip_entry_header header;
  std::string name;
  std::vector<uint8_t> data;  // encryption header and encrypted data
};

std::vector<zip_entry> local_entries(const char *file) {
  std::ifstream in(std::string(SFX_FIXTURE_DIR) + "/" + file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  std::vector<zip_entry> entries;
  size_t p = 0;
  while (p + 30 <= bytes.size() && memcmp(&bytes[p], "PK\x03\x04", 4) == 0) {
    zip_entry e;
    memcpy(&e.header, &bytes[p + 4], ENTRY_HEADER_SIZE);
    size_t name = p + 30;
    size_t data = name + e.header.name_length + e.header.extra_length;
    e.name.assign(reinterpret_cast<const char *>(&bytes[name]), e.header.name_length);
    e.data.assign(bytes.begin() + data, bytes.begin() + data + e.header.compressed_size);
    p = data + e.header.compressed_size + ((e.header.gp_flags & 8) ? DATA_DESCRIPTOR_SIZE : 0);
    entries.push_back(e);
  }
  return entries;
}

std::vector<uint8_t> expected_content(const std::string &name) {
  std::string text;
  if (name == "stored.txt") text = "Hello, encrypted world!\n";
  for (int i = 0; name == "deflated.txt" && i < 200; ++i) {
    text += "line " + std::to_string(i) + " of a text that compresses well\n";
  }
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Checks the encryption header of e with text as the password, as the
// password check does: 0 when the check byte matches, else -1.
int check_header(const zip_entry &e, const char *text) {
  entry_header = e.header;
  check_byte_from_time = (e.header.gp_flags >> 3) & 1;
  password = const_cast<char *>(text);
  return decrypt_encryption_header(e.data.data());
}

class TraditionalCipher : public ::testing::Test {
 protected:
  void SetUp() override { build_crc32_table(); }
};

}  // namespace

TEST_F(TraditionalCipher, InitialKeys) {
  crypt_init_keys("");
  EXPECT_EQ(crypt_keys[0], 0x12345678u);
  EXPECT_EQ(crypt_keys[1], 0x23456789u);
  EXPECT_EQ(crypt_keys[2], 0x34567890u);
  // The keystream byte reads the keys without changing them.
  uint32_t first = crypt_stream_byte();
  EXPECT_EQ(crypt_stream_byte(), first);
  EXPECT_EQ(crypt_keys[2], 0x34567890u);
}

TEST_F(TraditionalCipher, DecryptsEntriesOfIndependentTools) {
  struct Case {
    const char *archive;
    uint16_t flags;  // gp_flags bits 0 and 3
  } cases[] = {{"crypt_zip.zip", 9}, {"crypt_7z.zip", 1}};
  int entries = 0;
  for (const Case &c : cases) {
    for (const zip_entry &e : local_entries(c.archive)) {
      ++entries;
      ASSERT_EQ(e.header.gp_flags & 9, c.flags) << c.archive << " " << e.name;
      ASSERT_EQ(check_header(e, kPassword), 0) << c.archive << " " << e.name;
      // The data, decrypted as the byte source does it.
      std::vector<uint8_t> plain(e.data.begin() + ENCRYPTION_HEADER_SIZE, e.data.end());
      for (uint8_t &b : plain) {
        b = static_cast<uint8_t>(b ^ crypt_stream_byte());
        crypt_update_keys(b);
      }
      std::vector<uint8_t> content = plain;
      if (e.header.method == 8) {
        ASSERT_EQ(host_inflate(plain.data(), plain.size(), &content), 0);
      }
      EXPECT_EQ(content, expected_content(e.name)) << c.archive << " " << e.name;
      crc32_register = 0xFFFFFFFFu;
      crc32_update(content.data(), static_cast<uint32_t>(content.size()));
      EXPECT_EQ(~crc32_register, e.header.crc32) << c.archive << " " << e.name;
    }
  }
  EXPECT_EQ(entries, 3);
}

TEST_F(TraditionalCipher, WrongPasswordsAndTheWrongCheckByteFail) {
  for (const char *archive : {"crypt_zip.zip", "crypt_7z.zip"}) {
    for (const zip_entry &e : local_entries(archive)) {
      for (const char *wrong : {"secret pW", "secret p", "secret pw ", "x", ""}) {
        EXPECT_EQ(check_header(e, wrong), -1) << archive << " " << e.name << " " << wrong;
      }
      // The right password, but the check byte taken from the other field.
      ASSERT_NE(e.header.mod_time >> 8, e.header.crc32 >> 24);
      entry_header = e.header;
      check_byte_from_time = ((e.header.gp_flags >> 3) & 1) ^ 1;
      password = const_cast<char *>(kPassword);
      EXPECT_EQ(decrypt_encryption_header(e.data.data()), -1) << archive << " " << e.name;
    }
  }
}

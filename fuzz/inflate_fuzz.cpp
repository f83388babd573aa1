// Fuzz target: arbitrary bytes through the decoder, in memory mode with an
// exactly sized destination or through the output buffer in small reads,
// sometimes with a failing table allocation. The window and the byte cell are
// cleared before every input, so each finding reproduces from its input
// alone. Checks: a result of 0, 1 or 2 and no table left allocated; whenever
// zlib decodes the same bytes as a whole stream that fits, a result of 0 with
// the same output; and whenever this decoder accepts a stream, the same output
// from zlib, which is given what this decoder takes for granted: a window of
// zeros before the stream's first byte, and the stream's last byte once more
// (a final lookup may reach one byte past the data). Two header forms that
// this decoder accepts and zlib refuses are let through on zlib's message: a
// code-length code of a single code of length 1, and a repeat code 16 as a
// block's first code length.
#include <setjmp.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <vector>

#include "core/recovery.h"
#include "inflate/decoder_state.h"
#include "inflate/inflate.h"
#include "tests/support/host_core.h"

// zlib's raw inflate of data: true when a whole stream ends within limit
// bytes. With zero_window, zlib starts from a dictionary of 32768 zeros.
static bool reference_inflate(const uint8_t *data, size_t size, size_t limit, bool zero_window,
                              std::vector<uint8_t> *out, const char **message = nullptr) {
  z_stream s;
  memset(&s, 0, sizeof s);
  if (inflateInit2(&s, -15) != Z_OK) return false;
  if (zero_window) {
    static const uint8_t zeros[WINDOW_SIZE] = {};
    inflateSetDictionary(&s, zeros, sizeof zeros);
  }
  out->clear();
  s.next_in = const_cast<Bytef *>(data);
  s.avail_in = static_cast<uInt>(size);
  uint8_t chunk[65536];
  int rc = Z_OK;
  while (rc == Z_OK && out->size() <= limit) {
    s.next_out = chunk;
    s.avail_out = sizeof chunk;
    rc = inflate(&s, Z_NO_FLUSH);
    out->insert(out->end(), chunk, chunk + (sizeof chunk - s.avail_out));
    if (rc == Z_OK && s.avail_in == 0 && s.avail_out != 0) break;  // input ended early
  }
  if (message != nullptr) *message = s.msg;
  inflateEnd(&s);
  return rc == Z_STREAM_END && out->size() <= limit;
}

static void check(bool condition, const char *what) {
  if (!condition) {
    fprintf(stderr, "check failed: %s\n", what);
    abort();
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  host_init();
  memset(sliding_window, 0, WINDOW_ALLOCATION);
  input_byte = 0;
  const uint8_t mode = data[0];
  const uint8_t parameter = data[1];
  data += 2;
  size -= 2;
  const int32_t live_before = host_live_blocks;
  const bool memory = (mode & 1) != 0;
  const bool fail_allocation = (mode & 2) != 0;
  const size_t room = memory ? static_cast<size_t>(mode >> 2) * 4099 : 1u << 24;

  std::vector<uint8_t> expected;
  const bool reference_ok =
      !fail_allocation && reference_inflate(data, size, room, false, &expected);

  jmp_buf point;
  volatile int result = -1;
  uint8_t *volatile destination = nullptr;
  std::vector<uint8_t> out;
  size_t written = 0;
  host_fatal_text.clear();
  recovery_point = &point;
  if (setjmp(point) == 0) {
    if (fail_allocation) host_fail_allocation(parameter);
    if (memory) {
      destination = static_cast<uint8_t *>(malloc(room == 0 ? 1 : room));
      result = host_inflate_memory(data, size, destination, room, &written);
    } else {
      result = host_inflate(data, size, &out, 1 + parameter * 8u);
      written = out.size();
    }
  } else {
    check(host_fatal_text == "not enough memory", "fatal text");
    check(fail_allocation, "fatal error without a failed allocation");
  }
  recovery_point = nullptr;
  host_fail_allocation(-1);

  check(host_live_blocks == live_before, "decoding tables leaked");
  if (result != -1) check(result >= 0 && result <= 2, "result out of range");
  if (reference_ok && result != -1) {
    check(result == 0, "zlib decodes what we reject");
    check(written == expected.size(), "output length differs from zlib's");
    const uint8_t *ours = memory ? destination : out.data();
    check(expected.empty() || memcmp(ours, expected.data(), expected.size()) == 0,
          "output differs from zlib's");
  }
  if (result == 0 && !fail_allocation) {
    // The other direction: what this decoder accepts, zlib decodes alike.
    const uint8_t *ours = memory ? destination : out.data();
    std::vector<uint8_t> padded(data, data + size);
    padded.push_back(size != 0 ? data[size - 1] : 0);
    const char *message = nullptr;
    if (!reference_inflate(padded.data(), padded.size(), written, true, &expected, &message)) {
      check(message != nullptr && (strcmp(message, "invalid code lengths set") == 0 ||
                                   strcmp(message, "invalid bit length repeat") == 0),
            "we accept what zlib rejects");
    } else {
      check(written == expected.size(), "accepted: output length differs from zlib's");
      check(expected.empty() || memcmp(ours, expected.data(), expected.size()) == 0,
            "accepted: output differs from zlib's");
    }
  }
  free(destination);
  return 0;
}

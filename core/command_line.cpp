// The command-line switches.
#include "core/command_line.h"

#include <windows.h>

#include "core/byte_routines.h"
#include "core/config_block.h"
#include "core/messages.h"

enum { MSG_NOAUTO = 7, MSG_AUTO = 9 };

uint32_t auto_mode;

static const char info_switch[] = "-info";

char *argument_text(char *line) {
  char *p = line;
  if (*p == '\0') return p;
  // The name ends at a closing quote or at a blank, and the final ++p skips only that one
  // character: for "prog -x" the result is "-x", but for "\"a b\" -x" it is " -x" with the blank
  // kept.
  const char end = *p == '"' ? '"' : ' ';
  ++p;
  while (*p != '\0' && *p != end) ++p;
  if (*p != '\0') ++p;
  return p;
}

int has_info_switch(const char *arguments) {
  for (const char *p = arguments; *p != '\0'; ++p) {
    // The comparison stops at the first differing byte, so it never reads
    // past the text's terminator.
    if (!bytes_differ(p, info_switch, sizeof info_switch - 1)) return 1;
  }
  return 0;
}

void parse_command_line(char *arguments) {
  const char *auto_word = message_text(MSG_AUTO);
  const char *noauto_word = message_text(MSG_NOAUTO);

  char *rest = arguments;
  while (*rest != '\0' && *rest != '-' && *rest != '/') ++rest;
  if (*rest == '\0') return;
  ++rest;
  if (lstrlenA(rest) < lstrlenA(auto_word)) return;

  // Clearing bit 5 upper-cases ASCII letters in place ('a' 0x61 becomes 'A' 0x41), so letters
  // compare without case; it stops at the first blank, leaving the folder untouched.
  for (char *p = rest; *p != '\0' && *p != ' '; ++p) *p = static_cast<char>(*p & 0xDF);

  if (!bytes_differ(rest, noauto_word, lstrlenA(noauto_word))) {
    auto_mode = 0;
    return;
  }
  const uint32_t auto_length = lstrlenA(auto_word);
  if (bytes_differ(rest, auto_word, auto_length)) return;

  auto_mode = 1;
  char *folder = rest + auto_length;
  while (*folder == ' ') ++folder;
  if (*folder == '\0') return;
  // A quoted folder keeps its blanks; its closing quote is cut below. Unquoted, the rest of the
  // text is the folder.
  const int quoted = *folder == '"';
  if (quoted) ++folder;
  // lstrcpynA copies at most UNZIP_FOLDER_LENGTH characters and always adds a terminator.
  lstrcpynA(unzip_folder, folder, UNZIP_FOLDER_LENGTH + 1);
  if (quoted) {
    for (char *p = unzip_folder; *p != '\0'; ++p) {
      if (*p == '"') {
        *p = '\0';
        break;
      }
    }
  }
}

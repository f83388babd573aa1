#!/usr/bin/env python3
"""Packs the message table and the password dialog's template for the program image.

Usage: pack_resources.py OUTPUT.cpp

The message table is texts 0 to 51 (each with its terminating NUL) followed by
the main dialog template as entry 52; it is packed into one raw Deflate block.
The password dialog's template is packed into a block of its own. The output
is a C++ file that defines the offsets of the 53 entries and both blocks.
"""

import os
import re
import sys
import zlib

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dialogs  # noqa: E402

MESSAGE_COUNT = 53
TEXT_COUNT = 52
MESSAGE_BLOCK_SIZE = 5619
GUARD_BYTES = 2
TEMPLATE_COPY_SIZE = 1024  # the main routine copies this much from entry 52
ABOUT_MESSAGE = 43
ABOUT_BUFFER_SIZE = 512

ENTRY = re.compile(r'^(\d+) "((?:[^"\\]|\\.)*)"$')
ESCAPES = {"n": "\n", '"': '"', "\\": "\\"}


def unescape(text, where):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            e = text[i + 1]
            if e not in ESCAPES:
                sys.exit(f"{where}: unknown escape \\{e}")
            out.append(ESCAPES[e])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_messages(path):
    texts = {}
    with open(path, encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            where = f"{path}:{number}"
            m = ENTRY.match(line)
            if not m:
                sys.exit(f"{where}: expected: NUMBER \"TEXT\"")
            n = int(m.group(1))
            if n in texts or n >= TEXT_COUNT:
                sys.exit(f"{where}: message {n} repeated or out of range")
            text = unescape(m.group(2), where)
            for c in text:
                if c != "\n" and not 32 <= ord(c) < 127:
                    sys.exit(f"{where}: only printable ASCII and line feeds are allowed")
            if text.endswith(" "):
                sys.exit(f"{where}: a text must not end with a blank")
            texts[n] = text
    missing = [n for n in range(TEXT_COUNT) if n not in texts]
    if missing:
        sys.exit(f"{path}: messages missing: {missing}")
    about = texts[ABOUT_MESSAGE]
    if "%" in about or len(about) + 1 > ABOUT_BUFFER_SIZE:
        sys.exit(f"{path}: the About text must hold no '%' and fit {ABOUT_BUFFER_SIZE} bytes")
    return [texts[n].encode("ascii") for n in range(TEXT_COUNT)]


def deflate_raw(data):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = packer.compress(data) + packer.flush()
    assert zlib.decompress(packed, -15) == data
    return packed


def c_bytes(data):
    lines = []
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join(f"0x{b:02x}" for b in data[i:i + 16]) + ",")
    return "\n".join(lines)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: pack_resources.py OUTPUT.cpp")
    here = os.path.dirname(os.path.abspath(__file__))
    texts = read_messages(os.path.join(here, "messages.txt"))
    main_template = dialogs.main_dialog_template()
    password_template = dialogs.password_dialog_template()

    offsets = []
    table = b""
    for text in texts:
        offsets.append(len(table))
        table += text + b"\0"
    offsets.append(len(table))
    table += main_template
    assert len(offsets) == MESSAGE_COUNT
    if len(table) > MESSAGE_BLOCK_SIZE - GUARD_BYTES:
        sys.exit(f"message table too large: {len(table)} bytes")
    if offsets[TEXT_COUNT] + TEMPLATE_COPY_SIZE > MESSAGE_BLOCK_SIZE:
        sys.exit(f"main dialog template starts too late: {offsets[TEXT_COUNT]}")

    packed_messages = deflate_raw(table)
    packed_password = deflate_raw(password_template)

    offset_lines = []
    for i in range(0, MESSAGE_COUNT, 10):
        offset_lines.append("    " + ", ".join(str(o) for o in offsets[i:i + 10]) + ",")
    source = f"""// Made by resources/pack_resources.py from resources/messages.txt and
// resources/dialogs.py; do not edit.
#include "core/messages.h"
#include "core/packed_resources.h"

// Texts: {offsets[TEXT_COUNT]} bytes; with the main dialog template: {len(table)} bytes.
const uint16_t message_offsets[MESSAGE_COUNT] = {{
{chr(10).join(offset_lines)}
}};

const uint8_t packed_messages[] = {{
{c_bytes(packed_messages)}
}};
const uint32_t packed_messages_size = sizeof packed_messages;

// Expands to the {len(password_template)}-byte password dialog template.
const uint8_t packed_password_dialog[] = {{
{c_bytes(packed_password)}
}};
const uint32_t packed_password_dialog_size = sizeof packed_password_dialog;
"""
    output = sys.argv[1]
    tmp = f"{output}.{os.getpid()}.tmp"
    with open(tmp, "w", encoding="ascii") as f:
        f.write(source)
    os.replace(tmp, output)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Turns the stub into a self-extracting file the way the builder does.

Usage: make_sfx.py STUB.exe ARCHIVE.zip OUT.exe [options]

It fills the configuration block (found by its marker), appends one PE
section named "_ombrix_" that holds the text block and then the archive, with
the archive's central-directory offsets moved by where the archive now starts
(so ordinary zip tools still read the result), records the entry point, and
stores the stub CRC from the file's start or, with flag 0x800, from the
section table. Further options make damaged or odd files for the tests.
A test and demo aid; it is no part of the stub.
"""
import argparse
import binascii
import io
import struct
import sys
import zipfile

MARKER = b"KXJ\x01sfx\x02"
BLOCK_SIZE = 60
SECTION_NAME = b"_ombrix_"
TEXT_BLOCK_MAX = 1256
FLAG_CRC_AFTER_HEADERS = 0x800
# Offsets of the fields inside the configuration block.
CFG_STUB_CRC, CFG_ARCHIVE, CFG_TEXT, CFG_END, CFG_TOTAL, CFG_FLAGS = 8, 12, 16, 20, 24, 28
CFG_COMPLETE, CFG_ENTRY = 42, 54
END_SIG, CENTRAL_SIG = b"PK\x05\x06", b"PK\x01\x02"


def u32(data, offset):
    return struct.unpack_from("<I", data, offset)[0]


def align(value, alignment):
    return (value + alignment - 1) // alignment * alignment


class Pe:
    """The few header fields of a PE32 or PE32+ image that the tool touches."""

    def __init__(self, data):
        self.lfanew = u32(data, 0x3C)
        if data[:2] != b"MZ" or data[self.lfanew:self.lfanew + 4] != b"PE\0\0":
            raise SystemExit("not a PE image")
        fh = self.lfanew + 4
        self.sections_count_at = fh + 2
        self.optional = fh + 20
        optional_size = struct.unpack_from("<H", data, fh + 16)[0]
        self.magic = struct.unpack_from("<H", data, self.optional)[0]
        self.pe32_plus = self.magic == 0x20B
        self.section_table = self.optional + optional_size
        self.entry_point = u32(data, self.optional + 16)
        self.section_alignment = u32(data, self.optional + 32)
        self.file_alignment = u32(data, self.optional + 36)
        self.size_of_image_at = self.optional + 56
        self.size_of_headers = u32(data, self.optional + 60)
        self.checksum_at = self.optional + 64
        directories = self.optional + (112 if self.pe32_plus else 96)
        self.security_dir_at = directories + 4 * 8
        self.sections = struct.unpack_from("<H", data, self.sections_count_at)[0]


def pe_checksum(data, checksum_at):
    """The image checksum as the platform computes it (the field taken as 0)."""
    length = len(data)
    data = bytearray(data)
    struct.pack_into("<I", data, checksum_at, 0)
    if length % 2:
        data += b"\0"
    total = sum(w for (w,) in struct.iter_unpack("<H", bytes(data)))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return total + length


def shift_archive(archive, shift):
    """The archive with its central-directory offsets moved by shift bytes."""
    data = bytearray(archive)
    end = data.rfind(END_SIG)
    if end < 0:
        raise SystemExit("no end record in the archive")
    entries, size, start = struct.unpack_from("<HII", data, end + 10)
    struct.pack_into("<I", data, end + 16, start + shift)
    at = start
    for _ in range(entries):
        if data[at:at + 4] != CENTRAL_SIG:
            raise SystemExit("central directory not where the end record says")
        name_len, extra_len, comment_len = struct.unpack_from("<HHH", data, at + 28)
        local = u32(data, at + 42)
        struct.pack_into("<I", data, at + 42, local + shift)
        at += 46 + name_len + extra_len + comment_len
    return bytes(data), end


def total_size(archive):
    """The sum of the entries' uncompressed sizes."""
    with zipfile.ZipFile(io.BytesIO(archive)) as z:
        return sum(info.file_size for info in z.infolist()) & 0xFFFFFFFF


def build(stub, archive, args):
    data = bytearray(stub)
    block_at = data.find(MARKER)
    if block_at < 0 or data.count(MARKER) != 1:
        raise SystemExit("the stub must hold the marker exactly once")
    pe = Pe(data)
    table_end = pe.section_table + 40 * pe.sections
    if table_end + 40 > pe.size_of_headers:
        raise SystemExit("no room for another section header")

    # The appended section: text block, then the archive.
    section_at = align(len(data), pe.file_alignment)
    data += b"\0" * (section_at - len(data))
    strings = [args.folder, args.reserved, args.prompt, args.caption, args.info]
    text = b"".join(s.encode("latin-1") + b"\0" for s in strings)
    # Pad the text block so that the section's raw size is whole file units.
    pad = -(len(text) + len(archive)) % pe.file_alignment
    if len(text) + pad <= TEXT_BLOCK_MAX:
        text += b"\0" * pad
    archive_at = section_at + len(text)
    spanned = getattr(args, "spanned", False)
    # A disk of a spanned set holds its part of the archive as it is.
    shifted, end_in_archive = (archive, 0) if spanned else shift_archive(archive, archive_at)
    raw = text + shifted
    data += raw

    # The section header, and the image's size with the section in it.
    last = pe.section_table + 40 * (pe.sections - 1)
    last_vsize, last_va = struct.unpack_from("<II", data, last + 8)
    va = align(last_va + max(last_vsize, 1), pe.section_alignment)
    header = struct.pack("<8sIIIIIIHHI", SECTION_NAME, len(raw), va, len(raw), section_at,
                         0, 0, 0, 0, 0x40000040)  # initialised data, readable
    data[table_end:table_end + 40] = header
    struct.pack_into("<H", data, pe.sections_count_at, pe.sections + 1)
    struct.pack_into("<I", data, pe.size_of_image_at, align(va + len(raw), pe.section_alignment))

    # The configuration block.
    end_record = archive_at + end_in_archive
    end_field = args.end_record_offset
    if end_field is None:
        end_field = 0 if args.no_end_check or spanned else end_record + args.move_end_record
    fields = {
        CFG_ARCHIVE: archive_at if args.archive_offset is None else args.archive_offset,
        CFG_TEXT: 0 if args.no_text_block else section_at,
        CFG_END: end_field,
        CFG_TOTAL: args.total if spanned else total_size(archive),
        CFG_FLAGS: args.flags,
        CFG_ENTRY: (pe.entry_point + args.move_entry_point) & 0xFFFFFFFF,
    }
    for offset, value in fields.items():
        struct.pack_into("<I", data, block_at + offset, value & 0xFFFFFFFF)
    struct.pack_into("<H", data, block_at + CFG_COMPLETE, 0 if args.incomplete else 1)

    # Bytes of the tool's choice at given offsets, in place before the CRC
    # is taken.
    for at, value in getattr(args, "put", None) or []:
        data[at:at + len(value)] = value

    # A header offset of the tool's choice, in place before the CRC is taken.
    if args.lfanew is not None:
        struct.pack_into("<I", data, 0x3C, args.lfanew)

    # The stub CRC over the front part, its own four bytes taken as zero,
    # from the section table's start as the header offset names it (summed in
    # 32 bits; nothing when that lies behind the range).
    if not args.no_crc:
        length = fields[CFG_ARCHIVE]
        start = 0
        if args.flags & FLAG_CRC_AFTER_HEADERS:
            start = (u32(data, 0x3C) + 248) & 0xFFFFFFFF
        front = bytearray(data[:length])
        crc_at = block_at + CFG_STUB_CRC
        front[crc_at:crc_at + 4] = b"\0" * len(front[crc_at:crc_at + 4])
        crc = binascii.crc32(bytes(front[start:])) or 1
        struct.pack_into("<I", data, crc_at, crc)

    # Damage done after the builder: what code signing leaves, or a bad copy.
    if args.append:
        data += b"\0" * (-len(data) % 8)
        struct.pack_into("<II", data, pe.security_dir_at, len(data), args.append)
        data += bytes((i * 7 + 3) & 0xFF for i in range(args.append))
        struct.pack_into("<I", data, pe.checksum_at, pe_checksum(data, pe.checksum_at))
    if args.change_byte is not None:
        data[args.change_byte] ^= 0xFF
    return bytes(data)


def number(text):
    return int(text, 0)


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("stub")
    p.add_argument("archive")
    p.add_argument("out")
    p.add_argument("--flags", type=number, default=0, help="cfg_flags")
    p.add_argument("--folder", default="", help="default destination folder")
    p.add_argument("--reserved", default="", help="the text block's unused string")
    p.add_argument("--prompt", default="", help="pre-extraction prompt")
    p.add_argument("--caption", default="", help="custom caption")
    p.add_argument("--info", default="", help="option text shown by -info")
    p.add_argument("--no-text-block", action="store_true", help="text-block offset 0")
    p.add_argument("--no-crc", action="store_true", help="store no stub CRC")
    p.add_argument("--no-end-check", action="store_true", help="end-record offset 0")
    p.add_argument("--incomplete", action="store_true", help="completion word 0")
    p.add_argument("--move-entry-point", type=number, default=0, help="add to the entry point")
    p.add_argument("--move-end-record", type=number, default=0, help="add to the end-record offset")
    p.add_argument("--archive-offset", type=number, help="store this archive offset instead")
    p.add_argument("--end-record-offset", type=number,
                   help="store this end-record offset instead (also for a set's disk)")
    p.add_argument("--append", type=number, default=0,
                   help="append this many bytes as a signature would, with a new checksum")
    p.add_argument("--change-byte", type=number, help="invert the byte at this offset afterwards")
    p.add_argument("--lfanew", type=number,
                   help="write this header offset (before the stub CRC is taken)")
    args = p.parse_args(argv)
    with open(args.stub, "rb") as f:
        stub = f.read()
    with open(args.archive, "rb") as f:
        archive = f.read()
    out = build(stub, archive, args)
    with open(args.out, "wb") as f:
        f.write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Wraps the stub into the self-extracting files of the end-to-end tests.

Usage: make_e2e_fixtures.py STUB.exe ARCHIVES_DIR OUT_DIR

ARCHIVES_DIR holds the archives that tests/fixtures/make_archives.py made
(zip and python's zipfile). Besides the wrapped files, OUT_DIR gets
large.zip, an archive big enough that the meter is shown from the start, and
the contents of its files under large/, end_below_512k.zip and
end_at_512k.zip, whose end records lie just below and at 512 KB of the
wrapped file, and multi-disk sets under
disks/<set>/<disk number>/, each disk's folder with the files that disk
holds (its label is the tests' to write).
"""
import argparse
import io
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tools"))
import make_sfx  # noqa: E402
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "fixtures"))
from make_archives import local_headers  # noqa: E402

SETUP_TITLE, CUSTOM_CAPTION, PASSWORD, AUTO = 0x40000, 0x10, 0x100, 0x200
CRC_AFTER_HEADERS, PROMPT_ASKS, PROMPT_OK_CANCEL = 0x800, 0x80000, 0x100000
MULTI_DISK, EXE_DISKS, OVERWRITE = 0x1000, 0x8000, 0x2
# Every bit of the option flags that has no meaning of its own.
UNLISTED_FLAGS = 0xFFFFFFFF & ~(OVERWRITE | CUSTOM_CAPTION | PASSWORD | AUTO | CRC_AFTER_HEADERS |
                                MULTI_DISK | EXE_DISKS | SETUP_TITLE | PROMPT_ASKS |
                                PROMPT_OK_CANCEL)
SPAN_MARKER = b"PK\x07\x08"
INFO_TEXT = "Made by the end-to-end tests.\nSecond line."
LARGE_FILES = 3
LARGE_FILE_SIZE = 700_000


def options(**changes):
    """make_sfx's options with its defaults, changed as given."""
    parser_defaults = dict(flags=0, folder="", reserved="", prompt="", caption="", info=INFO_TEXT,
                           no_text_block=False, no_crc=False, no_end_check=False,
                           incomplete=False, move_entry_point=0, move_end_record=0,
                           archive_offset=None, end_record_offset=None, append=0,
                           change_byte=None, lfanew=None, spanned=False, total=0, put=None)
    parser_defaults.update(changes)
    return argparse.Namespace(**parser_defaults)


def end_record_at(stub, archive, wanted, **changes):
    """make_sfx's options (changed as given) with the end-record offset at the
    first place where the wrapped file holds the bytes wanted; the stub holds
    no ZIP signature, so these are the archive's or the text block's."""
    opts = options(**changes)
    at = make_sfx.build(stub, archive, opts).find(wanted)
    assert at > 0, wanted
    opts.end_record_offset = at
    return opts


def archive_ending_at(stub, target):
    """An archive of one stored file whose end record, once wrapped with the
    default options, starts at file offset target. The wrapper pads the text
    block so that the section ends on a whole file unit, so the file's size
    brings the end record only to within a unit above the target; taken as
    small as that allows, it leaves the most padding, and the archive comment,
    which lies behind the end record and takes the padding's place, moves the
    end record down the rest of the way."""
    def archive(size, comment=b""):
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, "w", zipfile.ZIP_STORED) as z:
            z.writestr(zipfile.ZipInfo("filler.bin", (2016, 6, 6, 6, 6, 6)), bytes(size))
            z.comment = comment
        return buffer.getvalue()

    def end_record(data):
        return struct.unpack_from("<I", data, data.find(make_sfx.MARKER) + 20)[0]

    def over(size):
        return end_record(make_sfx.build(stub, archive(size), options())) - target

    size = max(0, target - len(stub) - 4096)
    while over(size) < 0:
        size += 256
    above = over(size)
    # The smallest size with the same end record, found by halving: a file
    # unit less moves the end record down a unit.
    low = max(0, size - 512)
    while low + 1 < size:
        middle = (low + size) // 2
        if over(middle) == above:
            size = middle
        else:
            low = middle
    placed = archive(size, b"c" * above)
    data = make_sfx.build(stub, placed, options())
    assert end_record(data) == target and data[target:target + 4] == make_sfx.END_SIG, target
    return placed


def make_large(out):
    rng = random.Random(4711)
    folder = out / "large"
    folder.mkdir(exist_ok=True)
    with zipfile.ZipFile(out / "large.zip", "w", zipfile.ZIP_STORED) as z:
        for i in range(LARGE_FILES):
            name = "part%d.bin" % i
            content = rng.randbytes(LARGE_FILE_SIZE)
            (folder / name).write_bytes(content)
            z.writestr(zipfile.ZipInfo(name, (2015, 5, 5, 5, 5, 4)), content)


def zip_split(archive):
    """The parts of archive as zip -s 64k splits it: .z01, .z02, ... .zip."""
    with tempfile.TemporaryDirectory() as work:
        target = Path(work) / "set.zip"
        subprocess.run(["zip", "-q", str(archive), "--out", str(target), "-s", "64k"], check=True)
        parts = sorted(Path(work).glob("set.z[0-9]*")) + [target]
        return [p.read_bytes() for p in parts]


def cut_parts(archive):
    """py_stored.zip behind the spanning marker, cut by hand at the places a
    disk's end is hard on the reader. A signature or local header that a disk
    ends in is read whole again from the next disk, so the next disk repeats
    it; entry data go on where the last disk stopped."""
    data = SPAN_MARKER + archive
    entries = {name: (len(SPAN_MARKER) + at, len(SPAN_MARKER) + data_at, size)
               for at, name, _, _, size, data_at in local_headers(archive)}
    guide, rand = entries["docs/guide.txt"], entries["docs/deep/level/random.bin"]
    header = entries["exact2049.bin"][0]
    signature = entries["readme.txt"][0]
    ranges = [
        # A data cut in the middle of a refill: the first read gets 1000 bytes.
        (0, rand[1] + 1000),
        # A data cut that a refill meets with 0 bytes: 2048-byte reads from
        # the data's start end exactly at it.
        (rand[1] + 1000, guide[1] + 5 * 2048),
        # Disk ends with a signature and 10 bytes of its local header ...
        (guide[1] + 5 * 2048, header + 14),
        # ... and with 2 bytes of a signature; four unknown bytes follow.
        (header + 4, signature + 2),
        (signature, len(data)),
    ]
    assert all(a < b for a, b in ranges) and rand[0] < guide[0] < header < signature
    parts = [data[a:b] for a, b in ranges]
    parts[4] = b"JUNK" + parts[4]
    return parts


def encrypted_parts(archive):
    """zip_encrypted.zip (zip -P: encryption headers and data descriptors)
    cut inside an encryption header and inside a data descriptor."""
    data = SPAN_MARKER + archive
    entries = {name: (len(SPAN_MARKER) + data_at, size)
               for _, name, _, _, size, data_at in local_headers(archive)}
    guide, rand = entries["docs/guide.txt"], entries["docs/deep/level/random.bin"]
    cuts = [0] + sorted([guide[0] + 5, rand[0] + rand[1] + 7]) + [len(data)]
    return [data[a:b] for a, b in zip(cuts, cuts[1:])]


def write_set(out, name, stub, parts, total, program, flags, **changes):
    """The disks of a set: with EXE_DISKS the program file of disk 1 holds
    the first part behind the text block and every later disk a file of the
    program's name with the next part; else each disk holds a ".ZIP" file
    with its part and disk 1 also the program."""
    stem = program.rsplit(".", 1)[0]
    opts = options(flags=MULTI_DISK | flags, spanned=True, total=total, **changes)
    for number, part in enumerate(parts, 1):
        disk = out / "disks" / name / str(number)
        disk.mkdir(parents=True)
        if flags & EXE_DISKS:
            data = make_sfx.build(stub, part, opts) if number == 1 else part
            (disk / program).write_bytes(data)
        else:
            if number == 1:
                (disk / program).write_bytes(make_sfx.build(stub, b"", opts))
            (disk / (stem + ".ZIP")).write_bytes(part)


def make_disk_sets(out, stub, archives):
    def source(name):
        data = (archives / name).read_bytes()
        return data, make_sfx.total_size(data)

    _, deflated_total = source("zip_deflated.zip")
    stored, stored_total = source("py_stored.zip")
    encrypted, encrypted_total = source("zip_encrypted.zip")
    write_set(out, "zip_disks", stub, zip_split(archives / "zip_deflated.zip"), deflated_total,
              "my.setup.exe", 0)
    write_set(out, "exe_disks", stub, zip_split(archives / "py_stored.zip"), stored_total,
              "SETUP.EXE", EXE_DISKS)
    write_set(out, "cut_disks", stub, cut_parts(stored), stored_total, "SETUP.EXE", 0)
    write_set(out, "enc_disks", stub, encrypted_parts(encrypted), encrypted_total, "SETUP.EXE",
              EXE_DISKS | PASSWORD)
    # A set whose configuration holds an end-record offset, pointing at no
    # end record: a set has none to check.
    write_set(out, "end_offset_disks", stub, zip_split(archives / "zip_deflated.zip"),
              deflated_total, "SETUP.EXE", 0, end_record_offset=0x200)


def main():
    stub_path, archives, out = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    make_large(out)
    stub = stub_path.read_bytes()
    for name, target in (("end_below_512k.zip", 0x7FFFF), ("end_at_512k.zip", 0x80000)):
        (out / name).write_bytes(archive_ending_at(stub, target))

    deflated = archives / "zip_deflated.zip"
    deflated_bytes = deflated.read_bytes()
    # An archive without entries: only its end record.
    empty = out / "empty.zip"
    empty.write_bytes(make_sfx.END_SIG + bytes(18))
    # Near copies of the end record's signature for the text block's unused
    # string: the last byte changed, and the first one in lower case.
    near_end_signatures = "PK\x05\x07 pK\x05\x06"
    variants = {
        # name: (archive, options)
        "attended.exe": (deflated, options()),
        "long program name.exe": (deflated, options()),
        "setup_title.exe": (deflated, options(flags=SETUP_TITLE, caption="Ignored caption")),
        "setup_caption.exe": (deflated, options(flags=SETUP_TITLE | CUSTOM_CAPTION,
                                                caption="Tests Setup")),
        "auto_flag.exe": (deflated, options(flags=AUTO)),
        "overwrite_flag.exe": (deflated, options(flags=OVERWRITE)),
        "prompt_plain.exe": (deflated, options(prompt="Read this first.")),
        "unlisted_flags.exe": (deflated, options(flags=UNLISTED_FLAGS)),
        "prompt_ok.exe": (deflated, options(flags=PROMPT_OK_CANCEL, prompt="Ready to unzip?")),
        "prompt_yes_no.exe": (deflated, options(flags=PROMPT_ASKS | CUSTOM_CAPTION,
                                                prompt="Go on?", caption="Tests Prompt")),
        "prompt_ok_cancel.exe": (deflated, options(flags=PROMPT_ASKS | PROMPT_OK_CANCEL,
                                                   prompt="Unzip now?")),
        "password.exe": (archives / "zip_encrypted.zip", options(flags=PASSWORD)),
        "password_plain_last.exe": (archives / "zip_plain_last.zip", options(flags=PASSWORD)),
        "dot_folder.exe": (deflated, options(folder=".")),
        # Near copies of the configuration block's marker in the DOS stub's
        # text, ahead of the block: its last byte changed, and its first.
        "near_markers.exe": (deflated, options(put=[(0x50, make_sfx.MARKER[:7] + b"\x03"),
                                                    (0x60, b"k" + make_sfx.MARKER[1:])])),
        "large.exe": (out / "large.zip", options()),
        "small.exe": (archives / "single200000.zip", options()),
        # The end record just below 512 KB and at 512 KB: the meter waits for
        # its timer, or stands from the start; an end-record offset of 0 counts
        # as small.
        "end_below_512k.exe": (out / "end_below_512k.zip", options()),
        "end_at_512k.exe": (out / "end_at_512k.zip", options()),
        "end_at_512k_unchecked.exe": (out / "end_at_512k.zip", options(no_end_check=True)),
        # Start-up refusals. The changed byte lies in the DOS stub's text.
        "crc_changed.exe": (deflated, options(change_byte=0x50)),
        # The same change with a stored CRC of 0: no check, the program runs.
        "crc_off_changed.exe": (deflated, options(change_byte=0x50, no_crc=True)),
        # The end-record offset one byte behind the end record, at other
        # records of the archive, and at near copies of the signature.
        "end_moved.exe": (deflated, options(move_end_record=1)),
        "end_at_local_header.exe": (deflated, end_record_at(stub, deflated_bytes, b"PK\x03\x04")),
        "end_at_central_header.exe": (deflated,
                                      end_record_at(stub, deflated_bytes, b"PK\x01\x02")),
        "end_at_last_byte_changed.exe": (deflated, end_record_at(
            stub, deflated_bytes, b"PK\x05\x07", reserved=near_end_signatures)),
        "end_at_first_byte_lower.exe": (deflated, end_record_at(
            stub, deflated_bytes, b"pK\x05\x06", reserved=near_end_signatures)),
        # 0xFFFFFFFF, a failed seek's answer, while the input stands at the
        # end record (behind the text block, the archive is only that).
        "end_offset_all_ones.exe": (empty, options(end_record_offset=0xFFFFFFFF)),
        "entry_changed.exe": (deflated, options(move_entry_point=1)),
        "incomplete.exe": (deflated, options(incomplete=True)),
        # A completion word whose low byte is 0 still marks a complete file.
        "complete_high_byte.exe": (deflated, options(
            put=[(stub.find(make_sfx.MARKER) + make_sfx.CFG_COMPLETE, b"\x00\x01")])),
        "win32s.exe": (deflated, options()),
        # What code signing leaves: data behind the archive, a new checksum.
        "signed_after_headers.exe": (deflated, options(flags=CRC_AFTER_HEADERS, append=1000)),
        "signed_from_start.exe": (deflated, options(append=1000)),
        # Damaged fronts that the checks must refuse without reading astray.
        # Without a text block, which would lie behind such an archive offset,
        # only the stub CRC check has something to refuse; its stored value
        # is what the builder computes for the range as it is.
        "offset_below_12.exe": (deflated, options(archive_offset=8, no_text_block=True)),
        "marker_at_end.exe": (deflated, options(archive_offset=stub.find(make_sfx.MARKER) + 10,
                                                no_text_block=True)),
        # Header offsets that no loader accepts, each with the stub CRC taken
        # from where the offset, summed in 32 bits, names the section table.
        # The test runs the same file with the right offset ("loadable_"),
        # and swaps the damaged one in before the program starts.
        "headers_huge.exe": (deflated, options(flags=CRC_AFTER_HEADERS, lfanew=0x7FFFFF00)),
        "headers_all_ones.exe": (deflated, options(flags=CRC_AFTER_HEADERS, lfanew=0xFFFFFFFF)),
    }
    archive_bytes = {}
    lfanew = make_sfx.Pe(stub).lfanew
    for name, (archive, opts) in variants.items():
        if archive not in archive_bytes:
            archive_bytes[archive] = archive.read_bytes()
        data = make_sfx.build(stub, archive_bytes[archive], opts)
        (out / name).write_bytes(data)
        if opts.lfanew is not None:
            loadable = bytearray(data)
            struct.pack_into("<I", loadable, 0x3C, lfanew)
            (out / ("loadable_" + name)).write_bytes(loadable)
    make_disk_sets(out, stub, archives)
    os.utime(out, None)


if __name__ == "__main__":
    main()

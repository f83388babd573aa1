#!/usr/bin/env python3
"""Wraps the stub into the self-extracting files of the end-to-end tests.

Usage: make_e2e_fixtures.py STUB.exe ARCHIVES_DIR OUT_DIR

ARCHIVES_DIR holds the archives that tests/fixtures/make_archives.py made
(zip and python's zipfile). Besides the wrapped files, OUT_DIR gets
large.zip, an archive big enough that the meter is shown from the start, and
the contents of its files under large/.
"""
import argparse
import os
import random
import shutil
import sys
import zipfile
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tools"))
import make_sfx  # noqa: E402

SETUP_TITLE, CUSTOM_CAPTION, PASSWORD, AUTO = 0x40000, 0x10, 0x100, 0x200
CRC_AFTER_HEADERS, PROMPT_ASKS, PROMPT_OK_CANCEL = 0x800, 0x80000, 0x100000
INFO_TEXT = "Made by the end-to-end tests.\nSecond line."
LARGE_FILES = 3
LARGE_FILE_SIZE = 700_000


def options(**changes):
    """make_sfx's options with its defaults, changed as given."""
    parser_defaults = dict(flags=0, folder="", reserved="", prompt="", caption="", info=INFO_TEXT,
                           no_text_block=False, no_crc=False, no_end_check=False,
                           incomplete=False, move_entry_point=0, move_end_record=0,
                           archive_offset=None, append=0, change_byte=None, lfanew=None)
    parser_defaults.update(changes)
    return argparse.Namespace(**parser_defaults)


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


def main():
    stub_path, archives, out = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    make_large(out)
    stub = stub_path.read_bytes()

    deflated = archives / "zip_deflated.zip"
    variants = {
        # name: (archive, options)
        "attended.exe": (deflated, options()),
        "long program name.exe": (deflated, options()),
        "setup_title.exe": (deflated, options(flags=SETUP_TITLE, caption="Ignored caption")),
        "setup_caption.exe": (deflated, options(flags=SETUP_TITLE | CUSTOM_CAPTION,
                                                caption="Tests Setup")),
        "auto_flag.exe": (deflated, options(flags=AUTO)),
        "prompt_ok.exe": (deflated, options(flags=PROMPT_OK_CANCEL, prompt="Ready to unzip?")),
        "prompt_yes_no.exe": (deflated, options(flags=PROMPT_ASKS | CUSTOM_CAPTION,
                                                prompt="Go on?", caption="Tests Prompt")),
        "prompt_ok_cancel.exe": (deflated, options(flags=PROMPT_ASKS | PROMPT_OK_CANCEL,
                                                   prompt="Unzip now?")),
        "password.exe": (archives / "zip_encrypted.zip", options(flags=PASSWORD)),
        "dot_folder.exe": (deflated, options(folder=".")),
        "large.exe": (out / "large.zip", options()),
        "small.exe": (archives / "single200000.zip", options()),
        # Start-up refusals. The changed byte lies in the DOS stub's text.
        "crc_changed.exe": (deflated, options(change_byte=0x50)),
        "end_moved.exe": (deflated, options(move_end_record=1)),
        "entry_changed.exe": (deflated, options(move_entry_point=1)),
        "incomplete.exe": (deflated, options(incomplete=True)),
        "win32s.exe": (deflated, options()),
        # What code signing leaves: data behind the archive, a new checksum.
        "signed_after_headers.exe": (deflated, options(flags=CRC_AFTER_HEADERS, append=1000)),
        "signed_from_start.exe": (deflated, options(append=1000)),
        # Damaged fronts that the checks must refuse without reading astray.
        "offset_below_12.exe": (deflated, options(archive_offset=8)),
        "marker_at_end.exe": (deflated, options(archive_offset=stub.find(make_sfx.MARKER) + 10)),
        "headers_good.exe": (deflated, options(flags=CRC_AFTER_HEADERS)),
        "headers_huge.exe": (deflated, options(flags=CRC_AFTER_HEADERS, lfanew=0x7FFFFF00)),
        "headers_all_ones.exe": (deflated, options(flags=CRC_AFTER_HEADERS, lfanew=0xFFFFFFFF)),
    }
    archive_bytes = {}
    for name, (archive, opts) in variants.items():
        if archive not in archive_bytes:
            archive_bytes[archive] = archive.read_bytes()
        (out / name).write_bytes(make_sfx.build(stub, archive_bytes[archive], opts))
    os.utime(out, None)


if __name__ == "__main__":
    main()

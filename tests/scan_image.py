#!/usr/bin/env python3
"""Checks the stub's compiled code and data: the configuration block's marker
occurs exactly once (the builder finds the block by its first occurrence), and
no whole ZIP signature occurs at all (the walk would otherwise be able to meet
the stub's own bytes as archive records)."""
import sys

MARKER = b"KXJ\x01sfx\x02"
SIGNATURES = [b"PK\x03\x04", b"PK\x01\x02", b"PK\x05\x06", b"PK\x07\x08", b"PK00"]


def main():
    data = b"".join(open(path, "rb").read() for path in sys.argv[1:])
    failures = []
    if data.count(MARKER) != 1:
        failures.append(f"marker occurs {data.count(MARKER)} times")
    for signature in SIGNATURES:
        if signature in data:
            failures.append(f"signature {signature!r} occurs")
    for failure in failures:
        print(failure)
    print(f"{0 if failures else 1} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

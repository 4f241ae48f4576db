#!/usr/bin/env python3
"""Checks a Windows program file's version record and manifest.

usage: check-windows-program.py PROGRAM.exe VERSION

The version record must hold FileVersion and ProductVersion VERSION.0,
ProductName "Sweepkit" and a non-empty FileDescription, CompanyName and
LegalCopyright; the manifest must declare long-path awareness and per-monitor
DPI awareness. Exits 0 when it does, 1 listing what is missing otherwise.
"""
import re
import sys


def record_value(data, key):
    """The text stored under `key` in a version record's string table, or None.

    Each entry is the key in UTF-16 with its terminating zero, padding to a
    four-byte boundary, then the value in UTF-16 with its terminating zero.
    """
    pattern = re.escape(key.encode("utf-16-le")) + rb"(?:\x00\x00){1,2}((?:(?!\x00\x00)..)*)\x00\x00"
    for match in re.finditer(pattern, data, re.DOTALL):
        if len(match.group(1)) % 2 == 0:
            return match.group(1).decode("utf-16-le", "replace")
    return None


def main():
    path, version = sys.argv[1], sys.argv[2]
    data = open(path, "rb").read()
    problems = []
    expected = {"FileVersion": version + ".0", "ProductVersion": version + ".0",
                "ProductName": "Sweepkit"}
    for key, value in expected.items():
        found = record_value(data, key)
        if found != value:
            problems.append(f"{key} is {found!r}, not {value!r}")
    for key in ("FileDescription", "CompanyName", "LegalCopyright"):
        if not record_value(data, key):
            problems.append(f"{key} is missing or empty")
    for entry in (b"<longPathAware", b"PerMonitorV2"):
        if entry not in data:
            problems.append(f"the manifest lacks {entry.decode()}")
    for problem in problems:
        print(f"{path}: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

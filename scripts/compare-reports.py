#!/usr/bin/env python3
"""Compares sweepkit-report --json of one site from the Linux and the Windows build.

usage: compare-reports.py SITE_FOLDER LINUX_JSON WINDOWS_JSON

The two builds survey the same folder, the Windows one through the drive path
Wine gives it (Z: is the root of this machine), so the reports must agree in
everything but these, and each difference must be one of them:

- "base": the folder as each build names it: /a/b on Linux, Z:\\a\\b on Windows.
- Letter case: Windows' existence test ignores case, Linux's does not. A link
  that names an existing file only when letter case is ignored is broken on
  Linux and sound on Windows. Nothing else about case differs: link
  registration compares exactly on both, and orphan detection already ignores
  ASCII case on both.

Exits 0 when every difference is explained, 1 otherwise, listing each one.
"""
import json
import os
import sys


def windows_path(unix_path):
    return "Z:" + unix_path.replace("/", "\\")


def names_a_file_ignoring_case(site, link):
    """True when `link` (a relative link of a page at the top of `site`) names
    an existing file once letter case is ignored, and not with it."""
    if "http" in link or link.startswith("#") or "$" in link:
        return False
    parts = [p for p in link.split("#")[0].replace("\\", "/").split("/") if p]
    folder = site
    for i, part in enumerate(parts):
        if part == "..":
            folder = os.path.dirname(folder)
            continue
        try:
            entries = os.listdir(folder)
        except OSError:
            return False
        matches = [e for e in entries if e.lower() == part.lower()]
        if not matches:
            return False
        folder = os.path.join(folder, matches[0])
    return os.path.isfile(folder) and not os.path.isfile(os.path.join(site, *parts))


def main():
    site, linux_file, windows_file = sys.argv[1:4]
    site = os.path.abspath(site)
    with open(linux_file, encoding="utf-8") as f:
        linux = json.load(f)
    with open(windows_file, encoding="utf-8") as f:
        windows = json.load(f)
    problems = []

    if linux.pop("base") != site:
        problems.append("Linux base is not " + site)
    if windows.pop("base") != windows_path(site):
        problems.append("Windows base is not " + windows_path(site))

    # Broken links: Windows' list is Linux's without the links that only differ in case.
    linux_broken = [(b["page"], b["link"]) for b in linux.pop("broken")]
    windows_broken = [(b["page"], b["link"]) for b in windows.pop("broken")]
    case_only = [b for b in linux_broken if names_a_file_ignoring_case(site, b[1])]
    expected_broken = [b for b in linux_broken if b not in case_only]
    if windows_broken != expected_broken:
        problems.append("broken links: Windows %s, expected %s" % (windows_broken, expected_broken))
    for page, link in case_only:
        print("  differs by letter case: %r in %s is broken on Linux, sound on Windows" % (link, page))

    for key in sorted(set(linux) | set(windows)):
        if linux.get(key) != windows.get(key):
            problems.append("%s: Linux %s, Windows %s" % (key, linux.get(key), windows.get(key)))

    name = os.path.basename(site)
    if problems:
        print("compare-reports: %s: unexplained differences:" % name)
        for p in problems:
            print("  " + p)
        return 1
    print("compare-reports: %s: same report on both builds (%d broken links, %d differ by case)"
          % (name, len(expected_broken), len(case_only)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

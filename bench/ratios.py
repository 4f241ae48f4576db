#!/usr/bin/env python3
"""The report's surveys against the time to read the same files, in one run.

usage: ratios.py [--runs N] [--pages N]... [--report PATH] [--make-site PATH] [--work DIR]

Writes the generated site of each page count (sweepkit-make-site, a Release
build is what the figures mean) under DIR once, then times, alternating and
warm, N runs of each of:

  cat pages   `cat` of the folder's pages (*.htm, *.html)
  cat tree    `cat` of every file under the folder
  folder      sweepkit-report --json FOLDER
  site        sweepkit-report --site --json FOLDER

and prints, per page count, the median wall time, the CPU time of the whole
process (user + system of every thread, from the kernel's accounting of the
finished child), the peak resident memory of the measured program alone, and
the ratios the speed targets name. Several report binaries may be given
(--report A --report B): each is timed in the same alternation, so a
before/after table comes from one run.

Without --report and --make-site, the binaries are looked for in build-release/
and then build/ beside this folder; the build type of each (from its
CMakeCache.txt) is printed, since only a Release build gives the figures the
targets mean. The peak memory is taken by /usr/bin/time (Debian's `time`): the
kernel's count for a child started from Python starts at Python's own size.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

TIME = "/usr/bin/time"


def timed(argv, cwd=None):
    """Runs argv with its output thrown away; returns (wall, cpu, max_rss_kib, status).

    The kernel's peak-memory count of a child begins at its parent's size when
    the child starts (a fork, or the parent's memory it ran in until exec), so
    a program started from Python would count Python's memory too. /usr/bin/time,
    small itself, starts the program and gives its count alone; the CPU time is
    that of the whole finished child (time and the program, every thread)."""
    have_time = os.access(TIME, os.X_OK)
    with tempfile.NamedTemporaryFile("r", prefix="ratios-rss-") as rss_file:
        command = [TIME, "-q", "-f", "%M", "-o", rss_file.name] + argv if have_time else argv
        start = time.perf_counter()
        with open(os.devnull, "wb") as null:
            proc = subprocess.Popen(command, stdout=null, stderr=null, cwd=cwd)
            _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
        rss = float("nan")
        if have_time:
            lines = [line for line in rss_file.read().split() if line.isdigit()]
            rss = float(lines[-1]) if lines else float("nan")
    code = os.waitstatus_to_exitcode(status)
    return wall, usage.ru_utime + usage.ru_stime, rss, code


def find_binary(here, given, relative):
    """`given`, or the first of build-release/ and build/ that holds `relative`."""
    if given:
        return given
    for build in ("build-release", "build"):
        path = os.path.normpath(os.path.join(here, "..", build, relative))
        if os.access(path, os.X_OK):
            return path
    sys.exit(f"no {relative} in build-release/ or build/: build it (a Release build, "
             f"-DCMAKE_BUILD_TYPE=Release) or name it with an option")


def build_type(binary):
    """The CMAKE_BUILD_TYPE of the build folder above `binary`, or '?'."""
    folder = os.path.dirname(os.path.abspath(binary))
    for _ in range(4):
        cache = os.path.join(folder, "CMakeCache.txt")
        if os.path.exists(cache):
            with open(cache, encoding="utf-8", errors="replace") as f:
                for line in f:
                    if line.startswith("CMAKE_BUILD_TYPE:"):
                        return line.split("=", 1)[1].strip() or "(none)"
            return "?"
        folder = os.path.dirname(folder)
    return "?"


def file_lists(site, work, pages):
    """Writes NUL-separated lists of the site's pages and of all its files."""
    page_list = os.path.join(work, f"pages-{pages}.list")
    tree_list = os.path.join(work, f"tree-{pages}.list")
    page_names, tree_names = [], []
    for name in sorted(os.listdir(site)):
        path = os.path.join(site, name)
        if os.path.isfile(path) and name.lower().endswith((".htm", ".html")):
            page_names.append(path)
    for root, _, files in os.walk(site):
        for name in sorted(files):
            tree_names.append(os.path.join(root, name))
    for target, names in ((page_list, page_names), (tree_list, tree_names)):
        with open(target, "wb") as out:
            out.write(b"\0".join(os.fsencode(n) for n in names) + b"\0")
    page_bytes = sum(os.path.getsize(n) for n in page_names)
    return page_list, tree_list, len(page_names), len(tree_names), page_bytes


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--pages", type=int, action="append")
    parser.add_argument("--report", action="append",
                        help="sweepkit-report binary (repeat to compare builds)")
    parser.add_argument("--make-site", help="sweepkit-make-site binary")
    parser.add_argument("--work", default="/tmp/sweepkit-ratios")
    args = parser.parse_args()
    reports = args.report or [find_binary(here, None, os.path.join("cli", "sweepkit-report"))]
    make_site = find_binary(here, args.make_site, os.path.join("bench", "sweepkit-make-site"))
    for binary in reports + [make_site]:
        if not os.access(binary, os.X_OK):
            sys.exit(f"{binary}: no such program")
        print(f"{binary} ({build_type(binary)} build)")
    if not os.access(TIME, os.X_OK):
        print(f"{TIME} is missing (Debian package `time`): no memory figures")
    counts = args.pages or [10000]
    os.makedirs(args.work, exist_ok=True)

    for pages in counts:
        site = os.path.join(args.work, f"site-{pages}")
        if not os.path.exists(site + ".complete"):
            subprocess.run([make_site, site, str(pages)], check=True,
                           stdout=subprocess.DEVNULL)
            open(site + ".complete", "w").close()
        page_list, tree_list, npages, nfiles, page_bytes = file_lists(site, args.work, pages)

        commands = {
            "cat pages": ["xargs", "-0", "-a", page_list, "cat"],
            "cat tree": ["xargs", "-0", "-a", tree_list, "cat"],
        }
        for i, report in enumerate(reports):
            tag = f"#{i + 1} " if len(reports) > 1 else ""
            commands[tag + "folder"] = [report, "--json", site]
            commands[tag + "site"] = [report, "--site", "--json", site]
        results = {name: [] for name in commands}
        for argv in commands.values():  # warm the page cache and the binaries
            timed(argv)
        for _ in range(args.runs):
            for name, argv in commands.items():
                wall, cpu, rss, status = timed(argv)
                if status not in (0, 1):
                    sys.exit(f"{name} failed with status {status}")
                results[name].append((wall, cpu, rss))

        med = {name: tuple(statistics.median(r[k] for r in runs) for k in range(3))
               for name, runs in results.items()}
        print(f"\n{pages} pages ({npages} page files, {page_bytes / 1e6:.0f} MB of pages, "
              f"{nfiles} files), median of {args.runs} alternating runs")
        if len(reports) > 1:
            for i, report in enumerate(reports):
                print(f"  #{i + 1} = {report}")
        print(f"  {'':<12} {'wall s':>8} {'cpu s':>8} {'MB rss':>8} {'MB/s':>7} "
              f"{'/cat pages':>10} {'/cat tree':>9} {'/folder':>8}")
        cat_pages = med["cat pages"][0]
        cat_tree = med["cat tree"][0]
        for name, (wall, cpu, rss) in med.items():
            folder_key = name.replace("site", "folder")
            folder = med[folder_key][0] if name.endswith("site") else None
            print(f"  {name:<12} {wall:8.3f} {cpu:8.3f} {rss / 1024:8.1f} "
                  f"{page_bytes / 1e6 / wall:7.0f} {wall / cat_pages:10.2f} "
                  f"{wall / cat_tree:9.2f} " + (f"{wall / folder:8.2f}" if folder else ""))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Checks that two builds of sweepkit-report give byte-identical reports.

usage: compare-with-reference.py REFERENCE_REPORT NEW_REPORT [SITE]...

A change meant only to make the surveys faster must change no output: this
runs `sweepkit-report --json` and `sweepkit-report --site --json` of both
binaries (for example one built from the merge base and one from the work
tree) on every SITE, every folder of the shared corpus, the sample site, and a
small site of awkward pages it writes itself (line breaks inside values, NULs,
byte order marks, Shift_JIS and UTF-16 pages, stray bytes, range shorthands,
markers), and compares standard output and exit status. The folder survey is
run on the site's top folder and on each of its subfolders.

Exits 0 when every report is the same, 1 otherwise, naming each difference.
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "..", "..", "shared", "corpus")

EDGE_PAGES = {
    "index.html": "<html><body background=\"bg.gif\">&&&<img src=\"写真/夏.jpg\">"
                  "<a href=\"sub/page.html\">次</a><a href=\"a\nb.gif\"><a href=\"a\r\nb.gif\">"
                  "<a href=\"a\rb.gif\"><a href=\"#top\"><a name=\"top\">"
                  "<a href=\"snd/A-Z.wav\"><a href=\"x.wav&&&y.wav\">"
                  "<a href=\"go.cgi?href=1\" onmouseover=\"swap('b1', 'on.gif')\">"
                  "<table width=\"100%\"><a href=\"%E5%86%99%E7%9C%9F/%E5%A4%8F.jpg\">"
                  "<a href=\"http://example.com/?q=%E6%97%A5\">".encode(),
    "nul.html": b"<img src=\"a.gif\">\0<img src=\"hidden-after-nul.gif\">",
    "bom.html": "\ufeff<img src=\"写真/夏.jpg\"><a href=\"index.html#top\">".encode(),
    "sjis.htm": "<meta charset=\"Shift_JIS\"><img src=\"ソフト.gif\"><a href=\"表.html\">"
                "&&&".encode("cp932"),
    "sjis-undeclared.html": "<img src=\"写真.jpg\"><a href=\"ドレミ.html\">".encode("cp932"),
    "utf16.html": "\ufeff<a href=\"index.html\"><img src=\"写真/夏.jpg\">".encode("utf-16-le"),
    "stray.html": "<img src=\"写真".encode() + b"\xff" + ".gif\"><a href=\"日記.html\">".encode(),
    "bad-bom.html": b"\xef\xbb\xbf<img src=\"caf\xe9.gif\">",
    "crlf.html": b"<a\rhref=\"a.gif\"\n><img\r\nsrc=\"bg.gif\">\r\n<a href=\"../outside.html\">",
    "quotes.html": b"<a href=x.html><img src=\"open.gif>",
    "sub/page.html": "<a href=\"../index.html\"><img src=\"../写真/夏.jpg\">"
                     "<a href=\"/sub/page.html\">".encode(),
}
EDGE_FILES = ["bg.gif", "a.gif", "写真/夏.jpg", "snd/A.wav", "snd/B.wav", "x.wav", "on.gif",
              "unused.bak", "ソフト.gif".encode("cp932").decode("latin-1")]


def write_edge_site(root):
    for name, content in EDGE_PAGES.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)
    for name in EDGE_FILES:
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        open(path, "wb").close()


def report(binary, args):
    proc = subprocess.run([binary] + args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return proc.returncode, proc.stdout


def folders_of(site):
    out = [site]
    for root, dirs, _ in os.walk(site):
        dirs.sort()
        out.extend(os.path.join(root, d) for d in dirs)
    return out


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    reference, new = sys.argv[1:3]
    sites = sys.argv[3:]
    if os.path.isdir(CORPUS):
        sites += sorted(os.path.join(CORPUS, d) for d in os.listdir(CORPUS)
                        if os.path.isdir(os.path.join(CORPUS, d)))
    sites.append(os.path.join(HERE, "..", "sample-site"))
    with tempfile.TemporaryDirectory() as tmp:
        edge = os.path.join(tmp, "edge")
        write_edge_site(edge)
        sites.append(edge)
        differences = 0
        runs = 0
        for site in sites:
            jobs = [["--site", "--json", site]] + [["--json", f] for f in folders_of(site)]
            for args in jobs:
                runs += 1
                if report(reference, args) != report(new, args):
                    differences += 1
                    print("differs: sweepkit-report " + " ".join(args))
        print(f"{runs} reports compared, {differences} differ")
        return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())

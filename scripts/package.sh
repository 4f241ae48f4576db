#!/usr/bin/env bash
# Makes what a user installs, into dist/:
#   sweepkit_VERSION_amd64.deb     the Debian package (CPack), checked with
#                                  lintian, desktop-file-validate and appstreamcli
#   Sweepkit-VERSION-win64.zip     both Windows programs, stripped, with README,
#                                  LICENSE and NOTICES
#   Sweepkit-VERSION-setup.exe     the same files as a per-user setup program (NSIS)
#   Sweepkit-VERSION-source.tar.gz the complete source these are built from, in
#                                  the folder Sweepkit-VERSION/ (git archive of
#                                  HEAD), which the notices point to
# and checks the Windows programs' version records and manifests.
#
# Installs whatever is missing first, as the other scripts do. Build folders
# that are there are reused (CI packages what it has just built and tested):
# the Linux build is $SWEEPKIT_BUILD_DIR (default build/, configured without
# tests when new), the Windows build $SWEEPKIT_WIN_BUILD_DIR (default build-win/,
# made by scripts/windows-test.sh --build-only). SWEEPKIT_QT_MINGW_PREFIX=DIR
# links the Windows programs against the Qt installed in DIR instead of the
# project's own build (see scripts/windows-test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/install-deps.sh
bash scripts/install-package-deps.sh

build=${SWEEPKIT_BUILD_DIR:-build}
win_build=${SWEEPKIT_WIN_BUILD_DIR:-build-win}
dist=$root/dist
rm -rf "$dist"
mkdir -p "$dist"
timings=()
step_start=$SECONDS
step() {  # step NAME: ends the previous step's timing
  timings+=("$1: $((SECONDS - step_start)) s")
  step_start=$SECONDS
}

if [[ -f $build/CMakeCache.txt ]]; then
  cmake "$build" >/dev/null  # finds help2man when it came only now
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSWEEPKIT_BUILD_TESTS=OFF -DSWEEPKIT_BUILD_BENCH=OFF >/dev/null
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
step "configure"

# --- The source archive ---------------------------------------------------------------------
# What the programs are built from, as the notices promise it beside them.
source_archive=$dist/Sweepkit-$version-source.tar.gz
if [[ $(git rev-parse --show-toplevel 2>/dev/null) == "$root" ]]; then
  git archive --format=tar.gz --prefix="Sweepkit-$version/" -o "$source_archive" HEAD
  if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
    echo "package: warning: the source archive holds HEAD, not the uncommitted changes" \
      "the programs are built with" >&2
  fi
else
  # Built from an unpacked source archive: the folder as it is, without what builds leave.
  tar -C "$root" --sort=name --owner=0 --group=0 --numeric-owner \
    --exclude='./build*' --exclude=./dist --exclude=./.cache --exclude=./compile_commands.json \
    --exclude='*.swp' --transform="s,^\.,Sweepkit-$version," -cf - . |
    gzip -9n > "$source_archive"
fi
step "source archive"

# --- The Debian package ---------------------------------------------------------------------
cmake --build "$build" --parallel "$(nproc)"
(cd "$build" && cpack -G DEB -B "$dist/deb-work" >/dev/null)
deb=$dist/sweepkit_${version}_amd64.deb
mv "$dist/deb-work/$(basename "$deb")" "$deb"
rm -rf "$dist/deb-work"
step "Debian package"

# Its checks, on the files as the package holds them.
lintian --fail-on error --tag-display-limit 0 "$deb"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/sweepkit.desktop"
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml
step "Debian package checks"

# --- The Windows programs -------------------------------------------------------------------
SWEEPKIT_WIN_BUILD_DIR=$win_build bash scripts/windows-test.sh --build-only
step "Windows build"
name=Sweepkit-$version-win64
stage=$win_build/packaging/$name
rm -rf "$stage"
mkdir -p "$stage"
for program in ui/SweepkitP cli/sweepkit-report; do
  x86_64-w64-mingw32-strip -o "$stage/$(basename "$program").exe" "$win_build/$program.exe"
done
# Each program carries its version record and manifest.
for exe in "$stage"/*.exe; do
  python3 scripts/check-windows-program.py "$exe" "$version"
done
# Texts for Windows, with Windows line ends.
crlf() { sed 's/\r*$/\r/' "$@"; }
crlf "$win_build/packaging/README.txt" > "$stage/README.txt"
crlf LICENSE > "$stage/LICENSE.txt"
{
  cat "$win_build/packaging/NOTICES.txt"
  for doc in libqt6core6 mingw-w64-common gcc-mingw-w64-base; do
    printf '\n%s\n%s (%s)\n%s\n\n' "$(printf '=%.0s' {1..78})" "$doc" \
      "/usr/share/doc/$doc/copyright" "$(printf '=%.0s' {1..78})"
    cat "/usr/share/doc/$doc/copyright"
  done
  printf '\n%s\nGNU Lesser General Public License, version 3\n%s\n\n' \
    "$(printf '=%.0s' {1..78})" "$(printf '=%.0s' {1..78})"
  cat /usr/share/common-licenses/LGPL-3
} | crlf > "$stage/NOTICES.txt"
(cd "$(dirname "$stage")" && rm -f "$name.zip" && zip -qrX "$dist/$name.zip" "$name")
makensis -V2 -INPUTCHARSET UTF8 -DSTAGE="$(realpath "$stage")" \
  -DICON="$(realpath "$win_build/ui/sweepkit.ico")" \
  -DOUTFILE="$dist/Sweepkit-$version-setup.exe" "$win_build/packaging/installer.nsi"
step "Windows zip and setup"

echo "package: made in $dist:"
(cd "$dist" && ls -l --time-style=+ -- *)
(IFS=';'; echo "package: ${timings[*]}")

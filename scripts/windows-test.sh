#!/usr/bin/env bash
# The Windows build, proven under Wine: cross-compiles the engine,
# sweepkit-report.exe and the shell layer's Win32 calls with MinGW-w64
# (statically linked, no Qt, no window), runs their tests under wine64, then
# surveys the shared corpus with sweepkit-report.exe and with the Linux
# sweepkit-report and compares the two (scripts/compare-reports.py).
#
# Wine's prefix, home and trash live in $build/wine, so nothing outside the
# build folder is touched: the Unix home trash that Wine's recycle bin uses is
# $build/wine/home/data/Trash, and drive Y: is mapped to an empty scratch
# folder for the tests that need a drive root of their own.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/install-windows-deps.sh

build=${SWEEPKIT_WIN_BUILD_DIR:-build-win}
jobs=$(nproc)
timings=()
step_start=$SECONDS
step() {  # step NAME: ends the previous step's timing
  timings+=("$1: $((SECONDS - step_start)) s")
  step_start=$SECONDS
}

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSWEEPKIT_WERROR=ON \
  -DSWEEPKIT_BUILD_GUI=OFF -DSWEEPKIT_BUILD_BENCH=OFF \
  -DSWEEPKIT_GTEST_SOURCE_DIR=/usr/src/googletest \
  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST
tests=(tests/sweepkit_engine_tests tests/cli/sweepkit_report_tests tests/shell/sweepkit_shell_win32_tests)
cmake --build "$build" --parallel "$jobs" --target sweepkit-report $(for t in "${tests[@]}"; do basename "$t"; done)
step "cross build"

# --- Wine ----------------------------------------------------------------------------------
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
wine_root=$root/$build/wine
export WINEPREFIX=$wine_root/prefix
export HOME=$wine_root/home XDG_DATA_HOME=$wine_root/home/data
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installers
# No display: a question the shell asks goes unanswered and moves nothing.
unset DISPLAY WAYLAND_DISPLAY
rm -rf "$HOME" "$wine_root/drive-y"
mkdir -p "$HOME" "$wine_root/drive-y"
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  "$wine" wineboot --init
fi
ln -sfn "$wine_root/drive-y" "$WINEPREFIX/dosdevices/y:"
stop_wine() { "$wineserver" -k 2>/dev/null || true; }
trap stop_wine EXIT
step "wine prefix"

# A Unix path as Windows programs under Wine reach it: drive Z: is the root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

export SWEEPKIT_TEST_TRASH=$(windows_path "$XDG_DATA_HOME/Trash/files")
export SWEEPKIT_TEST_DRIVE_ROOT='Y:\'
export SWEEPKIT_TEST_UNANSWERED_DIALOGS=1
for t in "${tests[@]}"; do
  echo "== $t.exe under Wine"
  "$wine" "$build/$t.exe" --gtest_brief=1
done
step "tests under wine"

# --- The corpus: the same survey on both builds ---------------------------------------------
linux_report=${SWEEPKIT_LINUX_REPORT:-build/cli/sweepkit-report}
if [[ ! -x $linux_report ]]; then
  bash scripts/install-deps.sh
  cmake -S . -B "$build/linux-report" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSWEEPKIT_BUILD_GUI=OFF -DSWEEPKIT_BUILD_TESTS=OFF -DSWEEPKIT_BUILD_BENCH=OFF
  cmake --build "$build/linux-report" --parallel "$jobs" --target sweepkit-report
  linux_report=$build/linux-report/cli/sweepkit-report
fi
corpus=$(cd ../shared/corpus && pwd)
out=$build/corpus-reports
mkdir -p "$out"
for site in "$corpus"/*/; do
  site=${site%/}
  name=$(basename "$site")
  # Exit status 1 means broken links were found: a finished survey.
  "$linux_report" --json "$site" > "$out/$name.linux.json" || (($? == 1))
  "$wine" "$build/cli/sweepkit-report.exe" --json "$(windows_path "$site")" \
    > "$out/$name.windows.json" || (($? == 1))
  python3 scripts/compare-reports.py "$site" "$out/$name.linux.json" "$out/$name.windows.json"
done
step "corpus comparison"

(IFS=';'; echo "windows-test: ${timings[*]}")

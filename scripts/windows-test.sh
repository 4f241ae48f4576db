#!/usr/bin/env bash
# The Windows build, proven under Wine: cross-compiles with MinGW-w64 against
# a static Qt (below) the engine, sweepkit-report.exe, the shell layer, the
# window's tests and SweepkitP.exe itself, every program statically linked; runs the tests under
# wine64; surveys the shared corpus with sweepkit-report.exe and with the Linux
# sweepkit-report and compares the two (scripts/compare-reports.py); then starts
# SweepkitP.exe under Wine on a virtual X server on a copy of the sample site,
# clicks the survey and the garbage deletion with xdotool, photographs the
# window ($build/wine/SweepkitP-wine.png) and checks that exactly the garbage
# files went to the recycle bin.
#
# Wine's prefix, home and trash live in $build/wine, so nothing outside the
# build folder is touched: the Unix home trash that Wine's recycle bin uses is
# $build/wine/home/data/Trash, and drive Y: is mapped to an empty scratch
# folder for the tests that need a drive root of their own.
#
#   bash scripts/windows-test.sh               build, test, run the window
#   bash scripts/windows-test.sh --build-only  only build $build/ui/SweepkitP.exe
#
# The Qt is the project's own static build for MinGW-w64, made by
# packaging/windows/qt/build-qt-mingw.sh and kept ready in
# ../shared/toolchains/qt6-mingw-static.tar.xz (unpacked into the build
# folder). SWEEPKIT_QT_MINGW_PREFIX=DIR takes the Qt installed in DIR instead
# (DIR/lib/cmake/Qt6 must be there): that is how the programs are relinked
# against another or a changed Qt. The host's moc, uic and rcc
# (qt6-base-dev-tools) must be of that Qt's version. The notices the packages
# carry name the Qt as the project's own build when DIR holds the source note
# build-qt-mingw.sh writes (sweepkit-qt-source.txt), else as another Qt.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build_only=
[[ ${1:-} == --build-only ]] && build_only=1

bash scripts/install-windows-deps.sh

build=${SWEEPKIT_WIN_BUILD_DIR:-build-win}
jobs=$(nproc)
timings=()
step_start=$SECONDS
step() {  # step NAME: ends the previous step's timing
  timings+=("$1: $((SECONDS - step_start)) s")
  step_start=$SECONDS
}

# The static Qt for MinGW-w64: the one named by $SWEEPKIT_QT_MINGW_PREFIX, or
# else the project's own build (packaging/windows/qt/build-qt-mingw.sh) from
# ../shared/toolchains, unpacked into the build folder.
if [[ -n ${SWEEPKIT_QT_MINGW_PREFIX:-} ]]; then
  qt_prefix=$(realpath "$SWEEPKIT_QT_MINGW_PREFIX")
  qt_own_build=OFF
  [[ -f $qt_prefix/sweepkit-qt-source.txt ]] && qt_own_build=ON
else
  qt_prefix=$root/$build/qt6-mingw
  qt_own_build=ON
  if [[ ! -f $qt_prefix/lib/cmake/Qt6/Qt6Config.cmake ]]; then
    mkdir -p "$build"
    tar -xJf ../shared/toolchains/qt6-mingw-static.tar.xz -C "$build"
  fi
fi
[[ -f $qt_prefix/lib/cmake/Qt6/Qt6Config.cmake ]] ||
  { echo "windows-test: no Qt for MinGW-w64 in $qt_prefix" >&2; exit 1; }
# A build folder configured with another Qt starts afresh: its cache holds that Qt's paths.
fresh=()
if [[ -f $build/CMakeCache.txt &&
  $(sed -n 's/^SWEEPKIT_QT_MINGW_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt") != "$qt_prefix" ]]; then
  fresh=(--fresh)
fi
step "unpack qt"

# --- Wine ----------------------------------------------------------------------------------
# Made before the build: the build draws the program icon with the icon writer under Wine.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
wine_root=$root/$build/wine
# The compiler cache stays in the real home: Wine's home below is made anew each run.
export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}
export WINEPREFIX=$wine_root/prefix
export HOME=$wine_root/home XDG_DATA_HOME=$wine_root/home/data
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installers
# No display until the window's tests: a question the shell asks goes
# unanswered and moves nothing.
unset DISPLAY WAYLAND_DISPLAY
rm -rf "$HOME" "$wine_root/drive-y" "$wine_root/site"
mkdir -p "$HOME" "$wine_root/drive-y"
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  "$wine" wineboot --init
fi
ln -sfn "$wine_root/drive-y" "$WINEPREFIX/dosdevices/y:"
# The window asks for the Windows Japanese gothic, which Wine lacks: Wine hands
# that name the IPA gothic (fonts-ipafont-gothic, found through fontconfig).
# Wine's own dialog font has no Japanese, so it falls back to the IPA gothic
# too, for the shell's message boxes.
for name in 'ＭＳ Ｐゴシック' 'MS PGothic'; do
  "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$name" /d 'IPAPGothic' /f >/dev/null
done
for name in 'Tahoma' 'MS Shell Dlg' 'MS Shell Dlg 2' 'Microsoft Sans Serif'; do
  "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v "$name" /t REG_MULTI_SZ /d 'ipagp.ttf,IPAPGothic' /f >/dev/null
done
stop_wine() { "$wineserver" -k 2>/dev/null || true; }
trap stop_wine EXIT
step "wine prefix"

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake "${fresh[@]}" -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSWEEPKIT_WERROR=ON \
  -DSWEEPKIT_BUILD_GUI=ON -DSWEEPKIT_BUILD_BENCH=OFF \
  -DSWEEPKIT_QT_MINGW_PREFIX="$qt_prefix" -DSWEEPKIT_QT_OWN_BUILD=$qt_own_build \
  -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DSWEEPKIT_GTEST_SOURCE_DIR=/usr/src/googletest \
  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST "${launcher[@]}" >/dev/null
step "configure"
tests=(tests/sweepkit_engine_tests tests/cli/sweepkit_report_tests tests/shell/sweepkit_shell_win32_tests)
# The window's tests that hold Windows-specific behaviour (each links all of Qt).
window_tests=(tests/ui/form1_test tests/ui/commands_test)
if [[ -n $build_only ]]; then
  tests=() window_tests=()
fi
cmake --build "$build" --parallel "$jobs" --target SweepkitP sweepkit-report \
  $(for t in "${tests[@]}" "${window_tests[@]}"; do basename "$t"; done)
step "cross build"
if [[ -n $build_only ]]; then
  echo "windows-test: built $root/$build/ui/SweepkitP.exe"
  exit 0
fi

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

# --- The window under Wine ------------------------------------------------------------------
# A virtual X server for the program; Wine draws on it with its own display
# driver and Qt's windows platform. Wine's desktop, made without a display
# above, would keep its small default screen: this prefix's Wine starts anew.
stop_wine
"$wineserver" -w
Xvfb -displayfd 3 -screen 0 1920x1080x24 -dpi 96 -nolisten tcp 3>"$wine_root/display" 2>/dev/null &
xvfb=$!
stop_all() { stop_wine; kill "$xvfb" 2>/dev/null || true; }
trap stop_all EXIT
for _ in $(seq 100); do [[ -s $wine_root/display ]] && break; sleep 0.1; done
export DISPLAY=:$(cat "$wine_root/display")
unset SWEEPKIT_TEST_UNANSWERED_DIALOGS
export QT_QPA_PLATFORM=windows

# The window's tests on Qt's windows platform, named on their command line (the
# tests pick the offscreen platform otherwise, which this Qt lacks). Their
# report goes to a file: a console program's output does not reach us here.
for t in "${window_tests[@]}"; do
  echo "== $t.exe under Wine"
  report=$wine_root/$(basename "$t").txt
  status=0
  "$wine" "$build/$t.exe" -platform windows -o "$(windows_path "$report"),txt" \
    >/dev/null 2>&1 || status=$?
  grep -E '^(FAIL|XPASS|QFATAL|Totals)|^   (Actual|Expected|Loc)' "$report" || true
  ((status == 0)) || { echo "windows-test: $t.exe failed" >&2; exit 1; }
done
step "window tests under wine"

# SweepkitP.exe on a copy of the sample site: the survey, a picture, then the
# garbage deletion with the shell's own question answered yes.
site=$wine_root/site
cp -r sample-site "$site"
rm -rf "$XDG_DATA_HOME/Trash"  # what the shell tests moved there
expected=$("$wine" "$build/cli/sweepkit-report.exe" --json "$(windows_path "$site")" |
  python3 -c 'import json, sys; print("\n".join(sorted(json.load(sys.stdin)["orphans"])))') ||
  (($? == 1))
(cd "$site" && find . -mindepth 1 | LC_ALL=C sort) > "$wine_root/site-before.txt"
(cd "$site" && exec "$wine" "$root/$build/ui/SweepkitP.exe") &
program=$!
window=$(timeout 120 xdotool search --sync --onlyvisible --name 'ゴミファイル削除' | head -n1)
click() {  # click X Y: the left button at X, Y of the main window's client area
  xdotool mousemove --window "$window" "$1" "$2" click 1
}
sleep 2
click 491 25  # "① HTMLリンク調査"
sleep 3
shot=$wine_root/SweepkitP-wine.png
import -window "$window" "$shot"
echo "screenshot: $shot"
click 1292 835  # "② ゴミファイルの削除"
# The shell's own confirmation: a second top-level window; Enter answers yes.
question=
for _ in $(seq 100); do
  question=$(xdotool search --onlyvisible --name '.' | grep -vx "$window" | head -n1 || true)
  [[ -n $question ]] && break
  sleep 0.2
done
[[ -n $question ]] || { echo "windows-test: the shell asked nothing" >&2; exit 1; }
import -window root "$wine_root/question.png"
xdotool windowfocus --sync "$question" key Return
trashed=$HOME/data/Trash/files
for _ in $(seq 100); do
  (($(find "$trashed" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l) >= $(grep -c . <<< "$expected"))) && break
  sleep 0.2
done
stop_wine  # ends the program with the rest of this prefix's Wine
wait "$program" 2>/dev/null || true
# Exactly the garbage files are in the recycle bin, and nothing else left the site.
moved=$(cd "$trashed" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | LC_ALL=C sort)
if [[ $moved != "$(LC_ALL=C sort <<< "$expected")" ]]; then
  echo "windows-test: the recycle bin holds" $moved "where the garbage is" $expected >&2
  exit 1
fi
(cd "$site" && find . -mindepth 1 | LC_ALL=C sort) > "$wine_root/site-after.txt"
left=$(while IFS= read -r name; do echo "./$name"; done <<< "$expected" |
  LC_ALL=C sort | comm -23 "$wine_root/site-before.txt" -)
if [[ $left != "$(cat "$wine_root/site-after.txt")" ]]; then
  echo "windows-test: the site changed beyond its garbage files:" >&2
  diff <(echo "$left") "$wine_root/site-after.txt" >&2 || true
  exit 1
fi
echo "windows-test: SweepkitP.exe moved exactly" $expected "to the recycle bin"
step "SweepkitP.exe under wine"

(IFS=';'; echo "windows-test: ${timings[*]}")

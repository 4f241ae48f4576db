#!/usr/bin/env bash
# Screenshots of SweepkitP.exe under Wine at a given Windows scaling: starts
# the window on a copy of FOLDER at DPI (96 = 100 %, 120 = 125 %, 144 = 150 %)
# on a virtual screen of SIZE, runs the survey (F5) in the folder mode or the
# whole-site mode, and photographs the screen before and after, and, where the
# window had to shrink to the screen, again with its layout scrolled to the far
# corner (the right and bottom controls).
# The whole-site survey's folded groups are left for the person to look at.
#
#   bash scripts/wine-dpi-shots.sh DPI folder|site FOLDER [SIZE] [OUT]
#
# SIZE defaults to 1920x1080, OUT to build-win/dpi-shots. Needs the cross
# build (bash scripts/windows-test.sh --build-only). Wine's prefix and home
# live in build-win/wine-dpi, apart from the one windows-test.sh uses.
set -euo pipefail
cd "$(dirname "$0")/.."
dpi=$1 mode=$2 folder=$(cd "$3" && pwd) size=${4:-1920x1080}
build=${SWEEPKIT_WIN_BUILD_DIR:-build-win}
out=$(mkdir -p "${5:-$build/dpi-shots}" && cd "${5:-$build/dpi-shots}" && pwd)
program=$PWD/$build/ui/SweepkitP.exe
[[ -f $program ]] || { echo "wine-dpi-shots: build $program first" >&2; exit 2; }
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
root=$PWD/$build/wine-dpi
export WINEPREFIX=$root/prefix HOME=$root/home XDG_DATA_HOME=$root/home/data
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"
[[ -f $WINEPREFIX/system.reg ]] || "$wine" wineboot --init
reg() { "$wine" reg add "$@" /f >/dev/null 2>&1; }
# The Japanese gothic the window asks for, as windows-test.sh sets it.
for name in 'ＭＳ Ｐゴシック' 'MS PGothic'; do
  reg 'HKCU\Software\Wine\Fonts\Replacements' /v "$name" /d 'IPAPGothic'
done
for name in 'Tahoma' 'MS Shell Dlg' 'MS Shell Dlg 2' 'Microsoft Sans Serif'; do
  reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v "$name" /t REG_MULTI_SZ /d 'ipagp.ttf,IPAPGothic'
done
reg 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi"
[[ $mode == site ]] && whole=true || whole=false
reg 'HKCU\Software\Sweepkit\SweepkitP\survey' /v wholeSite /d "$whole"
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w

Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$root/display" 2>/dev/null &
xvfb=$!
stop() { "$wineserver" -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; }
trap stop EXIT
for _ in $(seq 100); do [[ -s $root/display ]] && break; sleep 0.1; done
export DISPLAY=:$(cat "$root/display") QT_QPA_PLATFORM=windows
rm -rf "$root/site"
cp -r "$folder" "$root/site"
(cd "$root/site" && exec "$wine" "$program") >/dev/null 2>&1 &
window=$(timeout 120 xdotool search --sync --onlyvisible --name 'ゴミファイル削除' | head -n1)
sleep 3
name=$dpi-$mode
import -window root "$out/$name-start.png"
xdotool key --window "$window" F5
sleep "${SWEEPKIT_SURVEY_WAIT:-20}"
import -window root "$out/$name-surveyed.png"
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "wine-dpi-shots: window ${WIDTH}x$HEIGHT at $X,$Y; pictures in $out/$name-*.png"
# A window as high as the screen was shrunk to it, and its layout scrolls: its
# own scroll bars' arrows sit at the window's right and bottom edges.
if ((Y + HEIGHT >= ${size#*x} - 2)); then
  xdotool mousemove $((X + WIDTH - 12)) $((Y + HEIGHT - 36)) click --repeat 60 --delay 20 1
  xdotool mousemove $((X + WIDTH - 40)) $((Y + HEIGHT - 10)) click --repeat 120 --delay 20 1
  sleep 1
  import -window root "$out/$name-scrolled.png"
fi

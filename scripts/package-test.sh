#!/usr/bin/env bash
# Installs what scripts/package.sh made in dist/, uses it and removes it again:
#   the Debian package with apt-get: sweepkit-report answers from the PATH,
#     SweepkitP starts (offscreen) and runs until it is closed, and after
#     apt-get remove no file of the package is left;
#   the Windows setup program under Wine, silently (/S), in a prefix of its own:
#     the Start-menu entry is there, the installed sweepkit-report.exe surveys
#     the shared corpus with the same lists as the Linux build, and the silent
#     uninstaller leaves no file or registry key of the program behind.
# Run as root on the machine that made the packages (CI runs it after package.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${SWEEPKIT_BUILD_DIR:-build}
win_build=${SWEEPKIT_WIN_BUILD_DIR:-build-win}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=dist/sweepkit_${version}_amd64.deb
setup=dist/Sweepkit-$version-setup.exe
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package-test: $*" >&2; exit 1; }
timings=()
step_start=$SECONDS
step() {  # step NAME: ends the previous step's timing
  timings+=("$1: $((SECONDS - step_start)) s")
  step_start=$SECONDS
}

# --- The Debian package ---------------------------------------------------------------------
export DEBIAN_FRONTEND=noninteractive
# libcurl is opened at run time, so only the package's own Depends brings it.
dpkg-deb -f "$deb" Depends | grep -q 'libcurl4 | libcurl3-gnutls' ||
  fail "the package does not depend on libcurl"
apt-get install -y -qq "./$deb" >/dev/null
[[ $(command -v sweepkit-report) == /usr/bin/sweepkit-report ]] ||
  fail "sweepkit-report is not on the PATH from the package"
[[ $(sweepkit-report --version) == "sweepkit-report $version" ]] || fail "wrong version"
[[ $(SweepkitP --version) == "SweepkitP $version" ]] || fail "wrong version of SweepkitP"
# The window on a copy of the sample site, with a throw-away home: still running
# after five seconds (status 124 from timeout) means it started and waited for the user.
cp -r sample-site "$scratch/site"
status=0
mkdir -m 700 "$scratch/runtime"
(cd "$scratch/site" && HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_RUNTIME_DIR=$scratch/runtime \
  QT_QPA_PLATFORM=offscreen timeout 5 SweepkitP) || status=$?
((status == 124)) || fail "SweepkitP ended by itself with status $status"
dpkg-query -L sweepkit > "$scratch/deb-files.txt"
apt-get remove -y -qq sweepkit >/dev/null
left=$(while IFS= read -r path; do
  [[ -e $path && ! -d $path ]] && echo "$path"
  [[ -d $path && $path == *sweepkit* ]] && echo "$path"
done < "$scratch/deb-files.txt" || true)
[[ -z $left ]] || fail "apt-get remove left" $left
dpkg-query -W sweepkit 2>/dev/null | grep -q . && fail "sweepkit is still installed"
echo "package-test: $(basename "$deb") installed, ran and was removed without a trace"
step "Debian package"

# --- The Windows setup program under Wine ----------------------------------------------------
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX=${SWEEPKIT_INSTALL_WINEPREFIX:-$root/$win_build/wine-install/prefix}
export HOME=$scratch/wine-home XDG_DATA_HOME=$scratch/wine-home/data
# No Mono or Gecko installers, and no Linux menu entries made from the Start menu.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
rm -rf "$WINEPREFIX"
# Wine makes the prefix folder itself but not its parents.
mkdir -p "$HOME" "$(dirname "$WINEPREFIX")"
"$wine" wineboot --init
"$wineserver" -w
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# What the user's part of the prefix holds and the user's registry keys,
# before the install and after the uninstall. The temporary folders are left
# out: the uninstaller runs from a copy there, which Windows deletes at the
# next start and Wine never does.
snapshot() {
  (cd "$WINEPREFIX/drive_c/users" &&
    find . \( -path './*/Temp' -o -path './*/AppData/Local/Temp' \) -prune -o -print |
    LC_ALL=C sort)
  sed -n 's/^\(\[[^]]*\]\).*/\1/p' "$WINEPREFIX/user.reg" | LC_ALL=C sort
}
snapshot > "$scratch/before.txt"
step "Wine prefix"

"$wine" "$(windows_path "$root/$setup")" /S
"$wineserver" -w
user_dir=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n1)
installed=$user_dir/AppData/Local/Programs/Sweepkit
link="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/ゴミファイル削除.lnk"
for file in SweepkitP.exe sweepkit-report.exe README.txt LICENSE.txt NOTICES.txt Uninstall.exe; do
  [[ -f $installed/$file ]] || fail "the setup did not install $file"
done
[[ -f $link ]] || fail "the setup made no Start-menu entry"
"$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sweepkit' \
  >/dev/null || fail "the setup did not register its uninstaller"
step "Windows install"

# The installed report surveys every site of the shared corpus as the Linux build does.
linux_report=$build/cli/sweepkit-report
corpus=$(cd ../shared/corpus && pwd)
for site in "$corpus"/*/; do
  site=${site%/}
  name=$(basename "$site")
  "$linux_report" --json "$site" > "$scratch/$name.linux.json" || (($? == 1))
  "$wine" "$installed/sweepkit-report.exe" --json "$(windows_path "$site")" \
    > "$scratch/$name.windows.json" || (($? == 1))
  python3 scripts/compare-reports.py "$site" "$scratch/$name.linux.json" \
    "$scratch/$name.windows.json"
done
step "corpus survey by the installed report"

# The uninstaller copies itself away and returns at once: wait for every Wine process.
"$wine" "$(windows_path "$installed/Uninstall.exe")" /S
"$wineserver" -w
snapshot > "$scratch/after.txt"
if ! diff -u "$scratch/before.txt" "$scratch/after.txt"; then
  fail "the uninstaller left the above behind"
fi
echo "package-test: $(basename "$setup") installed silently, surveyed the corpus and" \
  "was uninstalled without a trace"
step "Windows uninstall"

(IFS=';'; echo "package-test: ${timings[*]}")

#!/usr/bin/env bash
# Builds the window, starts it under a virtual X server on the sample site (or
# on FOLDER), runs the survey and saves the window to docs/screenshot.png (or
# OUTPUT); then the same with the whole-site survey, to docs/screenshot-site.png
# (OUTPUT with "-site" before its extension).
#   bash scripts/screenshot.sh [FOLDER [OUTPUT]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=$(cd "${1:-"$root/sample-site"}" && pwd)
output=${2:-"$root/docs/screenshot.png"}
mkdir -p "$(dirname "$output")"
output=$(cd "$(dirname "$output")" && pwd)/$(basename "$output")

bash "$root/scripts/install-deps.sh"
build=${SWEEPKIT_BUILD_DIR:-"$root/build"}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target sweepkit_screenshot

cd "$folder"
shoot() {
  xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24 -dpi 96" \
    env QT_QPA_PLATFORM=xcb "$build/tests/ui/sweepkit_screenshot" "$@"
  echo "screenshot: $1"
}
shoot "$output"
shoot "${output%.*}-site.${output##*.}" --whole-site

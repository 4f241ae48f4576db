#!/usr/bin/env bash
# Installs what is missing, builds, and starts the window on FOLDER (default:
# the sample site). The program reads no arguments: it starts on its current
# directory, so this script makes FOLDER the current directory first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-"$root/sample-site"}
folder=$(cd "$folder" && pwd)

bash "$root/scripts/install-deps.sh"
build=${SWEEPKIT_BUILD_DIR:-"$root/build"}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target SweepkitP

cd "$folder"
exec "$build/ui/SweepkitP"

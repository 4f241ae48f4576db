#!/usr/bin/env bash
# Installs, from Debian's packages, what the Windows build and its tests under
# Wine need and this machine lacks: the MinGW-w64 cross compiler (posix thread
# model, for std::thread), Wine, GoogleTest's sources and the usual build tools.
# Safe to run again: it installs nothing that is there.
set -euo pipefail

packages=(
  g++-mingw-w64-x86-64-posix wine64
  cmake ninja-build googletest python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "install-windows-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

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

bash "$(dirname "$0")/apt-install-missing.sh" install-windows-deps "${packages[@]}"

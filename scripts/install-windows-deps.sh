#!/usr/bin/env bash
# Installs, from Debian's packages, what the Windows build and its tests under
# Wine need and this machine lacks: the MinGW-w64 cross compiler (posix thread
# model, for std::thread), Wine, GoogleTest's sources and the usual build tools;
# for the window under Wine, Qt's host tools (moc, uic, rcc of the same
# version as the static Qt), a virtual X server, xdotool to click it,
# ImageMagick's import to photograph it and the IPA gothic for Japanese text.
# Safe to run again: it installs nothing that is there.
set -euo pipefail

packages=(
  g++-mingw-w64-x86-64-posix wine64
  cmake ninja-build googletest python3
  qt6-base-dev-tools xvfb xauth xdotool imagemagick fonts-ipafont-gothic
)

bash "$(dirname "$0")/apt-install-missing.sh" install-windows-deps "${packages[@]}"

#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the tests and the window
# need and this machine lacks. Safe to run again: it installs nothing that is there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libicu-dev libxml2-dev
  libcurl4-openssl-dev libssl-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  fonts-ipafont-gothic fonts-symbola xvfb xauth
  qt6-translations-l10n xdg-utils
  clang-14 libclang-rt-14-dev
  time
)

bash "$(dirname "$0")/apt-install-missing.sh" install-deps "${packages[@]}"

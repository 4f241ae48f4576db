#!/usr/bin/env bash
# Installs, from Debian's packages, what making and checking the packages needs
# and this machine lacks: the manual page writer, CPack's helpers for the
# Debian package (dpkg-shlibdeps, fakeroot), the package, desktop entry and
# metainfo checkers, zip and the NSIS setup compiler.
# Safe to run again: it installs nothing that is there.
set -euo pipefail

packages=(
  help2man dpkg-dev fakeroot file lintian desktop-file-utils appstream
  zip nsis binutils-mingw-w64-x86-64
)

bash "$(dirname "$0")/apt-install-missing.sh" install-package-deps "${packages[@]}"

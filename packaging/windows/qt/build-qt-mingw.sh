#!/usr/bin/env bash
# Builds the static Qt 6 base the Windows programs link (Core, Gui, Widgets,
# Test, the Windows platform plugin) for x86_64 MinGW-w64, from Debian's own
# source package with Debian's MinGW-w64 compiler (g++-mingw-w64-x86-64-posix)
# and Debian's Qt host tools (qt6-base-dev-tools, moc, uic and rcc of the same
# version).
#
#   bash packaging/windows/qt/build-qt-mingw.sh PREFIX [WORKDIR]
#
# The source is the upstream tarball qt6-base_6.4.2+dfsg.orig.tar.xz of
# Debian's source package qt6-base 6.4.2+dfsg-10 (Debian 12), fetched with
# "apt-get source" (which needs a deb-src line for Debian's archive and checks
# the tarball against the archive's signed checksums); Debian's own patches
# are not applied. Another revision of the same upstream version carries the
# same tarball: QT_DEBIAN_VERSION=6.4.2+dfsg-N picks it. The one change made
# to the source is the sed below. Configured without SQL, network, D-Bus,
# OpenGL, print support, concurrent, XML, ICU, Vulkan, tablet events and
# freetype (Windows draws text with its own font engines); zlib, PCRE2,
# HarfBuzz, libpng and libjpeg are Qt's bundled copies.
#
# About an hour on two cores and about 10 GB of scratch space in WORKDIR
# (default /tmp/qt-mingw-work). The programs then build against it with
#   SWEEPKIT_QT_MINGW_PREFIX=PREFIX bash scripts/windows-test.sh --build-only
# or SWEEPKIT_QT_MINGW_PREFIX=PREFIX bash scripts/package.sh.
set -euo pipefail
prefix=$(realpath -m "$1"); work=${2:-/tmp/qt-mingw-work}
debian_version=${QT_DEBIAN_VERSION:-6.4.2+dfsg-10}
upstream=${debian_version%%+*}
orig=qt6-base_${debian_version%-*}.orig.tar.xz
src=qtbase-everywhere-src-$upstream
mkdir -p "$work" && cd "$work"
if [ ! -d "$src" ]; then
  ls "$orig" >/dev/null 2>&1 || apt-get source --download-only "qt6-base=$debian_version"
  tar -xJf "$orig"
  # 6.4.2's windows plugin uses OpenGL types under dynamicgl alone; this build has no OpenGL.
  sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
    "$src/src/plugins/platforms/windows/qwindowswindow.cpp"
  grep -q '^#if QT_CONFIG(dynamicgl) && QT_CONFIG(opengl)$' \
    "$src/src/plugins/platforms/windows/qwindowswindow.cpp" ||
    { echo "build-qt-mingw: the OpenGL change found nothing to change in $src" >&2; exit 1; }
fi
cat > mingw.cmake <<'TC'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TC
cmake -S "$src" -B build -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE=$PWD/mingw.cmake -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF \
  -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
  -DFEATURE_openssl=OFF -DFEATURE_vulkan=OFF -DFEATURE_system_zlib=OFF \
  -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_libpng=OFF \
  -DFEATURE_system_libjpeg=OFF -DFEATURE_system_freetype=OFF -DFEATURE_freetype=OFF \
  -DFEATURE_icu=OFF -DFEATURE_accessibility=ON -DFEATURE_tabletevent=OFF
cmake --build build --parallel "$(nproc)"
cmake --install build
# Which source this Qt is, for the notices of the programs built against it.
printf 'qt6-base %s\n' "$debian_version" > "$prefix/sweepkit-qt-source.txt"

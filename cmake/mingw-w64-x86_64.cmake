# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 compiler (the
# "posix" thread model, so std::thread works). Programs link statically, so
# they run under Wine or on Windows with no DLL beside them, and tests run
# through wine64 wherever CMake or CTest would run them.
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# The window needs a Qt built for MinGW-w64: pass its unpacked prefix as
# SWEEPKIT_QT_MINGW_PREFIX (with QT_HOST_PATH=/usr and
# QT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake for the host's moc,
# uic and rcc); package look-ups are restricted to the roots below, so the
# prefix becomes one of them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SWEEPKIT_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SWEEPKIT_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SWEEPKIT_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${SWEEPKIT_MINGW_PREFIX}-windres)

# Headers and libraries come from the MinGW tree only, never from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${SWEEPKIT_MINGW_PREFIX})
if(SWEEPKIT_QT_MINGW_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${SWEEPKIT_QT_MINGW_PREFIX})
  list(APPEND CMAKE_PREFIX_PATH ${SWEEPKIT_QT_MINGW_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(SWEEPKIT_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_CMAKE_FIND_ROOT_PATH)
if(SWEEPKIT_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SWEEPKIT_WINE64})
endif()

# The texts the Windows zip and setup program carry, made from the project's
# version and names into <build>/packaging: README.txt, the head of
# NOTICES.txt (scripts/package.sh appends the bundled libraries' copyright
# files) and the NSIS script installer.nsi.
option(SWEEPKIT_QT_OWN_BUILD
       "The Qt linked is the one packaging/windows/qt/build-qt-mingw.sh builds (NOTICES say so)" ON)
set(staging ${CMAKE_BINARY_DIR}/packaging)
find_package(Qt6 REQUIRED COMPONENTS Core)
set(SWEEPKIT_QT_VERSION ${Qt6_VERSION})
if(SWEEPKIT_QT_OWN_BUILD)
  # The Debian source version: as the build script noted it in the Qt it
  # installed, or else as the script fetches it by default.
  set(qt_note ${SWEEPKIT_QT_MINGW_PREFIX}/sweepkit-qt-source.txt)
  set(qt_script ${PROJECT_SOURCE_DIR}/packaging/windows/qt/build-qt-mingw.sh)
  if(SWEEPKIT_QT_MINGW_PREFIX AND EXISTS ${qt_note})
    file(STRINGS ${qt_note} qt_line REGEX "^qt6-base ")
    set(qt_pattern "^qt6-base (.+)$")
  else()
    file(STRINGS ${qt_script} qt_line REGEX "^debian_version=")
    set(qt_pattern ":-([^}]+)}")
  endif()
  if(NOT qt_line MATCHES "${qt_pattern}")
    message(FATAL_ERROR "Neither ${qt_note} nor ${qt_script} names a Debian version of qt6-base")
  endif()
  set(qt_debian_version ${CMAKE_MATCH_1})
  string(REGEX REPLACE "-[^-]*$" "" qt_orig_version ${qt_debian_version})
  set(SWEEPKIT_QT_ORIGIN "\
   Qt was built by packaging/windows/qt/build-qt-mingw.sh (in the source
   archive, see \"Source code\" below) from Debian's source package qt6-base
   ${qt_debian_version} (Debian 12): its upstream tarball
   qt6-base_${qt_orig_version}.orig.tar.xz, without Debian's patches, with one
   change: in src/plugins/platforms/windows/qwindowswindow.cpp the condition
   \"#if QT_CONFIG(dynamicgl)\" reads \"#if QT_CONFIG(dynamicgl) && QT_CONFIG(opengl)\"
   (this Qt is built without OpenGL).")
  string(REPLACE "+" "%2B" qt_snapshot_version ${qt_debian_version})
  set(SWEEPKIT_QT_SOURCE "\
Qt's own source is the tarball named in 1. above, as Debian's archive
distributes it: \"apt-get source qt6-base=${qt_debian_version}\" fetches it and
checks it against the archive's signed checksums (the script does so), and
https://snapshot.debian.org/package/qt6-base/${qt_snapshot_version}/ keeps it.")
else()
  set(SWEEPKIT_QT_ORIGIN "\
   This Qt is not the one packaging/windows/qt/build-qt-mingw.sh builds but
   another, given when these programs were made (SWEEPKIT_QT_MINGW_PREFIX):
   whoever distributes them offers its source.")
  set(SWEEPKIT_QT_SOURCE "\
The source of the Qt these programs link is offered by whoever distributes
them (see 1. above).")
endif()
foreach(name README.txt NOTICES.txt installer.nsi)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/${name}.in ${staging}/${name} @ONLY)
endforeach()

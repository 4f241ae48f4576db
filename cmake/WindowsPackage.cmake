# The texts the Windows zip and setup program carry, made from the project's
# version and names into <build>/packaging: README.txt, the head of
# NOTICES.txt (scripts/package.sh appends the bundled libraries' copyright
# files) and the NSIS script installer.nsi.
set(staging ${CMAKE_BINARY_DIR}/packaging)
find_package(Qt6 REQUIRED COMPONENTS Core)
set(SWEEPKIT_QT_VERSION ${Qt6_VERSION})
foreach(name README.txt NOTICES.txt installer.nsi)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/${name}.in ${staging}/${name} @ONLY)
endforeach()

# The Debian package sweepkit_VERSION_ARCH.deb, made by CPack (`cpack -G DEB`
# in the build folder, after the build): both programs, the desktop entry,
# the hicolor icons, the AppStream metainfo, both programs' manual pages and
# Debian's copyright and changelog files. Its dependencies are computed from
# the installed programs by dpkg-shlibdeps, and libcurl is named beside them.
set(SWEEPKIT_MAINTAINER "Sweepkit developers <sweepkit@example.org>"
    CACHE STRING "The Debian package's maintainer (name and address)")

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/sweepkit)
set(staging ${CMAKE_BINARY_DIR}/packaging)
set(metainfo ${staging}/${SWEEPKIT_APPSTREAM_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/sweepkit.metainfo.xml.in ${metainfo} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/copyright.in ${staging}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/changelog.in ${staging}/changelog @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/SweepkitP.1.in ${staging}/SweepkitP.1 @ONLY)
# Debian keeps changelogs and manual pages compressed, without a time stamp in the gzip header.
foreach(file changelog SweepkitP.1)
  add_custom_command(OUTPUT ${staging}/${file}.gz
    COMMAND gzip -9nc ${staging}/${file} > ${staging}/${file}.gz
    DEPENDS ${staging}/${file}
    COMMENT "Compressing ${file} for the package")
endforeach()
add_custom_target(sweepkit_package_files ALL
  DEPENDS ${staging}/changelog.gz ${staging}/SweepkitP.1.gz)
install(FILES ${staging}/SweepkitP.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${staging}/copyright ${staging}/changelog.gz DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sweepkit)
set(CPACK_PACKAGE_VENDOR "${SWEEPKIT_COMPANY}")
set(CPACK_PACKAGE_CONTACT "${SWEEPKIT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find the files of a web site folder that no page links to")
set(CPACK_PACKAGE_DESCRIPTION "\
Sweepkit is a desktop tool for people who keep a hand-made web site in a
folder. It surveys the folder's pages and lists every link target, every
broken link and the garbage files no link reaches. Chosen files go to the
trash. sweepkit-report makes the same survey on the command line.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SWEEPKIT_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl is opened at run time, on the first external-link check, so
# dpkg-shlibdeps cannot see it: either of Debian's builds serves.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 | libcurl3-gnutls")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The window's Japanese texts need a Japanese font, its trash moves the freedesktop trash.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic | fonts-noto-cjk, qt6-translations-l10n")
include(CPack)

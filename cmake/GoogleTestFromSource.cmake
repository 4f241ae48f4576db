# GoogleTest built from its sources inside this build, for targets (such as a
# cross build for Windows) that have no prebuilt GoogleTest. Gives the same
# GTest::gtest and GTest::gtest_main targets as find_package(GTest).
set(SWEEPKIT_GTEST_SOURCE_DIR "" CACHE PATH "GoogleTest's sources (e.g. /usr/src/googletest)")
if(NOT EXISTS "${SWEEPKIT_GTEST_SOURCE_DIR}/googletest/CMakeLists.txt")
  message(FATAL_ERROR "No GoogleTest sources in SWEEPKIT_GTEST_SOURCE_DIR='${SWEEPKIT_GTEST_SOURCE_DIR}'")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${SWEEPKIT_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
if(NOT TARGET GTest::gtest_main)  # GoogleTest 1.11 and later name them so themselves
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()

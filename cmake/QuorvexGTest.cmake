# GoogleTest under the same target names in every flavour:
# GTest::gtest, GTest::gtest_main, GTest::gmock, GTest::gmock_main.
#
# Natively the host's packaged GoogleTest is used. The Windows builds compile
# Debian's GoogleTest sources with the mingw toolchain, statically.

if(NOT QUORVEX_WINDOWS)
  find_package(GTest REQUIRED)
  return()
endif()

set(QUORVEX_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources compiled for the Windows builds")
if(NOT EXISTS ${QUORVEX_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${QUORVEX_GOOGLETEST_SOURCE_DIR} "
                      "(run scripts/setup.sh)")
endif()

set(BUILD_SHARED_LIBS OFF)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${QUORVEX_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/_deps/googletest
                 EXCLUDE_FROM_ALL SYSTEM)

# quorvex_add_test(NAME <name> [LABELS <label>...] SOURCES <src>... [LIBRARIES <lib>...]
#                  [TIMEOUT <seconds>] [XVFB])
#
# One GoogleTest executable per subsystem, registered as ONE ctest test:
# every Wine process start costs a few tenths of a second, so cases are not
# discovered and run one by one.
#   native  runs the executable directly (under the sanitizers)
#   win64   runs it through cmake/wine-run in the build tree's private prefix;
#           the prefix is made by the quorvex_wine fixture before the first test.
#           XVFB runs it on a private Xvfb display with the X11 driver instead of
#           the null display driver (for screenshots; such runs are serialised).
#   win32   builds it only: these machines cannot run 32-bit code.

set(QUORVEX_TEST_TIMEOUT 300 CACHE STRING "Default ctest time-out (seconds) of one test executable")

function(quorvex_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "XVFB" "NAME;TIMEOUT" "LABELS;SOURCES;LIBRARIES")
  if(NOT ARG_NAME OR NOT ARG_SOURCES)
    message(FATAL_ERROR "quorvex_add_test needs NAME and SOURCES")
  endif()
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quorvex_add_test(${ARG_NAME}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${QUORVEX_TEST_TIMEOUT})
  endif()

  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBRARIES} GTest::gtest_main)

  if(QUORVEX_TARGET STREQUAL "win32")
    return()
  endif()

  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
  set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LABELS)
    set_tests_properties(${ARG_NAME} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  if(QUORVEX_TARGET STREQUAL "win64")
    set_tests_properties(${ARG_NAME} PROPERTIES FIXTURES_REQUIRED quorvex_wine)
    if(ARG_XVFB)
      set_tests_properties(${ARG_NAME} PROPERTIES ENVIRONMENT QUORVEX_XVFB=1)
    endif()
  endif()
endfunction()

# The win64 fixture: a fresh copy of the machine's template prefix for every
# ctest run (so no state leaks from one run to the next), its wineserver
# started before the first test, and everything Wine left running ended after
# the last one.
if(QUORVEX_TARGET STREQUAL "win64")
  add_test(NAME wine_prefix COMMAND ${QUORVEX_EMULATOR} --prepare)
  add_test(NAME wine_prefix_stop COMMAND ${QUORVEX_EMULATOR} --stop)
  set_tests_properties(wine_prefix PROPERTIES
    FIXTURES_SETUP quorvex_wine LABELS wine TIMEOUT 600)
  set_tests_properties(wine_prefix_stop PROPERTIES
    FIXTURES_CLEANUP quorvex_wine LABELS wine TIMEOUT 60)
endif()

# quorvex_add_fuzzer(NAME <name> SOURCES <src>... [LIBRARIES <lib>...] [SEED_FOLDERS <folder>...])
#
# A libFuzzer target (the fuzz preset: clang, whole project compiled with
# -fsanitize=fuzzer-no-link,address,undefined) plus a ctest test labelled
# "fuzz" that fuzzes for a bounded time. Seeds come from fuzz/corpus/<name>
# in the source tree; they are copied into the build tree before each run so
# the inputs libFuzzer adds never land in the source tree. An optional
# dictionary fuzz/dict/<name>.dict is passed with -dict=. SEED_FOLDERS adds
# the files of further folders (test data kept outside the project) to the
# seeds; a folder that does not exist is skipped.
# All fuzzers also belong to the custom target "quorvex_fuzzers".

set(QUORVEX_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzzer runs under ctest")

if(QUORVEX_FUZZ AND NOT TARGET quorvex_fuzzers)
  add_custom_target(quorvex_fuzzers)
endif()

function(quorvex_add_fuzzer)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "NAME" "SOURCES;LIBRARIES;SEED_FOLDERS")
  if(NOT ARG_NAME OR NOT ARG_SOURCES)
    message(FATAL_ERROR "quorvex_add_fuzzer needs NAME and SOURCES")
  endif()
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quorvex_add_fuzzer(${ARG_NAME}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT QUORVEX_FUZZ)
    message(FATAL_ERROR "quorvex_add_fuzzer(${ARG_NAME}) outside the fuzz build")
  endif()

  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBRARIES})
  target_link_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer)
  add_dependencies(quorvex_fuzzers ${ARG_NAME})

  set(work ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.run)
  set(corpus ${work}/corpus)
  set(seeds ${PROJECT_SOURCE_DIR}/fuzz/corpus/${ARG_NAME})
  set(dict ${PROJECT_SOURCE_DIR}/fuzz/dict/${ARG_NAME}.dict)

  if(EXISTS ${seeds})
    set(prepare ${CMAKE_COMMAND} -E copy_directory ${seeds} ${corpus})
  else()
    set(prepare ${CMAKE_COMMAND} -E make_directory ${corpus})
  endif()
  add_test(NAME ${ARG_NAME}_corpus COMMAND ${prepare})
  set_tests_properties(${ARG_NAME}_corpus PROPERTIES
    FIXTURES_SETUP ${ARG_NAME}_corpus LABELS fuzz)
  set(index 0)
  foreach(folder IN LISTS ARG_SEED_FOLDERS)
    if(EXISTS ${folder})
      math(EXPR index "${index} + 1")
      add_test(NAME ${ARG_NAME}_seeds${index} COMMAND ${CMAKE_COMMAND} -E copy_directory ${folder} ${corpus})
      set_tests_properties(${ARG_NAME}_seeds${index} PROPERTIES
        FIXTURES_SETUP ${ARG_NAME}_corpus DEPENDS ${ARG_NAME}_corpus LABELS fuzz)
    endif()
  endforeach()

  set(options -max_total_time=${QUORVEX_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
              -print_final_stats=1 -artifact_prefix=${work}/)
  if(EXISTS ${dict})
    list(APPEND options -dict=${dict})
  endif()
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME} ${options} ${corpus})
  math(EXPR limit "${QUORVEX_FUZZ_SECONDS} + 120")
  set_tests_properties(${ARG_NAME} PROPERTIES
    LABELS fuzz
    TIMEOUT ${limit}
    WORKING_DIRECTORY ${work}
    FIXTURES_REQUIRED ${ARG_NAME}_corpus)
endfunction()

# Windows-only helpers. Sets:
#   QUORVEX_EMULATOR  command prefix that runs a built .exe on this machine
#                     (win64: the Wine harness; empty elsewhere). Use it in
#                     add_custom_command: COMMAND ${QUORVEX_EMULATOR} $<TARGET_FILE:tool>
#   QUORVEX_WINE_DIR  the build tree's Wine state: prefix/, home/ (win64 only)
# Provides:
#   quorvex_unicode_entry(<target>)  wmain/wWinMain entry point (-municode)
#   quorvex_separate_debug_info(<target>)  debugging information moved to
#                                    <file>.debug beside the program

set(QUORVEX_EMULATOR "")
if(QUORVEX_TARGET STREQUAL "win64")
  set(QUORVEX_WINE_DIR ${CMAKE_BINARY_DIR}/wine)
  set(QUORVEX_EMULATOR ${CMAKE_SOURCE_DIR}/cmake/wine-run --dir ${QUORVEX_WINE_DIR})
  # Executables created after this point run through the harness in add_test.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEX_EMULATOR})
endif()

function(quorvex_unicode_entry target)
  if(QUORVEX_WINDOWS)
    target_compile_options(${target} PRIVATE -municode)
    target_link_options(${target} PRIVATE -municode)
  endif()
endfunction()

# A program that every setup ships and starts (the engine, the archive
# library) keeps its debugging information in <file>.debug beside it, linked
# by name and checksum so debuggers still find it. With the information
# inside, the file is tens of megabytes, and Wine reads all of its sections
# into memory each time the program starts (its sections are not aligned to
# pages), which costs a silent setup a large part of its start-up time.
function(quorvex_separate_debug_info target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}> $<TARGET_FILE_NAME:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
            $<TARGET_FILE_NAME:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()

# Keeps a copy of qvx.lib beside target's program (the engine and the
# builder load it from their own folder). The copy is its own build step
# that depends on the library's file, so it is refreshed whenever qvx.lib is
# rebuilt: a change inside the library relinks nothing that imports it.
function(quorvex_copy_archive_library_beside target)
  get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT folder)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(folder ${binary_dir})
  endif()
  add_custom_command(OUTPUT ${folder}/qvx.lib
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:qvx_archive> ${folder}/qvx.lib
    DEPENDS qvx_archive
    VERBATIM)
  add_custom_target(${target}_archive_library ALL DEPENDS ${folder}/qvx.lib)
  add_dependencies(${target} ${target}_archive_library)
endfunction()

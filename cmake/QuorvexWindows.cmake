# Windows-only helpers. Sets:
#   QUORVEX_EMULATOR  command prefix that runs a built .exe on this machine
#                     (win64: the Wine harness; empty elsewhere). Use it in
#                     add_custom_command: COMMAND ${QUORVEX_EMULATOR} $<TARGET_FILE:tool>
#   QUORVEX_WINE_DIR  the build tree's Wine state: prefix/, home/ (win64 only)
# Provides:
#   quorvex_unicode_entry(<target>)  wmain/wWinMain entry point (-municode)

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

# Finds 7-Zip's engine as scripts/deps/sevenzip.sh builds it (from Debian's
# `7zip` source package, into a machine cache outside the work tree), running
# the script when the cache does not hold it yet (cheap once built). Sets:
#   QUORVEX_7ZIP_SOURCE  the unpacked 7-Zip source (headers: CPP/, C/)
#   QUORVEX_7ZIP_DLL     7z.dll for the bitness of this build
if(DEFINED QUORVEX_7ZIP_DLL AND EXISTS "${QUORVEX_7ZIP_DLL}"
   AND EXISTS "${QUORVEX_7ZIP_SOURCE}/CPP/7zip/Archive/IArchive.h")
  return()
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_qvx_7zip_arch win64)
else()
  set(_qvx_7zip_arch win32)
endif()
# Only the engine of this build's bitness is built.
execute_process(
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/deps/sevenzip.sh ${_qvx_7zip_arch}
  OUTPUT_VARIABLE _qvx_7zip_out
  RESULT_VARIABLE _qvx_7zip_rc
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT _qvx_7zip_rc EQUAL 0)
  message(FATAL_ERROR "scripts/deps/sevenzip.sh failed (${_qvx_7zip_rc}); run it as root to see why")
endif()
string(REPLACE "\n" ";" _qvx_7zip_lines "${_qvx_7zip_out}")
list(GET _qvx_7zip_lines 0 _qvx_7zip_src)
list(GET _qvx_7zip_lines 1 _qvx_7zip_dir)
set(QUORVEX_7ZIP_SOURCE "${_qvx_7zip_src}" CACHE PATH "7-Zip source tree (headers)" FORCE)
set(QUORVEX_7ZIP_DLL "${_qvx_7zip_dir}/${_qvx_7zip_arch}/7z.dll" CACHE FILEPATH "7z.dll of this bitness" FORCE)
if(NOT EXISTS "${QUORVEX_7ZIP_DLL}")
  message(FATAL_ERROR "7z.dll missing at ${QUORVEX_7ZIP_DLL}")
endif()
message(STATUS "7-Zip engine: ${QUORVEX_7ZIP_DLL}")

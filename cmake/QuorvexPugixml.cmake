# pugixml, the XML document model and XPath engine of the XML commands,
# fetched by scripts/deps/pugixml.sh from Debian's `pugixml` source package
# into a machine cache outside the work tree (the script runs when the cache
# does not hold it yet; cheap afterwards). Defines:
#   QUORVEX_PUGIXML_SOURCE  the unpacked pugixml source (src/pugixml.cpp)
#   qvx_pugixml             a static library compiled from it, in every
#                           flavour (the native one runs it under the
#                           sanitizers), with UTF-8 character storage
if(TARGET qvx_pugixml)
  return()
endif()

if(NOT (DEFINED QUORVEX_PUGIXML_SOURCE AND EXISTS "${QUORVEX_PUGIXML_SOURCE}/src/pugixml.cpp"))
  execute_process(
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/deps/pugixml.sh
    OUTPUT_VARIABLE _qvx_pugixml_out
    RESULT_VARIABLE _qvx_pugixml_rc
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT _qvx_pugixml_rc EQUAL 0)
    message(FATAL_ERROR "scripts/deps/pugixml.sh failed (${_qvx_pugixml_rc}); run it as root to see why")
  endif()
  set(QUORVEX_PUGIXML_SOURCE "${_qvx_pugixml_out}" CACHE PATH "pugixml source tree" FORCE)
  if(NOT EXISTS "${QUORVEX_PUGIXML_SOURCE}/src/pugixml.cpp")
    message(FATAL_ERROR "pugixml.cpp missing below ${QUORVEX_PUGIXML_SOURCE}")
  endif()
  message(STATUS "pugixml: ${QUORVEX_PUGIXML_SOURCE}")
endif()

add_library(qvx_pugixml STATIC "${QUORVEX_PUGIXML_SOURCE}/src/pugixml.cpp")
# SYSTEM: the library's own header is not held to the project's warnings.
target_include_directories(qvx_pugixml SYSTEM PUBLIC "${QUORVEX_PUGIXML_SOURCE}/src")
target_compile_features(qvx_pugixml PUBLIC cxx_std_20)

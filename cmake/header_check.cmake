# SPDX-License-Identifier: MIT
# Every header of src/ compiles on its own: one generated source per header
# includes it alone (twice, so its include guard is tried too), and the
# objects are part of every build.
file(GLOB_RECURSE KESTRAVO_HEADERS CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src
  ${CMAKE_SOURCE_DIR}/src/*.h)
set(KESTRAVO_HEADER_CHECK_SOURCES "")
foreach(header IN LISTS KESTRAVO_HEADERS)
  string(MAKE_C_IDENTIFIER "${header}" name)
  set(source ${CMAKE_BINARY_DIR}/header_check/${name}.cc)
  file(CONFIGURE OUTPUT ${source}
    CONTENT "#include \"${header}\"\n#include \"${header}\"\n")
  list(APPEND KESTRAVO_HEADER_CHECK_SOURCES ${source})
endforeach()
add_library(kestravo_header_check OBJECT ${KESTRAVO_HEADER_CHECK_SOURCES})
target_include_directories(kestravo_header_check PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(kestravo_header_check PRIVATE PkgConfig::NCURSESW)
target_compile_definitions(kestravo_header_check PRIVATE
  KESTRAVO_VERSION_TEXT="${KESTRAVO_VERSION_TEXT}")

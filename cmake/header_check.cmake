# SPDX-License-Identifier: MIT
# Every header of src/ compiles on its own, with only its layer's include
# root: one generated source per header includes it alone (twice, so its
# include guard is tried too), and the objects are part of every build. A
# header that reaches up to a higher layer fails here even when no source
# of its layer includes it.
foreach(layer IN LISTS KESTRAVO_LAYERS)
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src
    ${CMAKE_SOURCE_DIR}/src/${layer}/*.h)
  set(sources "")
  foreach(header IN LISTS headers)
    string(MAKE_C_IDENTIFIER "${header}" name)
    set(source ${CMAKE_BINARY_DIR}/header_check/${name}.cc)
    file(CONFIGURE OUTPUT ${source}
      CONTENT "#include \"${header}\"\n#include \"${header}\"\n")
    list(APPEND sources ${source})
  endforeach()
  if(sources)
    add_library(kestravo_header_check_${layer} OBJECT ${sources})
    target_include_directories(kestravo_header_check_${layer} PRIVATE
      ${KESTRAVO_LAYER_ROOTS}/${layer})
    target_link_libraries(kestravo_header_check_${layer} PRIVATE PkgConfig::NCURSESW)
    target_compile_definitions(kestravo_header_check_${layer} PRIVATE
      KESTRAVO_VERSION_TEXT="${KESTRAVO_VERSION_TEXT}")
  endif()
endforeach()

# SPDX-License-Identifier: MIT
# One static library per folder of src/, linking only the layers below it.
# Each layer compiles against an include root of its own that holds only
# the folders it may use (links into src/), so an include of a higher
# layer's header fails to compile, not only to link.
set(KESTRAVO_LAYER_ROOTS ${CMAKE_BINARY_DIR}/layer_roots)
set(KESTRAVO_LAYERS "")

# kestravo_layer(NAME USES lower...): USES lists every layer the sources and
# headers of NAME may include, directly or through a lower layer's header.
function(kestravo_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;LINKS;PRIVATE_LINKS")
  set(root ${KESTRAVO_LAYER_ROOTS}/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(folder IN ITEMS ${name} ${arg_USES})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cc)
  add_library(kestravo_${name} STATIC ${sources})
  target_include_directories(kestravo_${name} PRIVATE ${root})
  set(direct "")
  foreach(lower IN LISTS arg_USES)
    list(APPEND direct kestravo_${lower})
  endforeach()
  target_link_libraries(kestravo_${name} PUBLIC ${direct} ${arg_LINKS} PRIVATE ${arg_PRIVATE_LINKS})
  target_compile_definitions(kestravo_${name} PRIVATE
    KESTRAVO_VERSION_TEXT="${KESTRAVO_VERSION_TEXT}")
  set_property(TARGET kestravo_${name} PROPERTY KESTRAVO_LAYER_ROOT ${root})
  list(APPEND KESTRAVO_LAYERS ${name})
  set(KESTRAVO_LAYERS ${KESTRAVO_LAYERS} PARENT_SCOPE)
endfunction()

kestravo_layer(system LINKS Threads::Threads)
kestravo_layer(files USES system)
kestravo_layer(terminal USES system LINKS PkgConfig::NCURSESW)
kestravo_layer(console USES system terminal)
kestravo_layer(log USES system files)
kestravo_layer(totals USES system files log)
kestravo_layer(screens USES system files terminal console log totals)
kestravo_layer(export USES system files log totals LINKS rapidjson)
kestravo_layer(driver USES system files terminal console log totals screens export)

# What the program's main, the tests, the fuzz targets and the benchmarks
# link: every layer, with all of src/ as the include root.
add_library(kestravo_core INTERFACE)
target_link_libraries(kestravo_core INTERFACE kestravo_driver)
target_include_directories(kestravo_core INTERFACE ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(kestravo_core INTERFACE KESTRAVO_VERSION_TEXT="${KESTRAVO_VERSION_TEXT}")

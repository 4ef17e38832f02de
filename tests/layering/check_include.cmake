# SPDX-License-Identifier: MIT
# Compiles SOURCE with the include directories of a layer's library
# (INCLUDES, a ;-list) and checks the outcome: EXPECT is "fails" (and the
# compiler must name MISSING as not found) or "compiles".
set(flags "")
foreach(dir IN LISTS INCLUDES)
  list(APPEND flags "-I${dir}")
endforeach()
execute_process(
  COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${flags} ${SOURCE}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(EXPECT STREQUAL "compiles")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${SOURCE} should compile with ${flags}:\n${out}")
  endif()
elseif(status EQUAL 0)
  message(FATAL_ERROR "${SOURCE} compiled with ${flags}; the upward include went unnoticed")
elseif(NOT out MATCHES "${MISSING}: No such file or directory")
  message(FATAL_ERROR "${SOURCE} failed, but not for want of ${MISSING}:\n${out}")
endif()

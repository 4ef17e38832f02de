# SPDX-License-Identifier: MIT
# The hardening a Debian build uses: stack protector, fortified libc calls
# (they need optimisation, so not in Debug or under the sanitizers, which
# check the same calls themselves), a position-independent executable, and
# relocations resolved at start and then made read-only.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong)
if(NOT KESTRAVO_SANITIZE AND NOT KESTRAVO_FUZZ)
  # -U first: some compilers define _FORTIFY_SOURCE themselves.
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
add_link_options(-Wl,-z,relro -Wl,-z,now)

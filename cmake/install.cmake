# SPDX-License-Identifier: MIT
# Install rules: the program, its manual page (gzipped), the licence and the
# changelog, in the places GNUInstallDirs names under CMAKE_INSTALL_PREFIX
# (DESTDIR is honoured by `cmake --install`).
include(GNUInstallDirs)

find_program(KESTRAVO_GZIP gzip REQUIRED)
# -n: no name or time stamp in the archive, so the same page gives the same bytes.
function(kestravo_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${KESTRAVO_GZIP} -9nc ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()
set(KESTRAVO_MANUAL_GZ ${CMAKE_BINARY_DIR}/kestravo.1.gz)
set(KESTRAVO_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/changelog.gz)
kestravo_gzip(${CMAKE_SOURCE_DIR}/docs/kestravo.1 ${KESTRAVO_MANUAL_GZ})
kestravo_gzip(${CMAKE_SOURCE_DIR}/packaging/changelog ${KESTRAVO_CHANGELOG_GZ})
add_custom_target(kestravo_install_files DEPENDS ${KESTRAVO_MANUAL_GZ} ${KESTRAVO_CHANGELOG_GZ})
# Built with the program, so building the program alone readies the install.
add_dependencies(kestravo kestravo_install_files)

set(KESTRAVO_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/kestravo)
install(TARGETS kestravo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KESTRAVO_MANUAL_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${KESTRAVO_CHANGELOG_GZ}
        DESTINATION ${KESTRAVO_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME kestravo)

# A stripped install (`cmake --install --strip`, and the package) also drops
# the compiler's notes, which nothing at run time reads.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kestravo\"
      RESULT_VARIABLE strip_status)
    if(NOT strip_status EQUAL 0)
      message(FATAL_ERROR \"strip failed on the installed kestravo\")
    endif()
  endif()
")

include(${CMAKE_SOURCE_DIR}/cmake/package.cmake)

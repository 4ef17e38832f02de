# Install rules: the program and its manual page, in the places GNUInstallDirs
# names under CMAKE_INSTALL_PREFIX (DESTDIR is honoured by `cmake --install`).
include(GNUInstallDirs)

install(TARGETS kestravo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/kestravo.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

include(${CMAKE_SOURCE_DIR}/cmake/package.cmake)

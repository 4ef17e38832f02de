# SPDX-License-Identifier: MIT
# Debian package of the installed files: `make package` (cpack -G DEB).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestravo)
set(CPACK_PACKAGE_VERSION ${KESTRAVO_VERSION_TEXT})
set(CPACK_PACKAGE_VENDOR "Kestravo")
set(CPACK_PACKAGE_CONTACT "Kestravo developers <kestravo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "colour text-mode viewer of a bulletin-board host's network call logs")
# CPack puts the summary on the first line of the description by itself.
set(CPACK_PACKAGE_DESCRIPTION
    "Kestravo shows the network call logs NETDAT0.LOG to NETDAT2.LOG of a
bulletin-board host one entry at a time on an 80 x 25 colour screen: the
call, its amounts and per-node message statistics, the files received,
sub requests and errors. It moves between entries and logs and sums a
log into totals. It never writes the host's files.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# The shared libraries the program links: worked out by dpkg-shlibdeps where
# it is installed (dpkg-dev), else the list of a current Debian or Ubuntu.
find_program(KESTRAVO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KESTRAVO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libncursesw6, libtinfo6")
endif()

include(CPack)

# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: "cpack -G DEB" in the build folder (or the build's "package" target)
# makes kret_VERSION_ARCH.deb from what "cmake --install" installs, under /usr. Its
# dependencies are those dpkg-shlibdeps finds for the programs and the window module (the C++
# runtime, libpng, zlib, SDL2).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kret)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Kret developers <kret@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "box-pushing puzzle game in the style of the early 1990s")
set(CPACK_PACKAGE_DESCRIPTION
    "A mole, the You, pushes objects onto their destinations in fields of
21 x 23 cells, with VGA-style graphics, scroll texts, PC-speaker tunes and
FM sound effects, highscores, a competition with playerfiles and a demo.
The package also holds gridpad, the field editor.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The platform library is the package's own, in its private folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(CPACK_STRIP_FILES ON)
include(CPack)

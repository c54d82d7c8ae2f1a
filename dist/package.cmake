# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: "cpack -G DEB" in the build folder (or the build's "package" target)
# makes kret_VERSION_ARCH.deb from what "cmake --install" installs, under /usr. Its
# dependencies are those dpkg-shlibdeps finds for the programs and the window module (the C++
# runtime, libpng, zlib, SDL2).
set(KRET_PACKAGE_CONTACT_PLACEHOLDER "Kret developers <packages@kret.invalid>")
set(KRET_PACKAGE_CONTACT "${KRET_PACKAGE_CONTACT_PLACEHOLDER}" CACHE STRING
    "maintainer of the Debian package, as \"Name <address>\"")
if(KRET_PACKAGE_CONTACT STREQUAL KRET_PACKAGE_CONTACT_PLACEHOLDER)
  message(STATUS "The Debian package names no real maintainer (${KRET_PACKAGE_CONTACT}): "
                 "give one with -DKRET_PACKAGE_CONTACT=\"Name <address>\" before handing it out")
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kret)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${KRET_PACKAGE_CONTACT}")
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
# The same package bytes from every build: the files' times in it are the newest changelog
# entry's (unless SOURCE_DATE_EPOCH is given when cpack runs).
execute_process(COMMAND date -u -d "${KRET_RELEASE_STAMP}" +%s OUTPUT_VARIABLE release_epoch
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
if(failed OR NOT release_epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "Cannot read the changelog's date \"${KRET_RELEASE_STAMP}\"")
endif()
file(WRITE ${CMAKE_BINARY_DIR}/cpack_project.cmake
     "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n  set(ENV{SOURCE_DATE_EPOCH} ${release_epoch})\nendif()\n")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_project.cmake)
include(CPack)

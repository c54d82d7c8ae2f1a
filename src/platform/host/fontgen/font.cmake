# SPDX-License-Identifier: GPL-3.0-or-later
# The code page 437 font tables, generated at build time: the 8 x 16 glyphs from the pinned copy
# of the GNU Unifont glyphs they use (unifont_cp437.hex, cut with kret_fontgen --excerpt), the
# 8 x 8 glyphs from font8x8.txt (see fontgen.cpp), so that the font is the same on every
# machine. Sets KRET_FONT_SOURCES. font.cpp (toUtf8) is in pc/ and is compiled with the other
# platform sources.
set(KRET_UNIFONT_HEX "${CMAKE_CURRENT_LIST_DIR}/unifont_cp437.hex"
    CACHE FILEPATH "Unifont glyph file (.hex) from which the 8 x 16 font is built")
# A build folder made while the glyphs lay in src/platform/ still names that place.
if(NOT EXISTS "${KRET_UNIFONT_HEX}" AND KRET_UNIFONT_HEX MATCHES "src/platform/unifont_cp437.hex$")
  set(KRET_UNIFONT_HEX "${CMAKE_CURRENT_LIST_DIR}/unifont_cp437.hex"
      CACHE FILEPATH "Unifont glyph file (.hex) from which the 8 x 16 font is built" FORCE)
endif()
if(NOT EXISTS "${KRET_UNIFONT_HEX}")
  message(FATAL_ERROR "Unifont glyphs not found: ${KRET_UNIFONT_HEX} does not exist.")
endif()

add_executable(kret_fontgen ${CMAKE_CURRENT_LIST_DIR}/fontgen.cpp)

set(KRET_FONT_TABLES ${CMAKE_CURRENT_BINARY_DIR}/font_tables.cpp)
add_custom_command(
  OUTPUT ${KRET_FONT_TABLES}
  COMMAND kret_fontgen ${KRET_UNIFONT_HEX} ${CMAKE_CURRENT_LIST_DIR}/font8x8.txt
          ${KRET_FONT_TABLES}
  DEPENDS kret_fontgen ${KRET_UNIFONT_HEX} ${CMAKE_CURRENT_LIST_DIR}/font8x8.txt
  COMMENT "Generating the code page 437 font tables"
  VERBATIM)

set(KRET_FONT_SOURCES ${KRET_FONT_TABLES})

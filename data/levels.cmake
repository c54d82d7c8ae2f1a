# SPDX-License-Identifier: GPL-3.0-or-later
# The fields and the demo: krettot.fld from the level source, field.dmo from the solutions stored
# with its first 20 levels. The demo is written only after every stored solution and every demo
# recording has been checked against the built field file.
set(KRET_LEVEL_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/levels/kret.txt)
add_custom_command(
  OUTPUT ${KRET_DATA_DIR}/krettot.fld
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KRET_DATA_DIR}
  COMMAND kretdata import-levels ${KRET_LEVEL_SOURCE} ${KRET_DATA_DIR}/krettot.fld
  DEPENDS kretdata ${KRET_LEVEL_SOURCE}
  COMMENT "Importing the fields into krettot.fld"
  VERBATIM)
add_custom_command(
  OUTPUT ${KRET_DATA_DIR}/field.dmo
  COMMAND kretdata make-demo ${KRET_LEVEL_SOURCE} ${KRET_DATA_DIR}/field.dmo.new
  COMMAND kretdata check-content ${KRET_LEVEL_SOURCE} ${KRET_DATA_DIR}/krettot.fld
          ${KRET_DATA_DIR}/field.dmo.new
  COMMAND ${CMAKE_COMMAND} -E rename ${KRET_DATA_DIR}/field.dmo.new ${KRET_DATA_DIR}/field.dmo
  DEPENDS kretdata ${KRET_LEVEL_SOURCE} ${KRET_DATA_DIR}/krettot.fld
  COMMENT "Building field.dmo and checking every stored solution"
  VERBATIM)
list(APPEND KRET_DATA_FILES ${KRET_DATA_DIR}/krettot.fld ${KRET_DATA_DIR}/field.dmo)

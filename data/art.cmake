# SPDX-License-Identifier: GPL-3.0-or-later
# Pictures, scroll texts and the help text: each built from its editable source by kretdata.
#   images/<name>.pix  text pixel grid  -> <name>.img  (kretdata image)
#   texts/<name>.txt   plain scroll text -> <name>.kmv (kretdata encode-scroll)
#   texts/help.txt     copied as it is
# A new graphics set: add images/set<N>.pix (numbers without gaps); it is picked up here.
file(GLOB KRET_IMAGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/images/*.pix)
foreach(source ${KRET_IMAGE_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  set(output ${KRET_DATA_DIR}/${name}.img)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KRET_DATA_DIR}
    COMMAND kretdata image ${source} ${output}
    DEPENDS kretdata ${source}
    COMMENT "Picture ${name}.img"
    VERBATIM)
  list(APPEND KRET_DATA_FILES ${output})
endforeach()

foreach(name story titel)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/texts/${name}.txt)
  set(output ${KRET_DATA_DIR}/${name}.kmv)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KRET_DATA_DIR}
    COMMAND kretdata encode-scroll ${source} ${output}
    DEPENDS kretdata ${source}
    COMMENT "Scroll text ${name}.kmv"
    VERBATIM)
  list(APPEND KRET_DATA_FILES ${output})
endforeach()

add_custom_command(OUTPUT ${KRET_DATA_DIR}/help.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KRET_DATA_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/texts/help.txt ${KRET_DATA_DIR}/help.txt
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/texts/help.txt
  COMMENT "Help text help.txt"
  VERBATIM)
list(APPEND KRET_DATA_FILES ${KRET_DATA_DIR}/help.txt)

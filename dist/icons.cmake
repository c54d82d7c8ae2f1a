# SPDX-License-Identifier: GPL-3.0-or-later
# The icons: each program's SVG picture for the icon theme, PNG icons of the usual sizes made
# from it, and the window's own icon from the same pixels (a library the program links, which
# gives programIcon() of icon/program_icon.h).
add_executable(kret_icons ${CMAKE_CURRENT_LIST_DIR}/icons.cpp)
target_link_libraries(kret_icons PRIVATE kret_platform)
set(KRET_ICON_SIZES 16 22 24 32 48 64 128 256)
set(icon_files "")
foreach(PROGRAM kret gridpad)
  set(svg ${CMAKE_CURRENT_LIST_DIR}/${PROGRAM}.svg)
  install(FILES ${svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size IN LISTS KRET_ICON_SIZES)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size})
    add_custom_command(
      OUTPUT ${folder}/${PROGRAM}.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND kret_icons png ${svg} ${size} ${folder}/${PROGRAM}.png
      DEPENDS kret_icons ${svg}
      VERBATIM)
    list(APPEND icon_files ${folder}/${PROGRAM}.png)
    install(FILES ${folder}/${PROGRAM}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/icons/${PROGRAM}_icon.cpp)
  add_custom_command(
    OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons
    COMMAND kret_icons source ${svg} ${source}
    DEPENDS kret_icons ${svg}
    VERBATIM)
  add_library(kret_icon_${PROGRAM} STATIC ${source})
  target_include_directories(kret_icon_${PROGRAM} PUBLIC ${CMAKE_CURRENT_LIST_DIR}/icon)
  target_link_libraries(kret_icon_${PROGRAM} PUBLIC kret_platform)
  target_link_libraries(${PROGRAM} PRIVATE kret_icon_${PROGRAM})
endforeach()
add_custom_target(icons ALL DEPENDS ${icon_files})

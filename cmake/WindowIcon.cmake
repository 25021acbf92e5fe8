# A window's icon, drawn once as SVG in data/icons and rendered to the sizes that a title bar and
# a task list use, built into the program as the resources :/icons/NAME-SIZE.png.
#
#   tessivel_window_icon(TARGET NAME [COLOURS n])
#
# COLOURS reduces each size to a palette of that many colours.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

function(tessivel_window_icon target name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "COLOURS" "")
  if(arg_COLOURS)
    find_program(IMAGEMAGICK_CONVERT convert REQUIRED)
  endif()
  set(svg ${PROJECT_SOURCE_DIR}/data/icons/${name}.svg)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/icons)
  set(pngs)
  foreach(size 16 32 48)
    set(png ${folder}/${name}-${size}.png)
    if(arg_COLOURS)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${png}.full ${svg}
        COMMAND ${IMAGEMAGICK_CONVERT} ${png}.full -dither None -colors ${arg_COLOURS} PNG8:${png}
        DEPENDS ${svg} VERBATIM)
    else()
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${svg}
        DEPENDS ${svg} VERBATIM)
    endif()
    list(APPEND pngs ${png})
  endforeach()
  qt_add_resources(${target} ${name}_icon PREFIX / BASE ${CMAKE_CURRENT_BINARY_DIR} FILES ${pngs})
endfunction()

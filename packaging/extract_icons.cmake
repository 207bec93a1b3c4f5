# Writes the images of an .ico file as the PNG files of an icon theme, one per size:
#   cmake -DICOTOOL=... -DICON=icon.ico -DSIZES="16;32;48;256" -DNAME=id -DOUTPUT=dir
#         -P extract_icons.cmake
# gives dir/16x16/apps/id.png and so on. The .ico must hold exactly the sizes listed, so the
# list that the install rules use cannot drift from the file.

set(entries "${OUTPUT}/ico-entries")
file(REMOVE_RECURSE "${entries}")
file(MAKE_DIRECTORY "${entries}")
# icoutils 0.32 refuses to pick one image (-i, -w) from an .ico that mixes PNG and bitmap
# images, but extracts them all at once without complaint.
execute_process(COMMAND "${ICOTOOL}" --extract --output=${entries} "${ICON}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "icotool could not read ${ICON}")
endif()

# icotool names each image <name>_<index>_<width>x<height>x<bits>.png; where a size comes in
# several colour depths, the deepest wins.
file(GLOB images "${entries}/*.png")
set(found_sizes)
foreach(image IN LISTS images)
    get_filename_component(image_name "${image}" NAME)
    if(NOT image_name MATCHES "_([0-9]+)x([0-9]+)x([0-9]+)\\.png$")
        message(FATAL_ERROR "unexpected image name ${image_name}")
    endif()
    set(width ${CMAKE_MATCH_1})
    set(height ${CMAKE_MATCH_2})
    set(bits ${CMAKE_MATCH_3})
    if(NOT width EQUAL height)
        message(FATAL_ERROR "${ICON} holds a ${width}x${height} image; theme icons are square")
    endif()
    if(NOT DEFINED best_bits_${width} OR bits GREATER best_bits_${width})
        set(best_bits_${width} ${bits})
        set(best_image_${width} "${image}")
    endif()
    list(APPEND found_sizes ${width})
endforeach()
list(REMOVE_DUPLICATES found_sizes)
list(SORT found_sizes COMPARE NATURAL)
set(wanted_sizes ${SIZES})
list(SORT wanted_sizes COMPARE NATURAL)
if(NOT found_sizes STREQUAL wanted_sizes)
    message(FATAL_ERROR "${ICON} holds the sizes ${found_sizes}, not ${wanted_sizes}")
endif()

foreach(size IN LISTS wanted_sizes)
    set(folder "${OUTPUT}/${size}x${size}/apps")
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${best_image_${size}}" "${folder}/${NAME}.png")
endforeach()
file(REMOVE_RECURSE "${entries}")

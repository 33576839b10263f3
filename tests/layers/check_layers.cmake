# Fails when a source file includes a header of a layer it must not depend on.
# Run as: cmake -DROOT=<source folder> -P check_layers.cmake
#
# Layers, bottom first. Each names the folders whose headers it may include;
# its own folder is always allowed. The directions form no cycle, so neither
# can the include graph of the folders.
cmake_minimum_required(VERSION 3.20)

set(layers base rules win rules/win32 links web ui app)
set(allowed_base "")
set(allowed_rules base)
set(allowed_win base res)
set(allowed_rules/win32 rules win base)
set(allowed_links win base res)
set(allowed_web win base res)
set(allowed_ui rules/win32 rules links web win base res)
set(allowed_app ui links web rules/win32 rules win base res)

# Every folder a header can come from, longest first so that rules/win32/
# is not taken for rules/.
set(known_folders rules/win32 base rules win links web ui app res)

function(layer_of path out)
    foreach(folder IN LISTS known_folders)
        string(LENGTH "${folder}/" length)
        string(SUBSTRING "${path}" 0 ${length} head)
        if(head STREQUAL "${folder}/")
            set(${out} "${folder}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} "" PARENT_SCOPE)
endfunction()

set(violations "")
set(checked 0)
foreach(layer IN LISTS layers)
    file(GLOB sources RELATIVE "${ROOT}" "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.cpp")
    foreach(source IN LISTS sources)
        math(EXPR checked "${checked} + 1")
        file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
            layer_of("${header}" target)
            if(target STREQUAL "")
                list(APPEND violations "${source}: \"${header}\" is not named from the source root")
            elseif(NOT target STREQUAL layer AND NOT target IN_LIST allowed_${layer})
                list(APPEND violations "${source}: ${layer}/ must not include ${header}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(checked EQUAL 0)
    message(FATAL_ERROR "no source files found under ${ROOT}")
endif()
if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "Includes against the direction of the layers:\n  ${text}")
endif()
message(STATUS "${checked} files keep to the direction of the layers")

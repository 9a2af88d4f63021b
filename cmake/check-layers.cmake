# Fails when a source file includes a header of a layer it may not use.
#
#   cmake -DSOURCE_DIR=<project root> -P cmake/check-layers.cmake
#
# Every quoted #include of every source and header file in a layer's folder
# is read; its folder names the layer it reaches into. The core links only
# the standard library: outside platform/ its files include no system header
# either (an angle-bracket name with a "." or a "/"). The allowed directions
# are the table below, which docs/architecture.md describes.

cmake_minimum_required(VERSION 3.22)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<project root> -P check-layers.cmake")
endif()

# Layer folder, then the folders it may include from. "generated" is the
# build's own zephrix_version.h.
set(layers platform inifile theme optimizer cli ui ui/qt ui/win32)
set(may_use_platform  platform)
set(may_use_inifile   inifile platform)
set(may_use_theme     theme platform)
set(may_use_optimizer optimizer inifile platform)
set(may_use_cli       cli optimizer inifile theme platform generated)
set(may_use_ui        ui optimizer inifile theme platform generated)
set(may_use_ui/qt     ui/qt ui optimizer inifile theme platform generated)
set(may_use_ui/win32  ui/win32 ui optimizer inifile theme platform generated)
# The core, whose files include standard headers only (platform/ excepted).
set(standard_only inifile theme optimizer ui)

# The layer of an included path: its longest layer folder, "generated" for a
# bare file name.
function(layer_of include out)
  set(found "")
  foreach(layer IN LISTS layers)
    string(LENGTH "${layer}/" length)
    string(SUBSTRING "${include}" 0 ${length} head)
    if(head STREQUAL "${layer}/")
      set(found "${layer}")
    endif()
  endforeach()
  if(found STREQUAL "" AND NOT include MATCHES "/")
    set(found generated)
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(faults "")
set(checked 0)
foreach(layer IN LISTS layers)
  file(GLOB files LIST_DIRECTORIES false "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  foreach(file IN LISTS files)
    math(EXPR checked "${checked} + 1")
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(include "${CMAKE_MATCH_1}")
        layer_of("${include}" target)
        if(target STREQUAL "")
          list(APPEND faults "${name}: \"${include}\" belongs to no layer")
        elseif(NOT target IN_LIST may_use_${layer})
          list(APPEND faults "${name}: \"${include}\" reaches from ${layer}/ into ${target}/, which it may not use")
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>" AND layer IN_LIST standard_only)
        set(header "${CMAKE_MATCH_1}")
        if(header MATCHES "[./]")
          list(APPEND faults "${name}: <${header}> is no standard header (only platform/ and the views use the system)")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no source files found under ${SOURCE_DIR}")
endif()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "The layering is crossed:\n  ${text}")
endif()
message(STATUS "Layering kept: ${checked} files")

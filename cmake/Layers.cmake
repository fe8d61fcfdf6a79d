# The layers of src/ and the rooms inside them, each declared once. A declaration links its
# target, gives it the include root of its own folder, and adds a row to the table that the layer
# test checks every include of src/ against (PWB_LAYER_TABLE, written at the end of configuring).
#
# pwb_layer(<target> [USES <layer>...] [QT <module>...] [PKG <module>...])
#   The target of the folder whose CMakeLists.txt calls it; the layer is named by that folder
#   under src/ ("forms/controls"). It links the layers it uses, the Qt modules (Qt6::<module>) and
#   the system libraries that pkg-config knows by the PKG names, and may include those with their
#   rooms, whatever they may include, and itself. A layer uses
#   only layers declared before it, so the dependencies run one way. A second target of the same
#   folder adds its uses to the folder's row.
# pwb_room(<part> [USES <room>...])
#   A subfolder or a file of the calling layer's folder with a rule of its own: it may include what
#   its layer may and the rooms it names, declared before it. The rest of the layer's folder
#   includes no room.
#
# Every layer includes headers as "layer/Name.h". Each target's include root holds its own
# folder alone, so a header of a layer that the target does not link is not found.

set(PWB_LAYER_TABLE ${PROJECT_BINARY_DIR}/LayerTable.inc)

# Sets the row of a part, listed in the order of its first declaration.
function(_pwb_set_part part includes modules)
  list(REMOVE_DUPLICATES includes)
  list(REMOVE_DUPLICATES modules)
  set_property(GLOBAL PROPERTY PWB_PART_INCLUDES_${part} ${includes})
  set_property(GLOBAL PROPERTY PWB_PART_QT_${part} ${modules})
  get_property(parts GLOBAL PROPERTY PWB_PARTS)
  if(NOT part IN_LIST parts)
    set_property(GLOBAL APPEND PROPERTY PWB_PARTS ${part})
  endif()
endfunction()

function(pwb_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;QT;PKG")
  file(RELATIVE_PATH layer ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  get_property(includes GLOBAL PROPERTY PWB_PART_INCLUDES_${layer})
  get_property(modules GLOBAL PROPERTY PWB_PART_QT_${layer})
  set(links)
  foreach(used IN LISTS arg_USES)
    get_property(used_target GLOBAL PROPERTY PWB_LAYER_TARGET_${used})
    if(NOT used_target)
      message(FATAL_ERROR "${layer} uses ${used}, which is no layer declared before it")
    endif()
    get_property(used_includes GLOBAL PROPERTY PWB_PART_INCLUDES_${used})
    get_property(used_modules GLOBAL PROPERTY PWB_PART_QT_${used})
    # Its rooms are a rule inside it: a layer above may use them all.
    get_property(used_rooms GLOBAL PROPERTY PWB_ROOMS_${used})
    foreach(room IN LISTS used_rooms)
      if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${used}/${room})
        list(APPEND used_includes ${used}/${room})
      endif()
    endforeach()
    list(APPEND includes ${used_includes})
    list(APPEND modules ${used_modules})
    list(APPEND links ${used_target})
  endforeach()
  foreach(module IN LISTS arg_QT)
    list(APPEND modules Qt${module})
    list(APPEND links Qt6::${module})
  endforeach()
  if(arg_PKG)
    find_package(PkgConfig REQUIRED)
    string(MAKE_C_IDENTIFIER "pwb_pkg_${target}" found)
    # GLOBAL: the layers above link the target from their own folders.
    pkg_check_modules(${found} REQUIRED IMPORTED_TARGET GLOBAL ${arg_PKG})
    list(APPEND links PkgConfig::${found})
  endif()
  list(APPEND includes ${layer})

  get_property(declared GLOBAL PROPERTY PWB_LAYER_TARGET_${layer} SET)
  if(NOT declared)
    set_property(GLOBAL PROPERTY PWB_LAYER_TARGET_${layer} ${target})
  endif()
  _pwb_set_part(${layer} "${includes}" "${modules}")

  string(REPLACE "/" "_" root_name ${layer})
  set(root ${PROJECT_BINARY_DIR}/include_roots/${root_name})
  cmake_path(GET layer PARENT_PATH parent)
  file(MAKE_DIRECTORY ${root}/${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${layer} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(scope PRIVATE)
  else()
    set(scope PUBLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
  target_link_libraries(${target} ${scope} ${links} PRIVATE pwb_warnings)
endfunction()

function(pwb_room part)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES")
  file(RELATIVE_PATH layer ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${part})
    message(FATAL_ERROR "the room ${layer}/${part} is not there")
  endif()
  get_property(rooms GLOBAL PROPERTY PWB_ROOMS_${layer})
  get_property(includes GLOBAL PROPERTY PWB_PART_INCLUDES_${layer})
  get_property(modules GLOBAL PROPERTY PWB_PART_QT_${layer})
  foreach(used IN LISTS arg_USES)
    if(NOT used IN_LIST rooms)
      message(FATAL_ERROR "${layer}/${part} uses ${used}, which is no room declared before it")
    endif()
    list(APPEND includes ${layer}/${used})
  endforeach()
  list(APPEND includes ${layer}/${part})
  set_property(GLOBAL APPEND PROPERTY PWB_ROOMS_${layer} ${part})
  _pwb_set_part(${layer}/${part} "${includes}" "${modules}")
endfunction()

# A CMake list as a braced list of C++ strings.
function(_pwb_cpp_strings list out)
  if(list)
    list(JOIN list "\", \"" joined)
    set(${out} "{\"${joined}\"}" PARENT_SCOPE)
  else()
    set(${out} "{}" PARENT_SCOPE)
  endif()
endfunction()

function(_pwb_write_layer_table)
  get_property(parts GLOBAL PROPERTY PWB_PARTS)
  set(table "// Written by cmake/Layers.cmake from the pwb_layer and pwb_room lines: each part of\n")
  string(APPEND table "// src/, the parts it may include and the Qt modules it may include.\n")
  foreach(part IN LISTS parts)
    get_property(includes GLOBAL PROPERTY PWB_PART_INCLUDES_${part})
    get_property(modules GLOBAL PROPERTY PWB_PART_QT_${part})
    _pwb_cpp_strings("${includes}" includes)
    _pwb_cpp_strings("${modules}" modules)
    string(APPEND table "{\"${part}\", ${includes}, ${modules}},\n")
  endforeach()
  file(CONFIGURE OUTPUT ${PWB_LAYER_TABLE} CONTENT "${table}" @ONLY)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _pwb_write_layer_table)

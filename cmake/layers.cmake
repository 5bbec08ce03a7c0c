# Each layer of the program is a target of its own. Its include directory is a
# small folder in the build tree holding links to the source folders the layer
# shows, so a source file can include the headers of exactly the layers its
# target links: a mode that includes a host header, or a host file that
# includes a mode header, does not build.
#
#   kosaver_layer_headers(target PUBLIC|INTERFACE|PRIVATE [name=]folder...)
# Exposes each source folder (a path from the top of the tree, such as
# `host/portable`) under its own name, #include "host/portable/ticks.h", or
# under `name`: `host=host/public` shows only the host's public folder, and
# its headers keep their spelling, #include "host/quillon.h". The PRIVATE
# folders of a target are staged apart from the ones it shows its users.
#
# Each configure stages the folders afresh: a link an earlier configure made
# and no target asks for now would show its folder to whatever looks there.
file(GLOB_RECURSE kosaver_staged LIST_DIRECTORIES true ${CMAKE_BINARY_DIR}/layers/*)
foreach(staged ${kosaver_staged})
  if(IS_SYMLINK ${staged})
    file(REMOVE ${staged})
  endif()
endforeach()
function(kosaver_layer_headers target visibility)
  set(stage ${CMAKE_BINARY_DIR}/layers/${target})
  if(visibility STREQUAL "PRIVATE")
    string(APPEND stage ".private")
  endif()
  foreach(entry ${ARGN})
    if(entry MATCHES "^([^=]+)=(.+)$")
      set(name ${CMAKE_MATCH_1})
      set(folder ${CMAKE_MATCH_2})
    else()
      set(name ${entry})
      set(folder ${entry})
    endif()
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
      message(FATAL_ERROR "kosaver_layer_headers(${target}): no folder ${folder}")
    endif()
    set(link ${stage}/${name})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(IS_SYMLINK ${link})
      message(FATAL_ERROR "kosaver_layer_headers(${target}): ${name} is staged twice")
    endif()
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${link} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${visibility} ${stage})
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    add_dependencies(${target} layer_includes)
  endif()
endfunction()

# A quoted include is looked for beside the including file first, so
# `#include "../host/defsaverproc.h"` would reach past any include directory.
# Every build scans the sources and refuses an include whose path climbs out
# of its folder or starts at the root (cmake/layer_includes.cmake).
set(KOSAVER_LAYER_FOLDERS companions driver host modes resources saver softgdi tests tools web xdraw)
set(kosaver_scanned)
foreach(folder ${KOSAVER_LAYER_FOLDERS})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.c
       ${CMAKE_SOURCE_DIR}/${folder}/*.rc ${CMAKE_SOURCE_DIR}/${folder}/*.in)
  list(APPEND kosaver_scanned ${found})
endforeach()
set(kosaver_layer_stamp ${CMAKE_BINARY_DIR}/layers/includes.checked)
add_custom_command(OUTPUT ${kosaver_layer_stamp}
                   COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} "-DFOLDERS=${KOSAVER_LAYER_FOLDERS}"
                           -DSTAMP=${kosaver_layer_stamp} -P ${CMAKE_SOURCE_DIR}/cmake/layer_includes.cmake
                   DEPENDS ${kosaver_scanned} ${CMAKE_SOURCE_DIR}/cmake/layer_includes.cmake
                   COMMENT "Checking that no include reaches across layers by a relative path"
                   VERBATIM)
add_custom_target(layer_includes ALL DEPENDS ${kosaver_layer_stamp})

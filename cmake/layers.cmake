# Each layer of the program is a target of its own. Its include directory is a
# small folder in the build tree holding links to the layer's own source
# folders only, so a source file can include the headers of exactly the
# layers its target links: a mode that includes a host header, or a host
# file that includes a mode header, does not build.
#
#   kosaver_layer_headers(target PUBLIC|INTERFACE|PRIVATE folder...)
# Exposes the source folders (paths from the top of the tree, such as
# `host/portable`) under their own names: #include "host/portable/ticks.h".
function(kosaver_layer_headers target visibility)
  set(stage ${CMAKE_BINARY_DIR}/layers/${target})
  foreach(folder ${ARGN})
    get_filename_component(parent ${stage}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${stage}/${folder})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${stage}/${folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} ${visibility} ${stage})
endfunction()

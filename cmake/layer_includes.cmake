# Refuses every #include whose path climbs out of the including file's folder
# ("../host/quillon.h") or starts at the root: such a path reaches another
# layer's files past the include directories that keep the layers apart.
# Headers are named from the top of the tree instead ("host/quillon.h").
#   cmake -DROOT=DIR -DFOLDERS="a;b" [-DSTAMP=FILE] -P layer_includes.cmake
# Reports each offence as FILE:LINE: error: ..., and fails; on success touches STAMP.
if(NOT ROOT OR NOT FOLDERS)
  message(FATAL_ERROR "usage: cmake -DROOT=DIR -DFOLDERS=\"a;b\" [-DSTAMP=FILE] -P layer_includes.cmake")
endif()

set(offences 0)
foreach(folder ${FOLDERS})
  file(GLOB_RECURSE sources ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.c
       ${ROOT}/${folder}/*.rc ${ROOT}/${folder}/*.in)
  foreach(source ${sources})
    file(READ ${source} text)
    # Most files hold no such include: only those are read line by line.
    string(REPLACE "\\" "/" text "${text}")
    if(NOT text MATCHES "#[ \t]*include[ \t]*[\"<](/|[^\">\n]*\\.\\.)")
      continue()
    endif()
    # Brackets and semicolons would split or join list items; neither is
    # part of an include's path here.
    string(REGEX REPLACE "[][;]" "_" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">]")
        set(path ${CMAKE_MATCH_1})
        if(path MATCHES "(^|/)\\.\\.(/|$)" OR path MATCHES "^/")
          file(RELATIVE_PATH shown ${ROOT} ${source})
          message("${shown}:${number}: error: relative include \"${path}\" reaches across layers; "
                  "name the header from the top of the tree")
          math(EXPR offences "${offences} + 1")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(offences GREATER 0)
  message(FATAL_ERROR "${offences} include(s) reach across layers by a relative path")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()

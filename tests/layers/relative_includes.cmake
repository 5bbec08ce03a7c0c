# The include scan on a small tree of its own: each case a line of a source
# file, refused or let through.
#   cmake -DCHECK=cmake/layer_includes.cmake -DWORK=DIR -P relative_includes.cmake
file(REMOVE_RECURSE ${WORK})

# file (numbered by case), line text, refused
set(cases
  "modes/qix.cpp|#include \"../host/public/quillon.h\"|yes"
  "modes/qix.cpp|#include \"modes/mode.h\"|no"
  "modes/lisa.cpp|  #  include <../xdraw/Xapi.h>|yes"
  "saver/page.rc|#include \"..\\host\\public\\monitor_styles.h\"|yes"
  "saver/page.rc|#include \"page_resource.h\"|no"
  "saver/deep.h|#include \"host/../host/defsaverproc.h\"|yes"
  "saver/root.h|#include \"/work/host/defsaverproc.h\"|yes"
  "xdraw/names.h|#include \"xdraw/..names.h\"|no"
  "xdraw/text.cpp|const char* text = \"#include ../host\"|no")

# Every case goes after a few lines of brackets, semicolons and a blank line,
# so a refused line must be reported at line 5 of its file.
set(preamble "int a[2] = {1, 2};\n// [unbalanced\n\nfor (;;) {}\n")
set(index 0)
foreach(item ${cases})
  string(REPLACE "|" ";" fields "${item}")
  list(GET fields 0 file)
  list(GET fields 1 text)
  math(EXPR index "${index} + 1")
  get_filename_component(dir ${file} DIRECTORY)
  get_filename_component(stem ${file} NAME_WE)
  get_filename_component(ext ${file} EXT)
  set(path ${dir}/${stem}${index}${ext})
  file(WRITE ${WORK}/${path} "${preamble}${text}\n")
  list(APPEND paths ${path})
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} "-DFOLDERS=modes;saver;xdraw" -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(report "${out}${err}")

set(failures 0)
set(index 0)
foreach(item ${cases})
  string(REPLACE "|" ";" fields "${item}")
  list(GET fields 2 refused)
  list(GET paths ${index} path)
  math(EXPR index "${index} + 1")
  string(FIND "${report}" "${path}:5: error: relative include" at)
  if(refused STREQUAL "yes" AND at EQUAL -1)
    message("FAILED: ${path} was let through")
    math(EXPR failures "${failures} + 1")
  elseif(refused STREQUAL "no" AND NOT at EQUAL -1)
    message("FAILED: ${path} was refused")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(result EQUAL 0)
  message("FAILED: the scan passed a tree with relative includes")
  math(EXPR failures "${failures} + 1")
endif()

# A tree without them passes.
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/modes/qix.cpp "#include \"modes/mode.h\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} "-DFOLDERS=modes" -P ${CHECK} RESULT_VARIABLE clean)
if(NOT clean EQUAL 0)
  message("FAILED: the scan refused a tree without relative includes")
  math(EXPR failures "${failures} + 1")
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} failure(s); the scan said:\n${report}")
endif()
message("the scan refused every relative include and let the rest through")

# WebAssembly with Debian's emscripten, for the portable layers in a web page.
#
# Debian's emscripten runs its JavaScript tools with the machine's node. Two
# things go wrong with a node that is not Debian's own (such as node 20 from
# another repository), and both are handled here rather than in every script:
# - that node does not search Debian's module folder, where node-acorn lives,
#   so every link fails with "Cannot find module 'acorn'": every compile and
#   link runs with NODE_PATH naming that folder;
# - node 20 fetches the .wasm with its own fetch(), which takes no file path:
#   programs and tests run under node with --no-experimental-fetch. (emcmake
#   would also add --experimental-wasm-threads, which node 20 refuses; this
#   file is used without emcmake.)
# The cache in /usr/share/emscripten is frozen and holds no ports: nothing
# here may ask for SDL, libpng or another port.

set(KOSAVER_NODE_MODULES /usr/share/nodejs CACHE PATH "Debian's node module folder (node-acorn)")
find_program(KOSAVER_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KOSAVER_NODE};--no-experimental-fetch CACHE STRING
    "How programs of this build run on the build machine" FORCE)

set(ENV{NODE_PATH} ${KOSAVER_NODE_MODULES})
set(CMAKE_C_COMPILER_LAUNCHER env NODE_PATH=${KOSAVER_NODE_MODULES})
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=${KOSAVER_NODE_MODULES})
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=${KOSAVER_NODE_MODULES})
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=${KOSAVER_NODE_MODULES})

include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

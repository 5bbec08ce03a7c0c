# Cross-compiling for 32-bit Windows with Debian's mingw-w64.
#
# The tree itself uses the posix thread model: GoogleTest and the Windows tests
# need std::thread and std::mutex. The programs that ship (kosaver.scr and
# vantage.exe) are built in a sub-build with the win32 thread model
# (mingw-i686-win32.cmake), which keeps winpthreads, and with it imports that
# Windows XP lacks, out of them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TOOLCHAIN_PREFIX i686-w64-mingw32)
if(NOT KOSAVER_THREAD_MODEL)
  set(KOSAVER_THREAD_MODEL posix)
endif()

set(CMAKE_C_COMPILER ${TOOLCHAIN_PREFIX}-gcc-${KOSAVER_THREAD_MODEL})
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-${KOSAVER_THREAD_MODEL})
set(CMAKE_RC_COMPILER ${TOOLCHAIN_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# A static runtime (without -static the programs import libstdc++-6.dll), and
# a PE header that claims what the programs need: Windows XP (5.01).
set(KOSAVER_XP_LINK_FLAGS
    "-Wl,--major-subsystem-version,5,--minor-subsystem-version,1,--major-os-version,5,--minor-os-version,1")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ ${KOSAVER_XP_LINK_FLAGS}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ ${KOSAVER_XP_LINK_FLAGS}")

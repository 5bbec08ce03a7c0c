# The shipped programs: the same cross compiler with the win32 thread model
# (no winpthreads, so nothing newer than Windows XP is imported).
set(KOSAVER_THREAD_MODEL win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)

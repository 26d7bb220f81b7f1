# Cross-building the Windows program on Debian with mingw-w64 (the form with
# POSIX threads, for std::thread), 32-bit.
set(QV_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

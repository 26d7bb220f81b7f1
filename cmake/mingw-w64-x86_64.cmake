# Cross-building the Windows program on Debian with mingw-w64 (the form with
# POSIX threads, for std::thread), 64-bit.
set(QV_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

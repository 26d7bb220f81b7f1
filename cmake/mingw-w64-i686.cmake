# Cross-building the Windows program on Debian with mingw-w64 (the form with
# POSIX threads, for std::thread), 32-bit. Floating point on SSE2 as in the
# 64-bit program: x87's wider registers would round some results differently
# from the build that is tested.
set(QV_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

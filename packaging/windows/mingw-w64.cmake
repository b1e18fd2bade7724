# Debian's mingw-w64 for 64-bit Windows, its posix thread model (std::thread
# and std::mutex through winpthreads). The libraries cross-built from
# Debian's sources (tools/build-windows-libs.sh) are the only ones found.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUOR_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUOR_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUOR_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${QUOR_MINGW}-windres)
set(CMAKE_AR /usr/bin/${QUOR_MINGW}-ar)
set(CMAKE_RANLIB /usr/bin/${QUOR_MINGW}-ranlib)
set(CMAKE_STRIP /usr/bin/${QUOR_MINGW}-strip)
set(CMAKE_FIND_ROOT_PATH /usr/${QUOR_MINGW} ${QUOR_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

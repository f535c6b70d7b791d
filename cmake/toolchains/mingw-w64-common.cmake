# Shared part of the MinGW-w64 cross toolchains (Debian's g++-mingw-w64-*-posix).
# The including file sets BZ_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Windows)
# The posix thread model: std::thread and thread-safe statics through winpthreads,
# linked statically into every binary (see the project's link options).
set(CMAKE_C_COMPILER ${BZ_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BZ_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BZ_MINGW_TRIPLE}-windres)
set(CMAKE_DLLTOOL ${BZ_MINGW_TRIPLE}-dlltool)
set(CMAKE_OBJDUMP ${BZ_MINGW_TRIPLE}-objdump)
set(CMAKE_FIND_ROOT_PATH /usr/${BZ_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Tests and test discovery run the Windows programs under Wine, through a
# wrapper that keeps Wine's state inside the build tree and its chatter off.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)

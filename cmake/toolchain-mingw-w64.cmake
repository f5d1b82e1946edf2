# Cross build for 64-bit Windows with MinGW-w64. The -posix flavour is required: the default
# one's libstdc++ has no std::thread or std::mutex. Test programs run under Wine through
# tools/wine-run, in a throwaway prefix with code page 936.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZELVOR_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZELVOR_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZELVOR_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZELVOR_MINGW}-windres)
# Resource scripts are UTF-8 (they hold Chinese texts).
set(CMAKE_RC_FLAGS_INIT "-c 65001")

# Libraries and headers come from the MinGW-w64 tree only; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ZELVOR_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

get_filename_component(ZELVOR_WINE_RUN "${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${ZELVOR_WINE_RUN}")

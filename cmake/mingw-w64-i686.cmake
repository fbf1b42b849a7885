# Cross build for 32-bit Windows with Debian's mingw-w64 (i686, posix thread
# model: the win32 model has no std::mutex, which GoogleTest needs).
#
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DVAROLUNE_UI=OFF
#
# The programs are linked statically, so an .exe needs nothing but the
# system's own DLLs. Tests run under Wine when it is installed.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(VAROLUNE_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${VAROLUNE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VAROLUNE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VAROLUNE_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VAROLUNE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread go into the .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The tests (add_test, gtest discovery) start the .exe through Wine.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(VAROLUNE_WINE wine)
    if(VAROLUNE_WINE)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${VAROLUNE_WINE})
    endif()
endif()

# What the mingw-w64 toolchain files share: Debian's cross compilers with the
# posix thread model (the win32 model has no std::mutex, which GoogleTest
# needs), programs linked statically, tests started through Wine. The file
# that includes this one sets VAROLUNE_MINGW_TRIPLE, CMAKE_SYSTEM_PROCESSOR
# and VAROLUNE_WINE_NAME (the Wine loader that runs programs of its width).

set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${VAROLUNE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VAROLUNE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VAROLUNE_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VAROLUNE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread go into the .exe, so that it needs nothing
# but the system's own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Debian builds that runtime with debug information, which a release program
# would carry as part of its image: 340 KB in the program, which Wine reads
# into memory at every start (its sections are not aligned to pages). A
# release program goes without it; the symbol table, which is not loaded,
# stays for backtraces.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-Wl,--strip-debug")
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL_INIT "-Wl,--strip-debug")

# The tests (add_test, gtest discovery) start the .exe through Wine. They are
# listed when ctest runs rather than after the link, so that building needs
# no Wine: a host that cannot run a width still builds it.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    # Debian keeps the loaders in /usr/lib/wine (package wine64 or wine32).
    # The tests start them through tests/support/wine, which turns off the
    # randomisation of the address space that now and then keeps a Windows
    # program from starting under Debian's Wine, and which takes the loader
    # from an i386 root (scripts/i386-root.sh) where the stage names one: a
    # host without 32-bit Wine still runs the 32-bit tests.
    get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR
                           ${CMAKE_CURRENT_LIST_DIR}/../tests/support/wine/${VAROLUNE_WINE_NAME} ABSOLUTE)
endif()

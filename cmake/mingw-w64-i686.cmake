# Cross build for 32-bit Windows with Debian's mingw-w64 (i686):
#
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DVAROLUNE_UI=OFF
#
# The tests run under 32-bit Wine (Debian: wine32): the host's, else an i386
# root's (scripts/i386-root.sh).

set(VAROLUNE_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(VAROLUNE_WINE_NAME wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# Cross build for 64-bit Windows with Debian's mingw-w64 (x86-64):
#
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DVAROLUNE_UI=OFF
#
# The tests run under 64-bit Wine (Debian: wine64).

set(VAROLUNE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(VAROLUNE_WINE_NAME wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

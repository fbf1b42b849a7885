# GoogleTest for a cross build: the target has no installed GoogleTest, so it
# is built here from Debian's sources (package googletest). Afterwards the
# usual GTest::gtest, GTest::gtest_main, GTest::gmock and GTest::gmock_main
# targets exist, and find_package(GTest) finds this build instead of the
# host's libraries. A native build keeps using find_package(GTest).

if(NOT CMAKE_CROSSCOMPILING)
    return()
endif()

set(VAROLUNE_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources to build for the target")

if(NOT TARGET gtest)
    if(NOT EXISTS "${VAROLUNE_GTEST_SOURCE_DIR}/CMakeLists.txt")
        message(FATAL_ERROR "GoogleTest sources not found in ${VAROLUNE_GTEST_SOURCE_DIR} (apt-get install googletest)")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(gtest_system)
    if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.25)
        set(gtest_system SYSTEM)  # its headers warn under -Wpedantic
    endif()
    add_subdirectory("${VAROLUNE_GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL ${gtest_system})
endif()

foreach(lib gtest gtest_main gmock gmock_main)
    if(TARGET ${lib} AND NOT TARGET GTest::${lib})
        add_library(GTest::${lib} ALIAS ${lib})
    endif()
endforeach()

# A package configuration that only names the targets above, so that a later
# find_package(GTest) (FindGTest tries the config first) settles on them.
file(STRINGS "${VAROLUNE_GTEST_SOURCE_DIR}/CMakeLists.txt" gtest_version_line
     REGEX "set\\(GOOGLETEST_VERSION [0-9.]+\\)")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" gtest_version "${gtest_version_line}")
set(VAROLUNE_GTEST_CONFIG_DIR "${CMAKE_BINARY_DIR}/gtest-config")
file(WRITE "${VAROLUNE_GTEST_CONFIG_DIR}/GTestConfig.cmake"
    "# Generated: GoogleTest is built in this tree from sources.\n"
    "set(GTest_FOUND TRUE)\n")
file(WRITE "${VAROLUNE_GTEST_CONFIG_DIR}/GTestConfigVersion.cmake"
    "set(PACKAGE_VERSION ${gtest_version})\n"
    "set(PACKAGE_VERSION_COMPATIBLE TRUE)\n"
    "if(PACKAGE_FIND_VERSION VERSION_EQUAL PACKAGE_VERSION)\n"
    "  set(PACKAGE_VERSION_EXACT TRUE)\n"
    "endif()\n")
set(GTest_DIR "${VAROLUNE_GTEST_CONFIG_DIR}" CACHE PATH "GoogleTest package configuration" FORCE)

# The Windows installer, made with makensis from installer.nsi: the target
# `installer` (part of the default build when makensis is found) writes
#   quenwick-varolune-<version>-setup.exe       for 32-bit Windows (the one to ship)
#   quenwick-varolune-<version>-x64-setup.exe   for 64-bit Windows
# into the build directory, with the program, the project's version, and the
# program's icon, name and maker as the build made them from the forms; it
# installs nothing on a Windows older than the program's oldest
# (cmake/OldestWindows.cmake).
# Beside it, windows-files.txt names the program, the installer, the version
# and the key of the Add/Remove Programs entry (under HKCU) for the scripts
# that use them (scripts/windows-user-test.sh, scripts/windows-screenshots.sh).
#
# Included from windows/CMakeLists.txt, where the generated icon and form
# resources are made. Not done here: signing, or an installer for all users.

set(program_target quenwick-varolune)
set(program_icon "${generated}/varolune.ico")
set(program_names "${VAROLUNE_FORM_RESOURCES}")
# The key of the Add/Remove Programs entry, under HKCU: the installer writes
# it, the uninstaller removes it. It stays the same across versions, so that
# a new installation finds the folder of the one before.
set(uninstall_key "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QuenwickVarolune")

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(nsis_target amd64-unicode)
    set(setup_suffix -x64-setup.exe)
else()
    set(nsis_target x86-unicode)
    set(setup_suffix -setup.exe)
endif()
set(setup "${CMAKE_BINARY_DIR}/${program_target}-${PROJECT_VERSION}${setup_suffix}")

# The version resource wants four numbers.
set(version_quad "${PROJECT_VERSION_MAJOR}")
foreach(part MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
        string(APPEND version_quad ".0")
    else()
        string(APPEND version_quad ".${PROJECT_VERSION_${part}}")
    endif()
endforeach()

file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/windows-files.txt" CONTENT
"program=$<TARGET_FILE:${program_target}>
installer=${setup}
version=${PROJECT_VERSION}
uninstall_key=${uninstall_key}
")

find_program(VAROLUNE_MAKENSIS makensis)
if(NOT VAROLUNE_MAKENSIS)
    message(STATUS "makensis not found: no Windows installer (Debian package: nsis)")
    return()
endif()

add_custom_command(OUTPUT "${setup}"
    COMMAND "${VAROLUNE_MAKENSIS}" -V2 -WX
        "-DTARGET=${nsis_target}"
        "-DPROGRAM=$<TARGET_FILE:${program_target}>"
        "-DPROGRAM_NAME=$<TARGET_FILE_NAME:${program_target}>"
        "-DNAMES=${program_names}"
        "-DVERSION=${PROJECT_VERSION}"
        "-DARP_KEY=${uninstall_key}"
        "-DVERSION_QUAD=${version_quad}"
        "-DICON=${program_icon}"
        "-DOUTFILE=${setup}"
        "-DOLDEST_WINDOWS=${VAROLUNE_OLDEST_WINDOWS}"
        "-DOLDEST_WINDOWS_MAJOR=${VAROLUNE_OLDEST_WINDOWS_MAJOR}"
        "-DOLDEST_WINDOWS_MINOR=${VAROLUNE_OLDEST_WINDOWS_MINOR}"
        "${CMAKE_CURRENT_SOURCE_DIR}/installer.nsi"
    DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/installer.nsi" "${program_icon}" "${program_names}" ${program_target}
    COMMENT "Making the installer ${setup}"
    VERBATIM)
add_custom_target(installer ALL DEPENDS "${setup}")

# The oldest Windows the Windows program runs on: the one home of that fact.
#
# Windows Vista (NT 6.0). The runtime linked into every program, Debian 12's
# mingw-w64 with the posix thread model (winpthreads), imports GetTickCount64
# from kernel32.dll at load time, and Windows XP has no such function, so no
# program of this build would even start there. Nothing else that the
# runtime (libstdc++, libgcc, winpthreads, the CRT) or the program imports is
# newer than Windows XP.
#
# From it come, in a build for Windows:
#  - _WIN32_WINNT and WINVER for every compile, so that the headers hide what
#    is newer;
#  - the subsystem and OS version in the PE header of every program;
#  - the manifest's supportedOS list, from that Windows up to Windows 10 and
#    11 (varolune_windows_manifest);
#  - the installer's refusal of older systems (windows/installer.cmake).
# scripts/check-windows-exe.sh reads the version and the list of Ids below
# from this file to check a built program; README.md names the Windows.
#
# Not done here: the compilers and how they link (cmake/mingw-w64-*.cmake).

set(VAROLUNE_OLDEST_WINDOWS "Windows Vista")
set(VAROLUNE_OLDEST_WINDOWS_VERSION 6.0)

# Every Windows a manifest can say the program was made for, oldest first:
# its version, then the Id of its supportedOS entry. Windows 11 has the Id of
# Windows 10.
set(VAROLUNE_WINDOWS_SUPPORTED_OS
    "6.0 {e2011457-1546-43c5-a5fe-008deee3d3f0}"    # Windows Vista
    "6.1 {35138b9a-5d96-4fbd-8e2d-a2440225f93a}"    # Windows 7
    "6.2 {4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"    # Windows 8
    "6.3 {1f676c76-80e1-4239-95bb-83d0f6d0da78}"    # Windows 8.1
    "10.0 {8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"   # Windows 10 and 11
)

string(REGEX MATCH "^([0-9]+)\\.([0-9]+)$" _varolune_version "${VAROLUNE_OLDEST_WINDOWS_VERSION}")
if(NOT _varolune_version)
    message(FATAL_ERROR "VAROLUNE_OLDEST_WINDOWS_VERSION is ${VAROLUNE_OLDEST_WINDOWS_VERSION}, not MAJOR.MINOR")
endif()
set(VAROLUNE_OLDEST_WINDOWS_MAJOR ${CMAKE_MATCH_1})
set(VAROLUNE_OLDEST_WINDOWS_MINOR ${CMAKE_MATCH_2})
# _WIN32_WINNT's form, two hexadecimal digits each: 0x0600 for 6.0.
set(VAROLUNE_OLDEST_WINNT 0x)
foreach(_varolune_part ${VAROLUNE_OLDEST_WINDOWS_MAJOR} ${VAROLUNE_OLDEST_WINDOWS_MINOR})
    math(EXPR _varolune_part "0x100 + ${_varolune_part}" OUTPUT_FORMAT HEXADECIMAL)  # 0x106: its last two digits
    string(SUBSTRING "${_varolune_part}" 3 2 _varolune_part)
    string(APPEND VAROLUNE_OLDEST_WINNT ${_varolune_part})
endforeach()

set(VAROLUNE_OLDEST_WINDOWS_DEFINITIONS _WIN32_WINNT=${VAROLUNE_OLDEST_WINNT} WINVER=${VAROLUNE_OLDEST_WINNT})
set(VAROLUNE_OLDEST_WINDOWS_LINK_OPTIONS
    "-Wl,--major-os-version,${VAROLUNE_OLDEST_WINDOWS_MAJOR},--minor-os-version,${VAROLUNE_OLDEST_WINDOWS_MINOR}"
    "-Wl,--major-subsystem-version,${VAROLUNE_OLDEST_WINDOWS_MAJOR},--minor-subsystem-version,${VAROLUNE_OLDEST_WINDOWS_MINOR}")

if(WIN32)
    add_compile_definitions(${VAROLUNE_OLDEST_WINDOWS_DEFINITIONS})
    add_link_options(${VAROLUNE_OLDEST_WINDOWS_LINK_OPTIONS})
endif()

# varolune_windows_manifest(TEMPLATE OUTPUT): OUTPUT is TEMPLATE with
# @VAROLUNE_SUPPORTED_OS@ replaced by a supportedOS entry for each Windows
# from the oldest on.
function(varolune_windows_manifest template output)
    set(entries "")
    foreach(entry IN LISTS VAROLUNE_WINDOWS_SUPPORTED_OS)
        separate_arguments(entry)
        list(GET entry 0 version)
        list(GET entry 1 id)
        if(version VERSION_GREATER_EQUAL VAROLUNE_OLDEST_WINDOWS_VERSION)
            string(APPEND entries "      <supportedOS Id=\"${id}\"/>\n")
        endif()
    endforeach()
    string(STRIP "${entries}" VAROLUNE_SUPPORTED_OS)
    configure_file(${template} ${output} @ONLY)
endfunction()

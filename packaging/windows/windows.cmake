# The Windows program: the show, the emulated PC and the hosts cross-built
# with mingw-w64 against the static libraries of tools/build-windows-libs.sh
# (QUOR_WINDOWS_PREFIX), into one quordemo.exe with its resources appended by
# the native packer (QUOR_PACKER). Configured by `make windows`.
foreach(v QUOR_WINDOWS_PREFIX QUOR_PACKER)
  if(NOT ${v})
    message(FATAL_ERROR "the Windows build needs ${v} (run `make windows`)")
  endif()
endforeach()
set(P ${QUOR_WINDOWS_PREFIX})
# One .exe that needs no DLL beside it: the compiler's and the thread
# library's runtimes linked in.
add_link_options(-static -static-libgcc -static-libstdc++)
# libxmp's header imports its functions from a DLL unless told they are
# linked in; localtime_r is there with the POSIX thread-safe functions.
add_compile_definitions(BUILDING_STATIC WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE
  _POSIX_THREAD_SAFE_FUNCTIONS=200112L _WIN32_WINNT=0x0A00)

add_library(win_zlib STATIC IMPORTED)
set_target_properties(win_zlib PROPERTIES IMPORTED_LOCATION ${P}/lib/libz.a
  INTERFACE_INCLUDE_DIRECTORIES ${P}/include)
add_library(win_png STATIC IMPORTED)
set_target_properties(win_png PROPERTIES IMPORTED_LOCATION ${P}/lib/libpng16.a
  INTERFACE_LINK_LIBRARIES win_zlib)
add_library(win_xmp STATIC IMPORTED)
set_target_properties(win_xmp PROPERTIES IMPORTED_LOCATION ${P}/lib/libxmp.a)

# Each source of the native build that has a POSIX and a Windows side is
# taken on its Windows side.
function(quor_windows_sources out)
  file(GLOB found CONFIGURE_DEPENDS ${ARGN})
  list(FILTER found EXCLUDE REGEX "_posix\\.cpp$")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

quor_windows_sources(QUOR_PLATFORM_SOURCES platform/*.cpp)
add_library(quorplatform STATIC ${QUOR_PLATFORM_SOURCES})
target_include_directories(quorplatform PUBLIC ${CMAKE_SOURCE_DIR} ${P}/include)
target_link_libraries(quorplatform PUBLIC win_zlib -lshell32 -lole32 -luuid)
# Data is looked for beside the program, then in the current directory;
# there is no installed data directory.
set_source_files_properties(platform/pc.cpp PROPERTIES COMPILE_DEFINITIONS QUORDEMO_DATA_DIR="")

add_subdirectory(host/render)

quor_windows_sources(QUOR_SHOW_SOURCES
  demo/*.cpp effects/*.cpp video/*.cpp resources/*.cpp music/*.cpp)
add_library(quorshow STATIC ${QUOR_SHOW_SOURCES})
target_link_libraries(quorshow PUBLIC quorplatform win_xmp)

# The host core as on Linux, with the Windows sides of the signals and of
# the ffmpeg child.
quor_windows_sources(QUOR_CORE_SOURCES host/*.cpp host/record/*.cpp host/terminal/*.cpp)
list(REMOVE_ITEM QUOR_CORE_SOURCES ${CMAKE_SOURCE_DIR}/host/signals.cpp)
list(APPEND QUOR_CORE_SOURCES ${CMAKE_SOURCE_DIR}/host/web/dom_keys.cpp)
add_library(quorhost_core STATIC ${QUOR_CORE_SOURCES})
target_compile_definitions(quorhost_core PRIVATE QUORDEMO_VERSION="${PROJECT_VERSION}")
target_link_libraries(quorhost_core PUBLIC quorplatform quorrender win_png)

# SDL2 as its static library wants to be linked (its pkg-config file's
# private libraries: the system's own DLLs).
add_library(win_sdl2 INTERFACE)
target_include_directories(win_sdl2 INTERFACE ${P}/include/SDL2)
target_compile_definitions(win_sdl2 INTERFACE SDL_MAIN_HANDLED)
target_link_libraries(win_sdl2 INTERFACE ${P}/lib/libSDL2.a -lm -lkernel32 -luser32 -lgdi32
  -lwinmm -limm32 -lole32 -loleaut32 -lversion -luuid -ladvapi32 -lsetupapi -lshell32)

# The person's host: the window (without its X11 link and GL probe, and
# without the start beside the dialog, which is the X server's), the audio
# device, the console, the host that puts them together and the choice of host,
# as on Linux.
quor_windows_sources(QUOR_WINDOW_SOURCES host/window/*.cpp host/sound/*.cpp host/console/*.cpp
  host/interactive/*.cpp host/windows/*.cpp)
list(FILTER QUOR_WINDOW_SOURCES EXCLUDE REGEX
  "/(x11_output|x11_image_output|x11_atoms|gl_probe|window_start)\\.cpp$")
# The window's icon, cut from the title picture by the build machine's
# gen_icon (QUOR_GEN_ICON, from the native build).
if(NOT QUOR_GEN_ICON)
  message(FATAL_ERROR "the Windows build needs QUOR_GEN_ICON (run `make windows`)")
endif()
set(QUOR_ICON_SOURCE ${CMAKE_BINARY_DIR}/window_icon_pixels.cpp)
add_custom_command(OUTPUT ${QUOR_ICON_SOURCE}
  COMMAND ${QUOR_GEN_ICON} ${CMAKE_SOURCE_DIR}/data/QUORDEMO.PCX --source ${QUOR_ICON_SOURCE} 32 64
  DEPENDS ${QUOR_GEN_ICON} ${CMAKE_SOURCE_DIR}/data/QUORDEMO.PCX
  VERBATIM)
add_library(quorhost STATIC ${QUOR_WINDOW_SOURCES} ${QUOR_ICON_SOURCE})
target_link_libraries(quorhost PUBLIC quorhost_core win_sdl2)
set_source_files_properties(host/window/window_icon.cpp PROPERTIES
  COMPILE_DEFINITIONS QUOR_DESKTOP_ID="org.quordemo.quordemo")
# The audio device's quiet stderr opens /dev/null, which Windows has not:
# there is nothing to quiet (SDL's Windows drivers do not complain there).
set_source_files_properties(host/sound/sdl_audio.cpp PROPERTIES COMPILE_DEFINITIONS O_CLOEXEC=0)

add_executable(quordemo-bare app/main.cpp)
target_link_libraries(quordemo-bare PRIVATE quorshow quorhost)

# The tests' stand-in for a shell in the console (tests/windows/); not in the zip.
add_executable(console-shell tests/windows/console_shell.cpp)
target_link_options(console-shell PRIVATE -municode)

set(QUOR_RESOURCES
  ${CMAKE_SOURCE_DIR}/data/QUORDEMO.FNT
  ${CMAKE_SOURCE_DIR}/data/QUORDEMO.PCX
  ${CMAKE_SOURCE_DIR}/data/QUORDEMO.TXT)
# Stripped before the container is appended: stripping afterwards would cut
# it off.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/quordemo.exe
  COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${CMAKE_BINARY_DIR}/quordemo-stripped.exe
    $<TARGET_FILE:quordemo-bare>
  COMMAND ${QUOR_PACKER} ${CMAKE_BINARY_DIR}/quordemo-stripped.exe ${QUOR_RESOURCES}
    -o ${CMAKE_BINARY_DIR}/quordemo.exe
  DEPENDS quordemo-bare ${QUOR_PACKER} ${QUOR_RESOURCES}
  COMMENT "Appending the resource container"
  VERBATIM)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/Quordemo.mod
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/Quordemo.mod ${CMAKE_BINARY_DIR}/Quordemo.mod
  DEPENDS ${CMAKE_SOURCE_DIR}/data/Quordemo.mod)
add_custom_target(program ALL DEPENDS ${CMAKE_BINARY_DIR}/quordemo.exe ${CMAKE_BINARY_DIR}/Quordemo.mod)

# The zip a person unpacks: the program, its music beside it, a README in
# Windows line ends and the licences of what the program carries.
set(QUOR_ZIP_NAME quordemo-${PROJECT_VERSION}-win64)
set(QUOR_ZIP_DIR ${CMAKE_BINARY_DIR}/zip/${QUOR_ZIP_NAME})
# Read when configuring; a change of it configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/packaging/windows/README.txt)
file(READ ${CMAKE_SOURCE_DIR}/packaging/windows/README.txt QUOR_README)
string(REPLACE "@VERSION@" "${PROJECT_VERSION}" QUOR_README "${QUOR_README}")
string(REPLACE "\n" "\r\n" QUOR_README "${QUOR_README}")
file(WRITE ${CMAKE_BINARY_DIR}/README.txt "${QUOR_README}")
# The C runtime's start-up and the thread library come from mingw-w64.
configure_file(/usr/share/doc/mingw-w64-common/copyright ${CMAKE_BINARY_DIR}/licences/mingw-w64.txt
  COPYONLY)
set(QUOR_LICENCES ${P}/licences/SDL2.txt ${P}/licences/libxmp.txt ${P}/licences/libpng.txt
  ${P}/licences/zlib.txt ${CMAKE_BINARY_DIR}/licences/mingw-w64.txt)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${QUOR_ZIP_NAME}.zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUOR_ZIP_DIR}/licences
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/quordemo.exe ${CMAKE_BINARY_DIR}/Quordemo.mod
    ${CMAKE_BINARY_DIR}/README.txt ${QUOR_ZIP_DIR}/
  COMMAND ${CMAKE_COMMAND} -E copy ${QUOR_LICENCES} ${QUOR_ZIP_DIR}/licences/
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip
    ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/${QUOR_ZIP_NAME}.zip --format=zip ${QUOR_ZIP_NAME}
  DEPENDS ${CMAKE_BINARY_DIR}/quordemo.exe ${CMAKE_BINARY_DIR}/Quordemo.mod
    ${CMAKE_BINARY_DIR}/README.txt ${QUOR_LICENCES}
  COMMENT "Packing ${QUOR_ZIP_NAME}.zip"
  VERBATIM)
add_custom_target(zip ALL DEPENDS ${CMAKE_BINARY_DIR}/${QUOR_ZIP_NAME}.zip)

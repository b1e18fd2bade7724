# The web page: the show and the emulated PC compiled unchanged with
# emscripten, on the web host, into a static site (index.html, quordemo.js,
# quordemo.wasm, quordemo.data, the web app manifest, its icons and the
# service worker that keeps them for offline). Configured by `make web`,
# which hands over the wasm libraries (QUOR_WEB_PREFIX, from
# tools/build-web-libs.sh), the native packer (QUOR_PACKER) and icon cutter
# (QUOR_GEN_ICON), and the site's directory (QUOR_SITE_DIR).
foreach(v QUOR_WEB_PREFIX QUOR_PACKER QUOR_GEN_ICON QUOR_SITE_DIR)
  if(NOT ${v})
    message(FATAL_ERROR "the web build needs ${v} (run `make web`)")
  endif()
endforeach()

# The program's own main, the emulated PC and the show as they are; of the
# host core what the page uses; the web host.
file(GLOB QUOR_WEB_SOURCES CONFIGURE_DEPENDS
  platform/*.cpp demo/*.cpp effects/*.cpp video/*.cpp resources/*.cpp music/*.cpp host/web/*.cpp
  host/render/*.cpp)
list(FILTER QUOR_WEB_SOURCES EXCLUDE REGEX "_windows\\.cpp$")
list(APPEND QUOR_WEB_SOURCES app/main.cpp
  host/options.cpp host/settings_file.cpp host/usage_tables.cpp host/keyscript.cpp host/record/framelog.cpp host/scripted_keys.cpp host/card_stream.cpp
  host/record/wav_writer.cpp host/record/wav_recording.cpp host/record/sound_timeline.cpp host/record/outputs.cpp)

add_executable(quordemo ${QUOR_WEB_SOURCES})
# The standard headers emscripten 3.1.6's libc++ lacks.
target_include_directories(quordemo SYSTEM BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/host/web/compat)
target_include_directories(quordemo PRIVATE ${CMAKE_SOURCE_DIR} ${QUOR_WEB_PREFIX}/include)
target_compile_definitions(quordemo PRIVATE QUORDEMO_VERSION="${PROJECT_VERSION}"
  QUORDEMO_DATA_DIR="/")
# Built for size as one unit: the page is a download (the show's own work is
# a few per cent of the page's time, measured the same either way).
target_compile_options(quordemo PRIVATE -fexceptions -flto -Os)
# xmp.h includes emscripten.h inside its extern "C" block when built for
# emscripten, where the header's C++ templates cannot be; included first, it
# is not included again there.
file(GLOB QUOR_XMP_USERS CONFIGURE_DEPENDS music/*.cpp)
set_source_files_properties(${QUOR_XMP_USERS} PROPERTIES COMPILE_OPTIONS "-include;emscripten.h")

# The page's data: the resources as the container they are on Linux, packed
# behind a stub where the program would be, opened as the program's own file;
# the module beside it in the current directory.
set(QUOR_RESOURCES
  ${CMAKE_SOURCE_DIR}/data/QUORDEMO.FNT
  ${CMAKE_SOURCE_DIR}/data/QUORDEMO.PCX
  ${CMAKE_SOURCE_DIR}/data/QUORDEMO.TXT)
set(QUOR_IMAGE ${CMAKE_BINARY_DIR}/quordemo.img)
file(WRITE ${CMAKE_BINARY_DIR}/stub.txt "quordemo in a web page: the resources follow.\n")
add_custom_command(OUTPUT ${QUOR_IMAGE}
  COMMAND ${QUOR_PACKER} ${CMAKE_BINARY_DIR}/stub.txt ${QUOR_RESOURCES} -o ${QUOR_IMAGE}
  DEPENDS ${QUOR_PACKER} ${QUOR_RESOURCES}
  COMMENT "Packing the page's resource container")
set(QUOR_MODULE ${CMAKE_SOURCE_DIR}/data/Quordemo.mod)
add_custom_target(web-data DEPENDS ${QUOR_IMAGE})
add_dependencies(quordemo web-data)

set_target_properties(quordemo PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${QUOR_SITE_DIR}
  SUFFIX ".js"
  LINK_DEPENDS "${CMAKE_SOURCE_DIR}/host/web/page.js;${CMAKE_SOURCE_DIR}/host/web/touch.js;${QUOR_IMAGE};${QUOR_MODULE}")
target_link_options(quordemo PRIVATE
  -Os
  -flto
  -fexceptions
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=33554432
  -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=[stringToUTF8,UTF8ToString]
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/host/web/page.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/host/web/touch.js"
  "SHELL:--preload-file ${QUOR_IMAGE}@/proc/self/exe"
  "SHELL:--preload-file ${QUOR_MODULE}@/Quordemo.mod")
target_link_libraries(quordemo PRIVATE ${QUOR_WEB_PREFIX}/lib/libxmp.a ${QUOR_WEB_PREFIX}/lib/libz.a)

add_custom_command(TARGET quordemo POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/host/web/index.html
    ${CMAKE_SOURCE_DIR}/host/web/manifest.webmanifest ${QUOR_SITE_DIR})

# For offline and for installing: the service worker (its cache named for the
# version) and the icons, cut from the title picture as the desktop entry's.
configure_file(${CMAKE_SOURCE_DIR}/host/web/service_worker.js.in
  ${QUOR_SITE_DIR}/service_worker.js @ONLY)
foreach(size 192 512)
  set(icon ${QUOR_SITE_DIR}/icon-${size}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${QUOR_GEN_ICON} ${CMAKE_SOURCE_DIR}/data/QUORDEMO.PCX ${size} ${icon}
    DEPENDS ${QUOR_GEN_ICON} ${CMAKE_SOURCE_DIR}/data/QUORDEMO.PCX
    VERBATIM)
  list(APPEND QUOR_WEB_ICONS ${icon})
endforeach()
add_custom_target(web-icons ALL DEPENDS ${QUOR_WEB_ICONS})

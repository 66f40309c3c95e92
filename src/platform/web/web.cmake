# web.cmake: the browser build's own targets, included by the top-level CMakeLists.txt under
# emscripten. Everything lands in the build folder, which is the page a static server serves:
#   index.html and page.js      the page, our own (not emscripten's shell); page.js is the
#                               page's modules bundled into one script (KEST_WEB_PAGE_FILES)
#   kestrovan.js, kestrovan.wasm the game; kestrovan.wasm.gz the same, gzipped, which the page
#                               fetches where the browser can unpack it
#   kestrovan.data(.js)         the pictures (image/ of KEST_CONTENT_DIR at /kestrovan) and
#                               their loader; kestrovan.data.gz the package gzipped
#   content/songs/SONG.pack     each song's charts and sounds (scripts/web-content.sh)
#   manifest.webmanifest, icon-192.png, icon-512.png   what a browser needs to install the page
#   sw.js                       the service worker that keeps the page playable offline
#   kestrovan-replay.js/.wasm   the replay tool for node, reading the host's files

if(NOT KEST_CONTENT_DIR)
  message(FATAL_ERROR "The browser build packages the content of a Linux build: set KEST_CONTENT_DIR")
endif()

set(KEST_WEB_PAGE_DIR ${CMAKE_CURRENT_LIST_DIR}/page)

# Where the page mounts the browser's storage as the game's data folder: the game is compiled
# with it and index.html carries it to the page, so it is written down once.
set(KEST_WEB_DATA_DIR /kestrovan-data)
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/process.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             KEST_WEB_DATA_DIR="${KEST_WEB_DATA_DIR}")

# The page's files, as the page serves them; the service worker keeps the same list.
set(KEST_WEB_PAGE_FILES index.html page.js manifest.webmanifest)
configure_file(${KEST_WEB_PAGE_DIR}/index.html ${CMAKE_BINARY_DIR}/index.html @ONLY)
configure_file(${KEST_WEB_PAGE_DIR}/manifest.webmanifest ${CMAKE_BINARY_DIR}/manifest.webmanifest
               COPYONLY)
# The page's code is written as modules (page.js imports the others) and served as one classic
# script, bundled by esbuild (Debian's): a browser keeps the compiled code of a classic script its
# service worker cached at install and uses it from the second visit on, while modules are
# compiled again then, one request each (bench/README.md has the figures). "use strict" keeps the
# modules' strict rules for the bundle.
set(KEST_WEB_PAGE_MODULES page.js state.js status.js lock.js storage.js keys.js frames.js loader.js
    memory.js layout.js touch-zones.js sound.js content.js songs.js)
list(TRANSFORM KEST_WEB_PAGE_MODULES PREPEND ${KEST_WEB_PAGE_DIR}/)
find_program(KEST_ESBUILD esbuild REQUIRED NO_CMAKE_FIND_ROOT_PATH)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/page.js
  COMMAND ${KEST_ESBUILD} ${KEST_WEB_PAGE_DIR}/page.js --bundle --format=iife --log-level=warning
          "--banner:js=\"use strict\";" --outfile=${CMAKE_BINARY_DIR}/page.js
  DEPENDS ${KEST_WEB_PAGE_MODULES}
  COMMENT "Bundling the page's modules"
  VERBATIM)
add_custom_target(web_page ALL DEPENDS ${CMAKE_BINARY_DIR}/page.js)
list(JOIN KEST_WEB_PAGE_FILES "\n" KEST_WEB_PAGE_LIST)
file(WRITE ${CMAKE_BINARY_DIR}/page-files.txt "${KEST_WEB_PAGE_LIST}\n")

# The content: the browser's copy of the Linux build's (scripts/web-content.sh): the same pictures
# and charts, and every sound as Ogg Vorbis under its WAV name, which SDL_mixer decodes into the
# same kind of samples. The pictures are the package emscripten's packager makes, loaded before
# the game starts (all the title needs); each song's folder is one file, content/songs/SONG.pack,
# which the page fetches after the title is shown (content.js).
find_program(KEST_EMCC emcc REQUIRED)
get_filename_component(KEST_EMCC_REAL ${KEST_EMCC} REALPATH)
get_filename_component(KEST_EMSCRIPTEN_ROOT ${KEST_EMCC_REAL} DIRECTORY)
find_file(KEST_FILE_PACKAGER file_packager.py
          HINTS ${EMSCRIPTEN_ROOT_PATH}/tools ${KEST_EMSCRIPTEN_ROOT}/tools /usr/share/emscripten/tools
          REQUIRED NO_CMAKE_FIND_ROOT_PATH)
find_program(KEST_PYTHON NAMES python3 HINTS /usr/bin REQUIRED NO_CMAKE_FIND_ROOT_PATH)
file(GLOB_RECURSE KEST_WEB_CONTENT CONFIGURE_DEPENDS ${KEST_CONTENT_DIR}/image/* ${KEST_CONTENT_DIR}/sound/*)
set(KEST_WEB_CONTENT_SCRIPT ${CMAKE_SOURCE_DIR}/scripts/web-content.sh)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/content.stamp
  COMMAND bash ${KEST_WEB_CONTENT_SCRIPT} ${KEST_CONTENT_DIR} ${CMAKE_BINARY_DIR}/content
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/content.stamp
  DEPENDS ${KEST_WEB_CONTENT} ${KEST_CONTENT_DIR}/content.stamp ${KEST_WEB_CONTENT_SCRIPT}
  COMMENT "Encoding the sounds and packing the songs for the page")
# The package and the game's code also go out gzipped (kestrovan.data.gz, kestrovan.wasm.gz): a
# tenth and a third of their size, which the page unpacks itself, so that a plain static server
# that compresses nothing still sends the title's bytes in a fraction of the time. -n keeps the
# files the same from build to build (no name, no time inside).
find_program(KEST_GZIP gzip REQUIRED NO_CMAKE_FIND_ROOT_PATH)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/kestrovan.data ${CMAKE_BINARY_DIR}/kestrovan.data.js
         ${CMAKE_BINARY_DIR}/kestrovan.data.gz
  COMMAND ${KEST_PYTHON} ${KEST_FILE_PACKAGER} kestrovan.data
          --preload content/package/image@/kestrovan/image --js-output=kestrovan.data.js
  COMMAND ${KEST_GZIP} -9 -n -f -k kestrovan.data
  DEPENDS ${CMAKE_BINARY_DIR}/content.stamp
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Packaging the pictures for the page")
add_custom_target(web_package ALL DEPENDS ${CMAKE_BINARY_DIR}/kestrovan.data)

# The home-screen icons, made from the game's icon by the content build.
foreach(size 192 512)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/icon-${size}.png
    COMMAND ${CMAKE_COMMAND} -E copy ${KEST_CONTENT_DIR}/web-icons/icon-${size}.png
            ${CMAKE_BINARY_DIR}/icon-${size}.png
    DEPENDS ${KEST_CONTENT_DIR}/web-icons/icon-${size}.png)
endforeach()
add_custom_target(web_icons ALL DEPENDS ${CMAKE_BINARY_DIR}/icon-192.png ${CMAKE_BINARY_DIR}/icon-512.png)

# The Ogg Vorbis decoder of the page's sounds: Debian's stb_vorbis (libstb-dev), compiled into the
# sound backend from its one header (warnings off: its code is not ours).
find_path(KEST_STB_INCLUDE stb_vorbis.h PATHS /usr/include/stb NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
target_include_directories(kest_sdl SYSTEM PRIVATE ${KEST_STB_INCLUDE})
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/platform/web/sdl_vorbis.cpp
                            PROPERTIES COMPILE_OPTIONS -w)

# The game: its main returns after the start-up, and the page drives the frames from then on.
# The page checks a song folder a player adds with the game's own check (web_songs.cpp), and
# asks the game for its bindings and the constants it works with (web_page.cpp).
target_sources(kestrovan PRIVATE ${CMAKE_SOURCE_DIR}/src/web_songs.cpp
               ${CMAKE_SOURCE_DIR}/src/web_page.cpp)
target_link_options(kestrovan PRIVATE
  -lidbfs.js -sFORCE_FILESYSTEM=1 -sENVIRONMENT=web
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_kest_frame_tick','_kest_page_hidden','_kest_touch_button','_kest_touch_tap','_free','_kest_check_song_folder','_kest_page_settings']"
  # The names begin with '$', which the build tools would take for their own variables: read
  # from a file.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_LIST_DIR}/library-funcs.json
  -sMINIFY_HTML=0)
add_dependencies(kestrovan web_package)
add_custom_command(TARGET kestrovan POST_BUILD
  COMMAND ${KEST_GZIP} -9 -n -f -k kestrovan.wasm
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})

# The replay tool under node, beside the page: the same options and trace as the Linux tool,
# reading charts, scripts and content from the host's files.
set_target_properties(kestrovan-replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# One file: this emscripten loads a separate .wasm under node through fetch(), which node
# refuses for a file path; embedded, the module needs no loading at all.
target_link_options(kestrovan-replay PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1
                    -sSINGLE_FILE=1)

# The service worker, made last: its version is a hash of every file the page serves.
add_custom_target(web_offline ALL
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/web-offline.sh ${CMAKE_BINARY_DIR}
          ${KEST_WEB_PAGE_DIR}/sw.js.in
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Making the service worker")
add_dependencies(web_offline kestrovan web_package web_icons web_page)

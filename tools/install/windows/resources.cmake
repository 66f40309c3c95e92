# The Windows programs' resources: each gets a manifest and a version block; the game also gets
# its icon, which Explorer and the taskbar show and SDL takes as the window's icon (the
# program's first icon). Included by the top CMakeLists.txt for Windows builds, before the tools
# and tests are added (they inherit the link flags set here); the variables below also name the
# publisher in the installer (tools/install).
enable_language(RC)

set(KEST_PUBLISHER "The Kestrovan developers")
# As the Debian package's copyright file says.
set(KEST_COPYRIGHT "2026 The Kestrovan developers")
set(KEST_RC_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
string(REPLACE "." "," KEST_RC_VERSION_COMMAS "${KEST_RC_VERSION}")

# The toolchain links winpthread's whole static archive into every program, and with it
# winpthread's own version resource: a second version block of the same name and language
# beside the program's (Explorer showed winpthread's). The programs link a copy of the archive
# without it, made here once per build folder.
set(KEST_WINPTHREAD "${CMAKE_BINARY_DIR}/winpthread/libwinpthread.a")
if(NOT EXISTS "${KEST_WINPTHREAD}")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread.a
                  OUTPUT_VARIABLE winpthread OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT EXISTS "${winpthread}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} names no libwinpthread.a")
  endif()
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/winpthread")
  file(COPY_FILE "${winpthread}" "${KEST_WINPTHREAD}.tmp")
  execute_process(COMMAND ${CMAKE_AR} d "${KEST_WINPTHREAD}.tmp" version.o RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "could not take version.o out of ${KEST_WINPTHREAD}.tmp")
  endif()
  file(RENAME "${KEST_WINPTHREAD}.tmp" "${KEST_WINPTHREAD}")
endif()
string(REPLACE "-lwinpthread" "${KEST_WINPTHREAD}" CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS}")

# The icon: the Linux icon's picture at the Windows sizes, written by kestrovan-icon. With the
# content of another (Linux) build, that build's icon, as for the pictures and sounds
# (scripts/build-windows.sh makes it); otherwise this build's own, run like its content generator.
if(KEST_CONTENT_DIR)
  set(KEST_ICO "${KEST_CONTENT_DIR}/kestrovan.ico")
else()
  set(KEST_ICO "${CMAKE_BINARY_DIR}/kestrovan.ico")
endif()

# kest_windows_resources(TARGET DESCRIPTION [ICON]): compiles the target's resources with windres;
# call it in the folder that adds TARGET.
function(kest_windows_resources target description)
  set(KEST_RC_NAME "${target}")
  set(KEST_RC_DESCRIPTION "${description}")
  set(dir "${CMAKE_BINARY_DIR}/resources/${target}")
  set(KEST_RC_MANIFEST "${dir}/${target}.manifest")
  set(depends "${KEST_RC_MANIFEST}")
  set(KEST_RC_ICON_LINE "")
  if(ARGN STREQUAL "ICON")
    set(KEST_RC_ICON_LINE "1 ICON \"${KEST_ICO}\"")
    list(APPEND depends "${KEST_ICO}")
    if(NOT KEST_CONTENT_DIR)
      add_dependencies(${target} kestrovan_ico)
    endif()
  endif()
  set(here "${CMAKE_SOURCE_DIR}/tools/install/windows")
  configure_file("${here}/app.manifest.in" "${KEST_RC_MANIFEST}" @ONLY)
  configure_file("${here}/app.rc.in" "${dir}/${target}.rc" @ONLY)
  target_sources(${target} PRIVATE "${dir}/${target}.rc")
  # windres reads the icon and the manifest: compile again when either changes.
  set_source_files_properties("${dir}/${target}.rc" PROPERTIES OBJECT_DEPENDS "${depends}")
endfunction()

# CMake toolchain for 64-bit Windows with Debian's MinGW-w64 posix-thread compilers.
#
#   cmake -S . -B build/windows/release -DCMAKE_TOOLCHAIN_FILE=scripts/mingw-w64-x86_64.cmake
#
# Libraries are searched in the MinGW sysroot and in the Windows dependency prefix made by
# scripts/windows-deps.sh (default build/windows/deps/prefix; set KEST_WINDOWS_DEPS to use
# another). pkg-config is not redirected here: run CMake with
# PKG_CONFIG_LIBDIR=<prefix>/lib/pkgconfig so that only the Windows .pc files are seen.
#
# Runtime: libgcc, libstdc++ and winpthread are linked statically into every program, so an
# .exe needs only the DLLs of the prefix's bin/ (SDL2.dll, SDL2_mixer.dll) beside it.
# Programs run through scripts/wine.sh, which CTest uses as the emulator for add_test().

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KEST_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KEST_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KEST_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KEST_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${KEST_MINGW_TRIPLE}-ar CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${KEST_MINGW_TRIPLE}-ranlib CACHE FILEPATH "Ranlib")

get_filename_component(_kest_repo "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(NOT KEST_WINDOWS_DEPS)
  set(KEST_WINDOWS_DEPS "${_kest_repo}/build/windows/deps/prefix")
endif()
set(KEST_WINDOWS_DEPS "${KEST_WINDOWS_DEPS}" CACHE PATH "Prefix holding the Windows builds of SDL2, SDL2_mixer, GoogleTest and libebur128")
# try_compile projects read this file again; hand them the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KEST_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${KEST_MINGW_TRIPLE} "${KEST_WINDOWS_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${KEST_WINDOWS_DEPS}")
# Host programs (pkg-config, the code generators) come from the build machine; headers,
# libraries and CMake packages only from the Windows roots.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No libgcc_s_seh-1.dll, libstdc++-6.dll or libwinpthread-1.dll to ship. The C++ runtime calls
# winpthread and the driver names it after our flags, as a DLL import; taking the whole static
# archive up front defines every winpthread symbol before that import is looked at.
set(_kest_static_runtime "-static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive,-Bdynamic")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_kest_static_runtime}")
# DLLs keep winpthread out (it would be exported from them); they get the static gcc runtime.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# add_test() commands for .exe targets run through this, so CTest can run them on Linux.
set(KEST_WINE_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine.sh;run" CACHE STRING "Runs a Windows program for CTest and for custom commands")
set(CMAKE_CROSSCOMPILING_EMULATOR "${KEST_WINE_EMULATOR}")

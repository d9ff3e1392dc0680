# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads
# compilers, which std::thread needs), running the results under Wine:
#   cmake -S . -B build-windows -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DGLIMMERLY_WINDOW=OFF
# scripts/build-windows-deps.sh builds the libraries Debian has no mingw
# builds of into a prefix; name it with -DGLIMMERLY_WINDOWS_DEPS=PREFIX.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(GLIMMERLY_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${GLIMMERLY_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GLIMMERLY_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${GLIMMERLY_MINGW_TRIPLET}-windres)

# Only the mingw sysroot (and the prefixes a user adds) answers find_*; the
# build machine's own headers and libraries never leak in.
set(CMAKE_FIND_ROOT_PATH /usr/${GLIMMERLY_MINGW_TRIPLET})
if(GLIMMERLY_WINDOWS_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${GLIMMERLY_WINDOWS_DEPS})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GLIMMERLY_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test binaries (and gtest_discover_tests' listing of them) run under Wine.
# The 64-bit loader itself: the wrapper script adds a warning about a missing
# 32-bit Wine to every run's error output.
find_program(GLIMMERLY_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT GLIMMERLY_WINE)
  find_program(GLIMMERLY_WINE NAMES wine64 wine)
endif()
if(GLIMMERLY_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${GLIMMERLY_WINE})
endif()

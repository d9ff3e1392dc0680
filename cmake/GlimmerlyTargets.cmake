# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers every folder's CMakeLists.txt uses, so that a target's warnings
# and include path are set in one place.

# Strict warnings on our own code. -Werror only where GLIMMERLY_WERROR is on
# (the test command and CI): a newer compiler's new warning must not stop a
# user's build.
function(glimmerly_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    $<$<BOOL:${GLIMMERLY_WERROR}>:-Werror>)
endfunction()

# The include folder of one target under src/: a folder in the build tree
# holding a link to the target's own folder and to each folder of the
# glimmerly_* libraries in `uses`, so that #include "slots/bitmap_file.h"
# is found only where slots is used, and the compiler refuses every other
# folder's headers. Targets that are no glimmerly_<folder> library (the
# tools) pass their folder's name as `own`.
function(glimmerly_layer_includes target own)
  set(staging ${PROJECT_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${staging})
  file(MAKE_DIRECTORY ${staging})
  foreach(folder ${own} ${ARGN})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${staging}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${staging})
endfunction()

# The folders of the glimmerly_* libraries in a USES list.
function(glimmerly_used_folders out)
  set(folders)
  foreach(lib ${ARGN})
    if(lib MATCHES "^glimmerly_([a-z]+)$")
      list(APPEND folders ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# Links the libraries of a USES list: the glimmerly_* ones for linking only,
# so that their include folders do not reach the user (each names what it
# uses itself); the others (Qt, X11, threads) with their usage requirements.
function(glimmerly_link_uses target scope)
  foreach(lib ${ARGN})
    if(lib MATCHES "^glimmerly_[a-z]+$")
      target_link_libraries(${target} ${scope} $<LINK_ONLY:${lib}>)
      add_dependencies(${target} ${lib})
    else()
      target_link_libraries(${target} ${scope} ${lib})
    endif()
  endforeach()
endfunction()

# A library of one folder under src/: its sources, and the folders it may use.
#   glimmerly_library(glimmerly_logo SOURCES a.cpp b.cpp USES glimmerly_slots)
# scripts/check-layers.sh reads the USES list too.
function(glimmerly_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;USES" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  string(REGEX REPLACE "^glimmerly_" "" own ${name})
  glimmerly_used_folders(folders ${ARG_USES})
  # Headers are found by subsystem: #include "slots/bitmap_file.h".
  glimmerly_layer_includes(${name} ${own} ${folders})
  # What links this library (tests, benchmarks, other programs) sees its
  # folder and the folders it uses, as its headers need.
  target_include_directories(${name} INTERFACE ${PROJECT_BINARY_DIR}/layers/${name})
  glimmerly_link_uses(${name} PUBLIC ${ARG_USES})
  glimmerly_warnings(${name})
endfunction()

# On Windows, each program and test binary carries a qsort of its own, in
# glibc's order: the C run time's orders entries that compare alike
# otherwise, and libimagequant would then put colours at other palette
# entries than on Linux (see the file). It is compiled into the executable,
# not taken from an archive, so that the linker takes it before msvcrt's.
function(glimmerly_windows_qsort target)
  if(WIN32)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/windows/qsort.cpp)
  endif()
endfunction()

# A program of one folder under src/, built like a library of it.
#   glimmerly_program(glimmerly-cli FOLDER cli SOURCES main.cpp USES glimmerly_logo)
function(glimmerly_program name)
  cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;USES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  glimmerly_windows_qsort(${name})
  glimmerly_used_folders(folders ${ARG_USES})
  glimmerly_layer_includes(${name} ${ARG_FOLDER} ${folders})
  glimmerly_link_uses(${name} PRIVATE ${ARG_USES})
  glimmerly_warnings(${name})
endfunction()

# A test program's own code in a sanitizer build: at -O0, which compiles
# twice as fast as the build's -O1, with every check still made. The code
# under test and the fixtures, where most tests spend their time, keep -O1;
# so do the tests whose own loops do the heavy work (glimmerly_test's
# OPTIMIZED).
function(glimmerly_test_code_unoptimized target)
  if(GLIMMERLY_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# A test binary of one folder under tests/, registered with CTest. It links
# the file fixtures; a folder that needs the picture fixtures names
# glimmerly_test_picture_fixtures among its USES. POSIX_SOURCES are the
# test files that need a fixture only POSIX systems have (a child process,
# an outside reader, a link, a FIFO): the Windows build leaves them out.
#   glimmerly_test(slots_tests SOURCES a_test.cpp POSIX_SOURCES b_test.cpp USES glimmerly_slots
#                  [TIMEOUT seconds, 120 by default] [OPTIMIZED])
function(glimmerly_test name)
  cmake_parse_arguments(ARG "OPTIMIZED" "PREFIX;TIMEOUT" "SOURCES;POSIX_SOURCES;USES;ENVIRONMENT" ${ARGN})
  if(NOT WIN32)
    list(APPEND ARG_SOURCES ${ARG_POSIX_SOURCES})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # The sanitizers run the same tests several times slower.
  if(GLIMMERLY_SANITIZE)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 4")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(NOT ARG_OPTIMIZED)
    glimmerly_test_code_unoptimized(${name})
  endif()
  glimmerly_windows_qsort(${name})
  target_link_libraries(${name} PRIVATE ${ARG_USES} glimmerly_test_file_fixtures GTest::gtest GTest::gtest_main)
  # Tests reach below the library they test (a bitmap of slots to build a
  # logo's input, a platform helper): they see the whole source tree.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  glimmerly_warnings(${name})
  if(WIN32)
    # Under Wine, as on a Windows machine, no mingw run-time DLL is found.
    target_link_options(${name} PRIVATE -static)
  endif()
  if(NOT ARG_PREFIX)
    string(REGEX REPLACE "_tests$" "" ARG_PREFIX ${name})
  endif()
  # An empty ENVIRONMENT would swallow the next property's name.
  set(properties TIMEOUT ${ARG_TIMEOUT})
  if(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX "${ARG_PREFIX}."
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    PROPERTIES ${properties}
    DISCOVERY_TIMEOUT 60)
endfunction()

# The version a target shows (--version, the Help page) as GLIMMERLY_VERSION:
# project()'s, the one the package takes too.
function(glimmerly_version target)
  target_compile_definitions(${target} PRIVATE GLIMMERLY_VERSION="${PROJECT_VERSION}")
endfunction()

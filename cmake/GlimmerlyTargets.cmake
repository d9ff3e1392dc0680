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

# A library of one folder under src/: its sources, and the folders it may use.
#   glimmerly_library(glimmerly_logo SOURCES a.cpp b.cpp USES glimmerly_slots)
function(glimmerly_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;USES" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  # Headers are found by subsystem: #include "slots/bitmap_file.h".
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_USES})
  glimmerly_warnings(${name})
endfunction()

# A test binary of one folder under tests/, registered with CTest. It links
# the file fixtures; a folder that needs the picture fixtures names
# glimmerly_test_picture_fixtures among its USES.
#   glimmerly_test(slots_tests SOURCES a_test.cpp USES glimmerly_slots)
function(glimmerly_test name)
  cmake_parse_arguments(ARG "" "PREFIX" "SOURCES;USES;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_USES} glimmerly_test_file_fixtures GTest::gtest GTest::gtest_main)
  glimmerly_warnings(${name})
  if(NOT ARG_PREFIX)
    string(REGEX REPLACE "_tests$" "" ARG_PREFIX ${name})
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX "${ARG_PREFIX}."
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}" TIMEOUT 120
    DISCOVERY_TIMEOUT 60)
endfunction()

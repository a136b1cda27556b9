# What makes a build, and a rebuild after one changed file, take less time:
# the compiler cache, a fast linker and the precompiled common headers.
# Included from the top CMakeLists.txt once the packages are found.

# ccache keeps compiled units between builds and build folders. The
# precompiled headers need it to ignore the time stamps and the __DATE__ of
# the header they are made from (ccache 4.7 takes no settings on its command
# line, hence the environment), or nothing built with them would be cached.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(sprout_launcher ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${sprout_launcher})
  set(CMAKE_C_COMPILER_LAUNCHER ${sprout_launcher})
endif()

# Linking the test binaries and the terminal with GNU ld is a good part of a
# one-file rebuild; lld (or else gold, part of binutils) does it in a
# fraction of the time.
set(SPROUT_LINKER "" CACHE STRING "Linker for -fuse-ld= (empty: lld, else gold, else the default)")
include(CheckLinkerFlag)
if(SPROUT_LINKER STREQUAL "")
  foreach(candidate lld gold)
    check_linker_flag(CXX -fuse-ld=${candidate} SPROUT_LINKER_${candidate}_WORKS)
    if(SPROUT_LINKER_${candidate}_WORKS)
      set(sprout_linker ${candidate})
      break()
    endif()
  endforeach()
elseif(NOT SPROUT_LINKER STREQUAL "default")
  set(sprout_linker ${SPROUT_LINKER})
endif()
if(sprout_linker)
  add_link_options(-fuse-ld=${sprout_linker})
  message(STATUS "Linking with ${sprout_linker}")
endif()
# What runs before main (each unit's static initialisers, in .text.startup)
# lld leaves beside the rest of its unit, so the start touches a page of code
# in some sixty places; kept in sections of their own they sit together, as
# GNU ld and gold place them anyway. Measured on `sprout --version` (Release):
# the static initialisation went from 3.8 ms to 2.4 ms.
if(sprout_linker STREQUAL "lld")
  add_link_options(LINKER:-z,keep-text-section-prefix)
  # Each function in a section of its own, so that the link can gather what
  # the start runs (tools/start_order) at the front of the code; optimised
  # builds only, whose function names the list holds.
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-ffunction-sections>)
endif()

# Nearly every unit parses the JSON library, the records' reflection and the
# same standard headers, and every test unit GoogleTest too: -DSPROUT_PCH=ON
# compiles them once per build into a precompiled header that each of our
# targets reuses (sprout_warnings attaches it). Off by default: measured on
# the chat area, loading the header costs about 3 CPU-seconds a unit against
# 4 for parsing the text, some 5% of a clean build, while every unit would
# then see those headers and a missing include would go unnoticed. Made for
# GCC, which checks that a unit's options fit the header (-Winvalid-pch, an
# error under -Werror); clang builds (the fuzz build) never use it.
option(SPROUT_PCH "Precompile the headers nearly every unit includes" OFF)
if(SPROUT_PCH AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(SPROUT_PCH OFF)
endif()

set(sprout_common_headers
  <algorithm> <array> <chrono> <filesystem> <functional> <map> <memory>
  <mutex> <optional> <string> <string_view> <vector>
  <nlohmann/json.hpp> <boost/describe.hpp>)

if(SPROUT_PCH)
  set(sprout_pch_source ${CMAKE_BINARY_DIR}/generated/sprout_pch.cpp)
  file(CONFIGURE OUTPUT ${sprout_pch_source}
       CONTENT "// Holds the precompiled common headers the targets reuse.\n")
  # Two holders: the code's, and the tests' that adds GoogleTest. Each is
  # compiled with the flags of the targets that reuse it (sprout_warnings),
  # as GCC takes a precompiled header only under the same options.
  add_library(sprout_pch OBJECT ${sprout_pch_source})
  target_link_libraries(sprout_pch PRIVATE nlohmann_json::nlohmann_json Boost::headers)
  target_precompile_headers(sprout_pch PRIVATE ${sprout_common_headers})
  if(SPROUT_BUILD_TESTS)
    find_package(GTest REQUIRED)
    add_library(sprout_test_pch OBJECT ${sprout_pch_source})
    target_link_libraries(sprout_test_pch PRIVATE nlohmann_json::nlohmann_json Boost::headers
                          GTest::gtest GTest::gmock)
    target_precompile_headers(sprout_test_pch PRIVATE ${sprout_common_headers}
                              <gtest/gtest.h> <gmock/gmock.h>)
  endif()
endif()

# Called for each of our targets (by sprout_warnings): reuse the common
# headers' precompiled form, the tests' one where the target uses GoogleTest.
function(sprout_use_common_headers target)
  if(NOT SPROUT_PCH OR target STREQUAL "sprout_pch" OR target STREQUAL "sprout_test_pch")
    return()
  endif()
  if(SPROUT_TEST_TARGETS AND TARGET sprout_test_pch)
    target_precompile_headers(${target} REUSE_FROM sprout_test_pch)
  else()
    target_precompile_headers(${target} REUSE_FROM sprout_pch)
  endif()
endfunction()

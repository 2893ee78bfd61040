# Compiler settings shared by every target of the project.
add_library(zavlin_flags INTERFACE)
target_compile_features(zavlin_flags INTERFACE cxx_std_20)
target_compile_options(zavlin_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Wunused -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
if(ZAVLIN_WERROR)
  target_compile_options(zavlin_flags INTERFACE -Werror)
endif()

# zavlin_add_tests(<name> <sources...> LIBS <libs...>): one GoogleTest binary per component.
function(zavlin_add_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ZAVLIN_TESTS OR NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE zavlin_flags ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ZAVLIN_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# zavlin_program(<target>): one of the programs people run (zavlin, zavlin-shim, zavlin-gui and
# the harness zavlin-gui-invoke). They land together in bin/ of the build, as an install lays
# them out, so each finds its siblings there: the desktop app started from the build sets up
# the zavlin and zavlin-shim beside it.
function(zavlin_program target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()

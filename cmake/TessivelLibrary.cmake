# Every library is named for its folder (player/core builds player_core) and includes from the top
# of the tree, so that every include names where it comes from: #include "player/core/main_form.h".
#
#   tessivel_library(NAME [INTERFACE] [SOURCES file...] [PUBLIC target...] [PRIVATE target...])
#   tessivel_tests(SOURCES file... [LINK target...])        in LIBRARY/tests: LIBRARY_tests
#   tessivel_qt_test(SOURCES file... [LINK target...])      the same for a Qt Test program
#
# A folder's tests sit in its tests/ folder; gtest programs are listed test by test in ctest,
# Qt Test programs run offscreen as one test each.

function(tessivel_folder_name out folder)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${folder})
  string(REPLACE "/" "_" name ${relative})
  set(${out} ${name} PARENT_SCOPE)
endfunction()

function(tessivel_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "INTERFACE" "" "SOURCES;PUBLIC;PRIVATE")
  tessivel_folder_name(expected ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT name STREQUAL expected)
    message(FATAL_ERROR "The library in ${CMAKE_CURRENT_SOURCE_DIR} is named ${expected}, not ${name}")
  endif()
  if(arg_INTERFACE)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${arg_PUBLIC})
    return()
  endif()
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_features(${name} PUBLIC cxx_std_20)
  target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
endfunction()

# The test program of the library whose tests/ folder this is, LIBRARY_tests, made of SOURCES and
# linked with LINK and the test framework; its name goes to `out`.
function(tessivel_test_program out framework)
  cmake_parse_arguments(arg "" "" "SOURCES;LINK" ${ARGN})
  get_filename_component(library_folder ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  tessivel_folder_name(library ${library_folder})
  set(name ${library}_tests)
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LINK} ${framework})
  set(${out} ${name} PARENT_SCOPE)
endfunction()

function(tessivel_tests)
  tessivel_test_program(name GTest::gtest_main ${ARGN})
  gtest_discover_tests(${name})
endfunction()

function(tessivel_qt_test)
  tessivel_test_program(name Qt6::Test ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 60)
endfunction()

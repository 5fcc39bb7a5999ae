# The locale, Qt platform and sanitizer options every test program runs with.
if(NOT TARGET velmor_test_environment)
  add_library(velmor_test_environment OBJECT ${CMAKE_SOURCE_DIR}/tests/support/test_environment.cpp
                                             ${CMAKE_SOURCE_DIR}/tests/support/device_config_printer.cpp)
  target_include_directories(velmor_test_environment PRIVATE ${CMAKE_SOURCE_DIR})
endif()

# velmor_gtest(NAME SOURCES ... LIBS ... [LABELS ...] [NO_MAIN]): one GoogleTest program, each case
# its own CTest test. NO_MAIN when the sources bring their own main (a QApplication, say).
function(velmor_gtest name)
  cmake_parse_arguments(ARG "QT;NO_MAIN" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:velmor_test_environment>)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest)
  if(NOT ARG_NO_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  # The version the programs report, from the project's one declaration.
  target_compile_definitions(${name} PRIVATE VELMOR_TEST_VERSION="${PROJECT_VERSION}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

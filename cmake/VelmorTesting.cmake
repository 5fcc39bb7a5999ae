# Test support, built once per preset and linked by every test program that needs it:
# the environment every program runs with (locale, Qt platform, sanitizer options), the record's
# printer for failure messages, and the runner of velmor-cli as a child process.
if(NOT TARGET velmor_test_environment)
  add_library(velmor_test_environment OBJECT
    ${CMAKE_SOURCE_DIR}/tests/support/test_environment.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/device_config_printer.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/cli_process.cpp)
  target_include_directories(velmor_test_environment PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(velmor_test_environment PRIVATE velmor_protocol GTest::gtest)
  if(TARGET Qt6::Widgets)
    # main() for the programs that run inside one QApplication.
    add_library(velmor_test_qt_main OBJECT ${CMAKE_SOURCE_DIR}/tests/support/qt_main.cpp)
    target_link_libraries(velmor_test_qt_main PRIVATE Qt6::Widgets GTest::gtest)
  endif()
endif()

# velmor_gtest(NAME SOURCES ... LIBS ... [LABELS ...] [QT_MAIN]): one GoogleTest program, each case
# its own CTest test. QT_MAIN: the cases run inside one QApplication.
# LABELS realtime: scenarios that wait in real time and gain nothing under a sanitizer (a window
# manager, signals to whole programs, the simulated unit's end-to-end runs); the asan and tsan
# presets skip them, while the logic beneath them stays tested in every preset. One label a
# program: the discovery script splits a list of labels into separate properties.
function(velmor_gtest name)
  cmake_parse_arguments(ARG "QT_MAIN" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:velmor_test_environment>)
  velmor_sanitizer_suppressions(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest)
  if(ARG_QT_MAIN)
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:velmor_test_qt_main>)
    target_link_libraries(${name} PRIVATE Qt6::Test)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  # support/ for the shared helpers; the rooms' headers come with the rooms linked.
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # The version the programs report, from the project's one declaration.
  target_compile_definitions(${name} PRIVATE VELMOR_TEST_VERSION="${PROJECT_VERSION}")
  # The tests' own code is not what is measured: with line tables only and light optimising it
  # compiles in about half the time, and the rooms it tests stay built as they ship.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1 -g1>)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# velmor_cli_gtest(NAME SOURCES ... LIBS ... [LABELS ...]): a test program that runs velmor-cli.
function(velmor_cli_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  velmor_gtest(${name} SOURCES ${ARG_SOURCES} LIBS velmor_sim ${ARG_LIBS} LABELS ${ARG_LABELS})
  target_compile_definitions(${name} PRIVATE VELMOR_CLI_PATH="$<TARGET_FILE:velmor-cli>")
  add_dependencies(${name} velmor-cli)
endfunction()

# velmor_gtest(NAME SOURCES ... LIBS ... [QT]): one GoogleTest program, each case its own CTest test.
# QT adds Qt's offscreen platform and a fixed locale to the cases' environment.
function(velmor_gtest name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set(env ${VELMOR_SANITIZER_ENV} "LANG=C.UTF-8" "LC_ALL=C.UTF-8")
  if(ARG_QT)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${env}" LABELS "${ARG_LABELS}")
endfunction()

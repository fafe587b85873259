# Test executables run as Windows programs under wine64, in a Wine prefix that
# belongs to the build tree. scripts/run-tests.sh starts one persistent wineserver
# inside one Xvfb session around the whole CTest run, so each test process is cheap
# and tests that make windows have a display.
set(VOS_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix of the test run")
set(VOS_TEST_ENVIRONMENT
    "WINEPREFIX=${VOS_WINEPREFIX}"
    "WINEDEBUG=-all"
    "WINEDLLOVERRIDES=mscoree,mshtml="
    "VOS_BIN_DIR=${CMAKE_BINARY_DIR}/bin")

# vos_add_gtest(<name> SOURCES <files...> [LIBRARIES <targets...>] [LABELS <labels...>]
#               [WINDOW] [TIMEOUT <seconds>])
# One GoogleTest program, run by CTest as one test. WINDOW marks tests that make
# windows (label "window").
function(vos_add_gtest name)
  cmake_parse_arguments(arg "WINDOW" "TIMEOUT" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gmock GTest::gtest_main)
  set(labels ${arg_LABELS})
  if(arg_WINDOW)
    list(APPEND labels window)
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1
           WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${VOS_TEST_ENVIRONMENT}"
    TIMEOUT ${arg_TIMEOUT}
    LABELS "${labels}")
endfunction()

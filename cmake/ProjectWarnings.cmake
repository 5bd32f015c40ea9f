# Warnings are set per target, never directory-wide.
function(carvontel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# A test binary of the suite: GoogleTest, discovered by ctest, run with a pinned time zone,
# and with the offscreen platform so that widget tests need no display. Its main() comes from
# tests/support (a Qt application object around the run).
function(carvontel_add_test target)
  add_executable(${target} ${ARGN})
  carvontel_warnings(${target})
  target_link_libraries(${target} PRIVATE test_main GTest::gtest GTest::gmock)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/GTestQt.h)
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "TZ=UTC;QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
    DISCOVERY_TIMEOUT 60)
endfunction()

# Warnings are set per target, never directory-wide.
function(carvontel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# A test binary of the suite: GoogleTest, discovered by ctest, run with a pinned time zone,
# and with the offscreen platform so that widget tests need no display. Its main() comes from
# tests/support (a Qt application object around the run).
# With NEEDS_POSTGRES, NEEDS_MARIADB or NEEDS_FIREBIRD its tests run with that test server up: ctest
# starts it once through the fixture of the same name (scripts/pg-test-server,
# scripts/mariadb-test-server, scripts/firebird-test-server; where they listen:
# tests/support/PgTestServer.h and TestServers.h).
function(carvontel_add_test target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "NEEDS_POSTGRES;NEEDS_MARIADB;NEEDS_FIREBIRD" "" "")
  set(needed "")
  if(ARG_NEEDS_POSTGRES)
    list(APPEND needed postgres)
  endif()
  if(ARG_NEEDS_MARIADB)
    list(APPEND needed mariadb)
  endif()
  if(ARG_NEEDS_FIREBIRD)
    list(APPEND needed firebird)
  endif()
  set(fixtures "")
  if(needed)
    list(JOIN needed "\\;" needed_list)
    set(fixtures FIXTURES_REQUIRED "${needed_list}")
  endif()
  add_executable(${target} ${ARG_UNPARSED_ARGUMENTS})
  carvontel_warnings(${target})
  target_link_libraries(${target} PRIVATE test_main GTest::gtest GTest::gmock)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/GTestQt.h)
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "TZ=UTC;QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8" ${fixtures}
    DISCOVERY_TIMEOUT 60)
endfunction()

# Warnings are set per target, never directory-wide.
function(carvontel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# The time zone every test runs in: by default the field's, America/Sao_Paulo, whose old
# daylight-saving days skipped midnight, so that date-time code meets the gaps the utility meets.
# `cmake -DCARVONTEL_TEST_TZ=UTC ...` (or Asia/Tokyo, ...) runs the whole suite under another zone;
# a test that needs one particular zone sets it itself.
set(CARVONTEL_TEST_TZ "America/Sao_Paulo" CACHE STRING "Time zone (TZ) the test suite runs in")

# A test binary of the suite: GoogleTest, discovered by ctest, run with a pinned time zone,
# and with the offscreen platform so that widget tests need no display. Its main() comes from
# tests/support (a Qt application object around the run).
# With NEEDS_POSTGRES, NEEDS_MARIADB, NEEDS_FIREBIRD or NEEDS_MSSQL its tests run with that test server
# up: ctest starts it once through the fixture of the same name (scripts/pg-test-server,
# scripts/mariadb-test-server, scripts/firebird-test-server, scripts/mssql-test-server; where they
# listen: tests/support/PgTestServer.h and TestServers.h). The SQL Server stand-in runs on the
# PostgreSQL test server, so NEEDS_MSSQL keeps that one up too.
# SERIAL_MATCHING <regex>: its tests whose names match run one at a time (see below).
# FIXTURES <name>...: further ctest fixtures its tests need.
function(carvontel_add_test target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "NEEDS_POSTGRES;NEEDS_MARIADB;NEEDS_FIREBIRD;NEEDS_MSSQL" "SERIAL_MATCHING"
                        "FIXTURES")
  set(needed ${ARG_FIXTURES})
  if(ARG_NEEDS_POSTGRES)
    list(APPEND needed postgres)
  endif()
  if(ARG_NEEDS_MARIADB)
    list(APPEND needed mariadb)
  endif()
  if(ARG_NEEDS_FIREBIRD)
    list(APPEND needed firebird)
  endif()
  if(ARG_NEEDS_MSSQL)
    list(APPEND needed postgres mssql)
  endif()
  list(REMOVE_DUPLICATES needed)
  add_executable(${target} ${ARG_UNPARSED_ARGUMENTS})
  carvontel_warnings(${target})
  target_link_libraries(${target} PRIVATE test_main GTest::gtest GTest::gmock)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/GTestQt.h)
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60)
  carvontel_test_properties(${target} "${ARG_SERIAL_MATCHING}" ${needed})
endfunction()

# The environment of every discovered test of a test binary (the suite's time zone, offscreen platform,
# C locale) and the fixtures its tests need (ARGN). Tests whose names match `serial` (a regular
# expression; empty: none) share one resource lock, so that ctest runs them one at a time: Firebird
# refuses the commit of a CREATE or DROP TABLE that meets another one ("update conflicts with
# concurrent update"), which tests that make tables of their own would otherwise meet at random.
# gtest_discover_tests (CMake 3.25) splits a
# list-valued property into separate words, so these are set on the discovered tests by a file of
# our own, which ctest reads after the discovery's (that one defines ${target}_TESTS, the list of
# their names).
function(carvontel_test_properties target serial)
  set(fixtures "")
  if(ARGN)
    list(JOIN ARGN ";" fixture_list)
    set(fixtures " FIXTURES_REQUIRED \"${fixture_list}\"")
  endif()
  set(properties_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake")
  file(WRITE "${properties_file}"
    "if(${target}_TESTS)\n"
    "  set_tests_properties(\${${target}_TESTS} PROPERTIES\n"
    "    ENVIRONMENT \"TZ=${CARVONTEL_TEST_TZ};QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8\"${fixtures})\n"
    "endif()\n")
  if(serial)
    file(APPEND "${properties_file}"
      "foreach(name IN LISTS ${target}_TESTS)\n"
      "  if(name MATCHES \"${serial}\")\n"
      "    set_tests_properties(\"\${name}\" PROPERTIES RESOURCE_LOCK ${target}_serial)\n"
      "  endif()\n"
      "endforeach()\n")
  endif()
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties_file}")
endfunction()

# SPDX-License-Identifier: MIT
# How every vesk test is declared; included only when BUILD_TESTING is on.
#
# vesk_add_test(NAME <name> TIMEOUT <seconds> [X11] [BUS]
#               [ENVIRONMENT <VAR=value>...] COMMAND <command> [<arg>...])
#   Every test says how long it may take: CTest ends it after TIMEOUT seconds.
#   It runs under tests/isolated.sh in a home, runtime, cache and temporary
#   folder of its own, so tests can run in parallel (ctest -j) and never write
#   into the real home. X11 gives it its own Xvfb (DISPLAY), BUS its own session
#   bus (DBUS_SESSION_BUS_ADDRESS).
#
# vesk_find_test_tool(<variable> <program> <debian-package>)
#   Looks up a program that only tests run. A missing one is reported here and
#   fails only the tests that use it, not the configuration.

set(VESK_ISOLATED bash ${PROJECT_SOURCE_DIR}/tests/isolated.sh)

function(vesk_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 test "X11;BUS" "NAME;TIMEOUT" "ENVIRONMENT;COMMAND")
  if(NOT test_NAME OR NOT test_COMMAND)
    message(FATAL_ERROR "vesk_add_test: NAME and COMMAND are required")
  endif()
  if(NOT test_TIMEOUT MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "vesk_add_test(${test_NAME}): give a TIMEOUT in seconds, sized to the test")
  endif()
  if(test_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vesk_add_test(${test_NAME}): unknown arguments ${test_UNPARSED_ARGUMENTS}")
  endif()
  set(world)
  if(test_X11)
    list(APPEND world --x11)
  endif()
  if(test_BUS)
    list(APPEND world --bus)
  endif()
  add_test(NAME ${test_NAME} COMMAND ${VESK_ISOLATED} ${world} -- ${test_COMMAND})
  set_tests_properties(${test_NAME} PROPERTIES TIMEOUT ${test_TIMEOUT})
  if(test_ENVIRONMENT)
    set_tests_properties(${test_NAME} PROPERTIES ENVIRONMENT "${test_ENVIRONMENT}")
  endif()
endfunction()

function(vesk_find_test_tool variable program package)
  find_program(${variable} ${program})
  if(NOT ${variable})
    message(WARNING "${program} not found: the tests that run it will fail. "
                    "It comes with the Debian package ${package} (bash tools/deps.sh test).")
  endif()
endfunction()

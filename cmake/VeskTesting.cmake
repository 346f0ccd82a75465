# SPDX-License-Identifier: MIT
# How every vesk test is declared; included only when BUILD_TESTING is on.
#
# vesk_add_test(NAME <name> TIMEOUT <seconds> LABELS <label>... [X11 [SCREEN <width>x<height>]]
#               [BUS] [ENVIRONMENT <VAR=value>...] COMMAND <command> [<arg>...])
#   Every test says how long it may take: CTest ends it after TIMEOUT seconds.
#   It runs under tests/isolated.sh in a home, runtime, cache and temporary
#   folder of its own, so tests can run in parallel (ctest -j) and never write
#   into the real home. X11 gives it its own Xvfb (DISPLAY), with a screen of
#   1024x768 or SCREEN, BUS its own session bus (DBUS_SESSION_BUS_ADDRESS).
#   LABELS say what it tests, one of
#     unit       the toolkit-free core, in-process
#     window     the Qt window in-process, on Qt's offscreen platform
#     desktop    the real program: on an X server, on Wayland, on the command line
#     packaging  the installed files and the package's metadata
#     web        the web page
#     docs       the documents: what they quote and what they point to
#   and `slow` where the quick loop leaves it out (the `quick` test preset runs
#   every test without it): a test that starts a screen reader, a compositor or
#   an accessibility bus, or takes more than a few seconds.
#
# vesk_find_test_tool(<variable> <program> <debian-package>)
#   Looks up a program that only tests run. A missing one is reported here and
#   fails only the tests that use it, not the configuration.

set(VESK_ISOLATED bash ${PROJECT_SOURCE_DIR}/tests/isolated.sh)

function(vesk_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 test "X11;BUS" "NAME;TIMEOUT;SCREEN" "LABELS;ENVIRONMENT;COMMAND")
  if(NOT test_NAME OR NOT test_COMMAND)
    message(FATAL_ERROR "vesk_add_test: NAME and COMMAND are required")
  endif()
  if(NOT test_TIMEOUT MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "vesk_add_test(${test_NAME}): give a TIMEOUT in seconds, sized to the test")
  endif()
  vesk_check_test_labels(${test_NAME} ${test_LABELS})
  if(test_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vesk_add_test(${test_NAME}): unknown arguments ${test_UNPARSED_ARGUMENTS}")
  endif()
  set(world)
  if(test_X11)
    list(APPEND world --x11)
    if(test_SCREEN)
      list(APPEND world --screen ${test_SCREEN})
    endif()
  elseif(test_SCREEN)
    message(FATAL_ERROR "vesk_add_test(${test_NAME}): SCREEN is the size of its X11 screen")
  endif()
  if(test_BUS)
    list(APPEND world --bus)
  endif()
  add_test(NAME ${test_NAME} COMMAND ${VESK_ISOLATED} ${world} -- ${test_COMMAND})
  set_tests_properties(${test_NAME} PROPERTIES TIMEOUT ${test_TIMEOUT} LABELS "${test_LABELS}")
  if(test_ENVIRONMENT)
    set_tests_properties(${test_NAME} PROPERTIES ENVIRONMENT "${test_ENVIRONMENT}")
  endif()
endfunction()

# vesk_check_test_labels(<test> <label>...): one kind, and perhaps `slow`.
set(VESK_TEST_KINDS unit window desktop packaging web docs)
function(vesk_check_test_labels name)
  set(kinds ${ARGN})
  list(REMOVE_ITEM kinds slow)
  list(LENGTH kinds count)
  set(unknown ${kinds})
  list(REMOVE_ITEM unknown ${VESK_TEST_KINDS})
  if(NOT count EQUAL 1 OR unknown)
    message(FATAL_ERROR "vesk_add_test(${name}): give LABELS, one of ${VESK_TEST_KINDS} "
                        "and perhaps slow, not \"${ARGN}\"")
  endif()
endfunction()

function(vesk_find_test_tool variable program package)
  find_program(${variable} ${program})
  if(NOT ${variable})
    message(WARNING "${program} not found: the tests that run it will fail. "
                    "It comes with the Debian package ${package} (bash tools/deps.sh test).")
  endif()
endfunction()

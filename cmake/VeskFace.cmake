# SPDX-License-Identifier: MIT
# What both faces of the calculator, the window and the web page, show: their
# texts, failure messages and the rule for long results. They are written
# once, in src/form/face.json; configuring reads them into variables that the
# generated C++ header (src/form/face.h.in) and the page's files take in.
#
# vesk_read_face() sets, in the caller's scope:
#   VESK_FACE_JSON                the file's text
#   VESK_FACE_<KEY>               each text (CAPTION, OPTION_GROUP, FIELD_NAME,
#                                 COMPUTE, HEADING, COPY, DIVISION_BY_ZERO, OVERFLOW,
#                                 and the page's DESCRIPTION, START_FAILED, NEEDS_JAVASCRIPT)
#   VESK_FACE_OPTION1..4          the option captions
#   VESK_FACE_RIGHT_MARGIN_TWIPS, VESK_FACE_STEP_POINTS, VESK_FACE_SMALLEST_POINTS
set(VESK_FACE_FILE ${CMAKE_CURRENT_LIST_DIR}/../src/form/face.json)
cmake_path(NORMAL_PATH VESK_FACE_FILE)

function(vesk_read_face)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VESK_FACE_FILE})
  file(READ ${VESK_FACE_FILE} json)
  set(texts caption CAPTION optionGroup OPTION_GROUP fieldName FIELD_NAME compute COMPUTE
            heading HEADING copy COPY divisionByZero DIVISION_BY_ZERO overflow OVERFLOW
            description DESCRIPTION startFailed START_FAILED needsJavaScript NEEDS_JAVASCRIPT)
  set(values)
  while(texts)
    list(POP_FRONT texts key name)
    string(JSON value GET "${json}" ${key})
    set(VESK_FACE_${name} "${value}" PARENT_SCOPE)
    list(APPEND values "${value}")
  endwhile()
  foreach(k RANGE 1 4)
    math(EXPR index "${k} - 1")
    string(JSON value GET "${json}" options ${index})
    set(VESK_FACE_OPTION${k} "${value}" PARENT_SCOPE)
    list(APPEND values "${value}")
  endforeach()
  # Each text goes into C++, HTML and JSON literals as it stands.
  foreach(value IN LISTS values)
    if(value MATCHES "[\"\\\\<>&]" OR value STREQUAL "")
      message(FATAL_ERROR "${VESK_FACE_FILE}: \"${value}\" must be non-empty, without \" \\ < > &")
    endif()
  endforeach()
  string(JSON margin GET "${json}" longResult rightMarginTwips)
  string(JSON step GET "${json}" longResult stepPoints)
  string(JSON smallest GET "${json}" longResult smallestPoints)
  set(VESK_FACE_RIGHT_MARGIN_TWIPS ${margin} PARENT_SCOPE)
  set(VESK_FACE_STEP_POINTS ${step} PARENT_SCOPE)
  set(VESK_FACE_SMALLEST_POINTS ${smallest} PARENT_SCOPE)
  set(VESK_FACE_JSON "${json}" PARENT_SCOPE)
endfunction()

# SPDX-License-Identifier: MIT
# What both faces of the calculator, the window and the web page, show: their
# texts, failure messages and the rule for long results. They are written
# once, in src/form/face.json; configuring reads them into variables that the
# generated C++ header (src/form/face.h.in) and the page's files take in.
#
# The options are one table there: each option's function (a member of the
# core's AngleFunction), its caption and its function in words. Everything
# that lists the options is made from it.
#
# vesk_read_face() sets, in the caller's scope:
#   VESK_FACE_JSON                the file's text
#   VESK_FACE_<KEY>               each text (CAPTION, OPTION_GROUP, FIELD_NAME,
#                                 FIELD_DESCRIPTION, COMPUTE, HEADING, COPY, DIVISION_BY_ZERO, OVERFLOW,
#                                 and the page's DESCRIPTION, START_FAILED, NEEDS_JAVASCRIPT)
#   VESK_FACE_OPTION_COUNT        how many options there are
#   VESK_FACE_OPTION<k>, VESK_FACE_FUNCTION<k>, VESK_FACE_IN_WORDS<k>
#                                 option k's caption, function and words (k from 1)
#   VESK_FACE_OPTION_PLACE<k>, VESK_FACE_TEXT_PLACE<k>
#                                 option k's button and angle field in the window, in
#                                 twips: a list of left, top, width and height
#   VESK_FACE_OPTIONS_CPP         the options as C++ initializers of face::Option
#   VESK_FACE_FUNCTIONS_IN_WORDS  "sine (SIN), ... and cotangent (CTG)"
#   VESK_FACE_RIGHT_MARGIN_TWIPS, VESK_FACE_STEP_POINTS, VESK_FACE_SMALLEST_POINTS
#   VESK_FACE_TWIPS_PER_PIXEL     the twips of a pixel at 96 dots per inch
#   VESK_FACE_CLIENT              the window's client area: width and height
#   VESK_FACE_COMMAND1_PLACE, VESK_FACE_LABEL6_PLACE, VESK_FACE_LABEL5_PLACE
#                                 the compute button, the heading and the result, as the options'
#   VESK_FACE_LABEL6_POINTS, VESK_FACE_LABEL5_POINTS   the two labels' sizes
#   VESK_FACE_LABEL_FAMILY        and their font family
# Every place is a whole number of pixels: a multiple of the twips of a pixel.
set(VESK_FACE_FILE ${CMAKE_CURRENT_LIST_DIR}/../src/form/face.json)
cmake_path(NORMAL_PATH VESK_FACE_FILE)

# vesk_face_place(<variable> <json> <key>...): the place at those keys, as a
# list of left, top, width and height, each checked to be whole pixels.
function(vesk_face_place variable json)
  string(JSON twips_per_pixel GET "${json}" window twipsPerPixel)
  set(place)
  foreach(index RANGE 3)
    string(JSON value GET "${json}" ${ARGN} ${index})
    math(EXPR remainder "${value} % ${twips_per_pixel}")
    if(NOT value MATCHES "^[0-9]+$" OR NOT remainder EQUAL 0)
      message(FATAL_ERROR "${VESK_FACE_FILE}: ${ARGN} holds ${value}, not a multiple of ${twips_per_pixel} twips")
    endif()
    list(APPEND place ${value})
  endforeach()
  set(${variable} "${place}" PARENT_SCOPE)
endfunction()

function(vesk_read_face)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VESK_FACE_FILE})
  file(READ ${VESK_FACE_FILE} json)
  set(texts caption CAPTION optionGroup OPTION_GROUP fieldName FIELD_NAME
            fieldDescription FIELD_DESCRIPTION compute COMPUTE
            heading HEADING copy COPY divisionByZero DIVISION_BY_ZERO overflow OVERFLOW
            description DESCRIPTION startFailed START_FAILED needsJavaScript NEEDS_JAVASCRIPT)
  set(values)
  while(texts)
    list(POP_FRONT texts key name)
    string(JSON value GET "${json}" ${key})
    set(VESK_FACE_${name} "${value}" PARENT_SCOPE)
    list(APPEND values "${value}")
  endwhile()
  string(JSON count LENGTH "${json}" options)
  if(count LESS 1)
    message(FATAL_ERROR "${VESK_FACE_FILE}: no options")
  endif()
  set(VESK_FACE_OPTION_COUNT ${count} PARENT_SCOPE)
  set(initializers)
  set(in_words)
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    math(EXPR k "${index} + 1")
    string(JSON function GET "${json}" options ${index} function)
    string(JSON caption GET "${json}" options ${index} caption)
    string(JSON words GET "${json}" options ${index} inWords)
    if(NOT function MATCHES "^[A-Z][A-Za-z]*$")
      message(FATAL_ERROR "${VESK_FACE_FILE}: option ${k}'s function \"${function}\" is no AngleFunction name")
    endif()
    vesk_face_place(option_place "${json}" options ${index} option)
    vesk_face_place(text_place "${json}" options ${index} text)
    set(VESK_FACE_OPTION${k} "${caption}" PARENT_SCOPE)
    set(VESK_FACE_FUNCTION${k} "${function}" PARENT_SCOPE)
    set(VESK_FACE_IN_WORDS${k} "${words}" PARENT_SCOPE)
    set(VESK_FACE_OPTION_PLACE${k} "${option_place}" PARENT_SCOPE)
    set(VESK_FACE_TEXT_PLACE${k} "${text_place}" PARENT_SCOPE)
    list(APPEND values "${caption}" "${words}")
    list(JOIN option_place ", " option_place)
    list(JOIN text_place ", " text_place)
    list(APPEND initializers "{AngleFunction::${function}, \"${caption}\", \"${words}\", {${option_place}}, \
{${text_place}}}")
    if(index EQUAL 0)
      set(in_words "${words} (${caption})")
    elseif(index EQUAL last)
      string(APPEND in_words " and ${words} (${caption})")
    else()
      string(APPEND in_words ", ${words} (${caption})")
    endif()
  endforeach()
  list(JOIN initializers ",\n    " initializers)
  set(VESK_FACE_OPTIONS_CPP "${initializers}" PARENT_SCOPE)
  set(VESK_FACE_FUNCTIONS_IN_WORDS "${in_words}" PARENT_SCOPE)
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

  string(JSON twips_per_pixel GET "${json}" window twipsPerPixel)
  string(JSON client_width GET "${json}" window client 0)
  string(JSON client_height GET "${json}" window client 1)
  set(VESK_FACE_TWIPS_PER_PIXEL ${twips_per_pixel} PARENT_SCOPE)
  set(VESK_FACE_CLIENT ${client_width} ${client_height} PARENT_SCOPE)
  vesk_face_place(place "${json}" window Command1)
  set(VESK_FACE_COMMAND1_PLACE "${place}" PARENT_SCOPE)
  vesk_face_place(place "${json}" window Label6 place)
  set(VESK_FACE_LABEL6_PLACE "${place}" PARENT_SCOPE)
  vesk_face_place(place "${json}" window Label5 place)
  set(VESK_FACE_LABEL5_PLACE "${place}" PARENT_SCOPE)
  string(JSON points GET "${json}" window Label6 points)
  set(VESK_FACE_LABEL6_POINTS ${points} PARENT_SCOPE)
  string(JSON points GET "${json}" window Label5 points)
  set(VESK_FACE_LABEL5_POINTS ${points} PARENT_SCOPE)
  # A family name as C++ and CSS both take it unquoted.
  string(JSON family GET "${json}" window labelFamily)
  if(NOT family MATCHES "^[A-Za-z][A-Za-z ]*$")
    message(FATAL_ERROR "${VESK_FACE_FILE}: the label family \"${family}\" must be letters and spaces")
  endif()
  set(VESK_FACE_LABEL_FAMILY "${family}" PARENT_SCOPE)
  set(VESK_FACE_JSON "${json}" PARENT_SCOPE)
endfunction()

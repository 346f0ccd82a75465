# SPDX-License-Identifier: MIT
# Fails unless two images have the same size and the same pixels, alpha included.
#   -DCOMPARE=path to ImageMagick's compare -DEXPECTED=image -DACTUAL=image
# With -DRSVG_CONVERT=path -DSIZE=pixels -DDRAWING=file, EXPECTED is an SVG
# drawn at SIZE by SIZE into DRAWING first. Other librsvg versions than the
# one that drew ACTUAL may smooth edges a little differently, so the drawing
# need only be close: a root-mean-square difference of at most 2%.
if(NOT COMPARE)
  message(FATAL_ERROR "ImageMagick's compare not found; tools/deps.sh installs it")
endif()
set(metric AE)
if(DEFINED SIZE)
  if(NOT RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert not found; tools/deps.sh installs it (librsvg2-bin)")
  endif()
  execute_process(COMMAND ${RSVG_CONVERT} --width ${SIZE} --height ${SIZE} --output ${DRAWING}
                          ${EXPECTED}
                  RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "rsvg-convert could not draw ${EXPECTED}: ${err}")
  endif()
  set(EXPECTED ${DRAWING})
  set(metric RMSE)
endif()
# compare exits 0 for identical images, 1 for different ones, 2 when it cannot compare.
execute_process(COMMAND ${COMPARE} -metric ${metric} ${EXPECTED} ${ACTUAL} null:
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(metric STREQUAL "RMSE" AND status EQUAL 1 AND err MATCHES "\\(([0-9.e+-]+)\\)")
  # The figure in parentheses is the difference as a fraction of the range.
  if(CMAKE_MATCH_1 LESS_EQUAL 0.02)
    set(status 0)
  endif()
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${ACTUAL} differs from ${EXPECTED} (exit ${status}, ${metric}: ${err}${out}); "
                      "remake it with tools/make-icons.sh")
endif()

# SPDX-License-Identifier: MIT
# Fails unless two images have the same size and the same pixels, alpha included.
#   -DCOMPARE=path to ImageMagick's compare -DEXPECTED=image -DACTUAL=image
if(NOT COMPARE)
  message(FATAL_ERROR "ImageMagick's compare not found; tools/deps.sh installs it")
endif()
# compare exits 0 for identical images, 1 for different ones, 2 when it cannot compare.
execute_process(COMMAND ${COMPARE} -metric AE ${EXPECTED} ${ACTUAL} null:
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${ACTUAL} differs from ${EXPECTED} (exit ${status}, pixels differing: ${err}${out}); "
                      "remake it with tools/make-icons.sh")
endif()

# SPDX-License-Identifier: MIT
# Writes NAME.gz beside each file of SITE_DIR that file-types.json marks as
# worth compressing (the text files and the wasm), for hosts that send such a
# copy as it is to a browser that accepts gzip. The copies are reproducible
# (gzip -9n: no name, no time stamp); a copy whose file is gone is removed.
# Run it last, once the site's files are all written:
#   cmake -DSITE_DIR=... -P compress-site.cmake
if(NOT DEFINED SITE_DIR)
  message(FATAL_ERROR "compress-site.cmake: SITE_DIR is not set")
endif()
find_program(VESK_GZIP gzip REQUIRED)
file(READ ${CMAKE_CURRENT_LIST_DIR}/file-types.json file_types)

file(GLOB copies RELATIVE ${SITE_DIR} ${SITE_DIR}/*.gz)
foreach(copy IN LISTS copies)
  string(REGEX REPLACE "\\.gz$" "" name ${copy})
  if(NOT EXISTS ${SITE_DIR}/${name})
    file(REMOVE ${SITE_DIR}/${copy})
  endif()
endforeach()

file(GLOB names RELATIVE ${SITE_DIR} ${SITE_DIR}/*)
foreach(name IN LISTS names)
  get_filename_component(extension ${name} LAST_EXT)
  string(JSON compress ERROR_VARIABLE unknown GET "${file_types}" "${extension}" compress)
  if(IS_DIRECTORY ${SITE_DIR}/${name} OR unknown OR NOT compress)
    continue()
  endif()
  execute_process(COMMAND ${VESK_GZIP} -9 -n -c ${SITE_DIR}/${name}
                  OUTPUT_FILE ${SITE_DIR}/${name}.gz RESULT_VARIABLE failed)
  if(failed)
    file(REMOVE ${SITE_DIR}/${name}.gz)
    message(FATAL_ERROR "compress-site.cmake: gzip failed on ${name}")
  endif()
endforeach()

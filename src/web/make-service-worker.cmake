# SPDX-License-Identifier: MIT
# Writes the site's service worker: every file of SITE_DIR but the worker
# itself, each with its SHA-256, and a cache name made from all of them, so
# that any change to the site makes a new worker and a new cache.
#   cmake -DSITE_DIR=... -DTEMPLATE=.../sw.js.in -P make-service-worker.cmake
foreach(variable SITE_DIR TEMPLATE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "make-service-worker.cmake: ${variable} is not set")
  endif()
endforeach()

file(GLOB names RELATIVE ${SITE_DIR} ${SITE_DIR}/*)
list(REMOVE_ITEM names sw.js)
list(FILTER names EXCLUDE REGEX "\\.gz$")  # gzipped copies, sent in their files' stead
list(SORT names)
set(entries)
set(fingerprint)
foreach(name IN LISTS names)
  if(IS_DIRECTORY ${SITE_DIR}/${name})
    message(FATAL_ERROR "make-service-worker.cmake: the site is one folder, but has ${name}/")
  endif()
  file(SHA256 ${SITE_DIR}/${name} hash)
  list(APPEND entries "  \"${name}\": \"${hash}\"")
  string(APPEND fingerprint "${name} ${hash}\n")
endforeach()
list(JOIN entries ",\n" VESK_FILES)
set(VESK_FILES "{\n${VESK_FILES}\n}")
string(SHA256 fingerprint "${fingerprint}")
string(SUBSTRING ${fingerprint} 0 16 fingerprint)
set(VESK_CACHE_NAME vesk-${fingerprint})
configure_file(${TEMPLATE} ${SITE_DIR}/sw.js @ONLY)

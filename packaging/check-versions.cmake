# SPDX-License-Identifier: MIT
# Fails unless the Debian changelog's newest entry, the newest AppStream release
# and the manual page's footer all carry the project's version.
#   -DVERSION -DCHANGELOG -DMETAINFO -DMAN_PAGE
set(failures "")

file(STRINGS ${CHANGELOG} first_line LIMIT_COUNT 1)
if(NOT first_line MATCHES "^vesk \\(([^)]+)\\)")
  string(APPEND failures "changelog: no entry at the top\n")
elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  string(APPEND failures "changelog: newest entry is ${CMAKE_MATCH_1}\n")
endif()

# Releases are listed newest first.
file(READ ${METAINFO} metainfo)
if(NOT metainfo MATCHES "<release[^>]* version=\"([^\"]+)\"")
  string(APPEND failures "metainfo: no release\n")
elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  string(APPEND failures "metainfo: newest release is ${CMAKE_MATCH_1}\n")
endif()

file(STRINGS ${MAN_PAGE} th REGEX "^\\.TH " LIMIT_COUNT 1)
if(NOT th MATCHES "\"vesk ([^\"]+)\"")
  string(APPEND failures "manual page: no version in .TH\n")
elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  string(APPEND failures "manual page: version ${CMAKE_MATCH_1}\n")
endif()

if(failures)
  message(FATAL_ERROR "project version is ${VERSION}, but\n${failures}")
endif()

# SPDX-License-Identifier: MIT
# One version everywhere. The version is written once, in project() of the
# top CMakeLists.txt (VERSION here); fails unless each place that shows it
# says the same, naming each that does not:
# - what `vesk --version` prints, and the package's version (CPack's config);
# - the version tools/lib.sh reads, which names the release's archives;
# - the newest entry of CHANGELOG.md, of the Debian changelog and of the
#   AppStream releases, and the three give it the same date;
# - the manual page's footer;
# - the release's file names and tag in the commands of the README,
#   CONTRIBUTING.md and docs/ (vesk-1.0.0.tar.gz, vesk_1.0.0_amd64.deb, v1.0.0).
#   -DVERSION -DPROGRAM (empty without the window) -DCPACK_CONFIG -DLIB_SH
#   -DCHANGELOG_MD -DCHANGELOG -DMETAINFO -DMAN_PAGE -DSOURCE_DIR
cmake_minimum_required(VERSION 3.25)
set(failures "")
macro(compare what found)
  if(NOT "${found}" STREQUAL VERSION)
    string(APPEND failures "${what} says \"${found}\"\n")
  endif()
endmacro()
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

if(PROGRAM)
  execute_process(COMMAND ${PROGRAM} --version OUTPUT_VARIABLE out RESULT_VARIABLE status
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR NOT out MATCHES "^vesk (.+)$")
    string(APPEND failures "vesk --version: exit ${status}, \"${out}\"\n")
  else()
    compare("vesk --version" "${CMAKE_MATCH_1}")
  endif()
endif()

include(${CPACK_CONFIG})
compare("the Debian package (CPACK_PACKAGE_VERSION)" "${CPACK_PACKAGE_VERSION}")

execute_process(COMMAND bash -c ". \"$1\" && project_version" check-versions ${LIB_SH}
                OUTPUT_VARIABLE out RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
compare("tools/lib.sh's project_version, which names the release's archives" "${out}")

# CHANGELOG.md: "## VERSION — YYYY-MM-DD", newest first.
file(STRINGS ${CHANGELOG_MD} heading REGEX "^## " LIMIT_COUNT 1 ENCODING UTF-8)
set(dates "")
if(NOT heading MATCHES "^## ([^ ]+) — ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
  string(APPEND failures "CHANGELOG.md: no entry \"## VERSION — YYYY-MM-DD\" at the top: \"${heading}\"\n")
else()
  compare("CHANGELOG.md's newest entry" "${CMAKE_MATCH_1}")
  list(APPEND dates "CHANGELOG.md ${CMAKE_MATCH_2}")
endif()

# The Debian changelog: "vesk (VERSION) ..." first, its trailer " -- NAME  DATE".
file(STRINGS ${CHANGELOG} lines ENCODING UTF-8)
list(GET lines 0 first_line)
if(NOT first_line MATCHES "^vesk \\(([^)]+)\\)")
  string(APPEND failures "the Debian changelog: no entry at the top\n")
else()
  compare("the Debian changelog's newest entry" "${CMAKE_MATCH_1}")
endif()
foreach(line IN LISTS lines)
  if(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    list(FIND months ${CMAKE_MATCH_2} month)
    math(EXPR month "${month} + 1")
    if(month LESS 10)
      set(month 0${month})
    endif()
    list(APPEND dates "the Debian changelog ${CMAKE_MATCH_3}-${month}-${CMAKE_MATCH_1}")
    break()
  endif()
endforeach()

# AppStream lists releases newest first.
file(READ ${METAINFO} metainfo)
if(NOT metainfo MATCHES "<release version=\"([^\"]+)\" date=\"([^\"]+)\"")
  string(APPEND failures "the metainfo: no <release version=... date=...>\n")
else()
  compare("the metainfo's newest release" "${CMAKE_MATCH_1}")
  list(APPEND dates "the metainfo ${CMAKE_MATCH_2}")
endif()

file(STRINGS ${MAN_PAGE} th REGEX "^\\.TH " LIMIT_COUNT 1)
if(NOT th MATCHES "\"vesk ([^\"]+)\"")
  string(APPEND failures "the manual page: no version in .TH\n")
else()
  compare("the manual page's .TH" "${CMAKE_MATCH_1}")
endif()

# The documents' examples name the current release.
file(GLOB documents ${SOURCE_DIR}/README.md ${SOURCE_DIR}/CONTRIBUTING.md ${SOURCE_DIR}/docs/*.md)
foreach(document IN LISTS documents)
  file(RELATIVE_PATH name ${SOURCE_DIR} ${document})
  file(STRINGS ${document} lines ENCODING UTF-8)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(REGEX MATCHALL "(vesk(-web)?[-_ ]|[ `(]v)[0-9]+\\.[0-9]+\\.[0-9]+" named "${line}")
    foreach(release IN LISTS named)
      string(REGEX REPLACE "^.*[-_ v]" "" release_version "${release}")
      if(NOT release_version STREQUAL VERSION)
        string(STRIP "${release}" release)
        string(APPEND failures "${name}:${number}: ${release} says \"${release_version}\"\n")
      endif()
    endforeach()
  endforeach()
endforeach()

# The release's date, the same in the three entries.
set(release_dates "")
foreach(entry IN LISTS dates)
  string(REGEX REPLACE "^.* " "" date "${entry}")
  list(APPEND release_dates ${date})
endforeach()
list(REMOVE_DUPLICATES release_dates)
list(LENGTH release_dates count)
if(NOT count EQUAL 1)
  list(JOIN dates ", " shown)
  string(APPEND failures "the newest entries give different dates: ${shown}\n")
endif()

if(failures)
  message(FATAL_ERROR "The project's version is ${VERSION} (project() in CMakeLists.txt), but\n${failures}")
endif()
message("Everything says version ${VERSION}, released ${release_dates}")

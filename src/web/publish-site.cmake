# SPDX-License-Identifier: MIT
# Publishes the site from its staging folder, where every file has its plain
# name, into SITE_DIR (whose files it replaces):
# - every file but index.html and manifest.webmanifest, the two addresses that
#   stay, gets the start of its SHA-256 in its name (vesk.js becomes
#   vesk.1a2b3c4d.js), so that a host may cache it for ever and a page only
#   ever loads the files of its own build;
# - each reference to such a file, written "name" or "./name", is rewritten in
#   the files that refer to others, and those are named after their rewriting:
#   the script's name covers the names of the module and the texts it loads;
# - then the service worker sw.js, which names every published file with its
#   SHA-256 and the build with a hash of them all;
# - last, a gzipped copy (NAME.gz) of each text file and the wasm.
#   cmake -DSTAGING_DIR=... -DSITE_DIR=... -DWORKER_TEMPLATE=.../sw.js.in -P publish-site.cmake
cmake_minimum_required(VERSION 3.21)
foreach(variable STAGING_DIR SITE_DIR WORKER_TEMPLATE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "publish-site.cmake: ${variable} is not set")
  endif()
endforeach()

# The files whose text names other files, in an order where each is named
# after every file it refers to; the last two keep their names.
set(referring vesk.js index.html manifest.webmanifest)
set(unhashed index.html manifest.webmanifest)
set(text_extensions .html .js .css .webmanifest)

file(GLOB staged RELATIVE ${STAGING_DIR} ${STAGING_DIR}/*)
list(REMOVE_ITEM staged sw.js)
foreach(name IN LISTS staged)
  if(IS_DIRECTORY ${STAGING_DIR}/${name})
    message(FATAL_ERROR "publish-site.cmake: the site is one folder, but has ${name}/")
  endif()
endforeach()
foreach(name IN LISTS referring)
  if(NOT name IN_LIST staged)
    message(FATAL_ERROR "publish-site.cmake: ${STAGING_DIR} has no ${name}")
  endif()
endforeach()
set(leaves ${staged})
list(REMOVE_ITEM leaves ${referring})
list(SORT leaves)

file(MAKE_DIRECTORY ${SITE_DIR})
file(GLOB old_files LIST_DIRECTORIES false ${SITE_DIR}/*)
if(old_files)
  file(REMOVE ${old_files})
endif()

set(published)        # the published names
set(renames_plain)    # each hashed file's plain name...
set(renames_hashed)   # ...and its published one
foreach(name IN LISTS leaves referring)
  if(name IN_LIST referring)
    file(READ ${STAGING_DIR}/${name} content)
    foreach(plain hashed IN ZIP_LISTS renames_plain renames_hashed)
      string(REPLACE "\"${plain}\"" "\"${hashed}\"" content "${content}")
      string(REPLACE "\"./${plain}\"" "\"./${hashed}\"" content "${content}")
    endforeach()
    file(WRITE ${SITE_DIR}/${name}.publishing "${content}")
  else()
    file(COPY_FILE ${STAGING_DIR}/${name} ${SITE_DIR}/${name}.publishing)
  endif()
  if(name IN_LIST unhashed)
    set(target ${name})
  else()
    file(SHA256 ${SITE_DIR}/${name}.publishing hash)
    string(SUBSTRING ${hash} 0 8 hash)
    string(REGEX REPLACE "^(.*)(\\.[^.]*)$" "\\1.${hash}\\2" target ${name})
    list(APPEND renames_plain ${name})
    list(APPEND renames_hashed ${target})
  endif()
  file(RENAME ${SITE_DIR}/${name}.publishing ${SITE_DIR}/${target})
  list(APPEND published ${target})
endforeach()

# A reference that was not rewritten (a new file that names another, missing
# from `referring`) would load a file that is not published.
foreach(name IN LISTS published)
  string(REGEX MATCH "\\.[^.]*$" extension ${name})
  if(extension IN_LIST text_extensions)
    file(READ ${SITE_DIR}/${name} content)
    foreach(plain IN LISTS renames_plain)
      string(FIND "${content}" "\"${plain}\"" at)
      string(FIND "${content}" "\"./${plain}\"" dot_at)
      if(at GREATER -1 OR dot_at GREATER -1)
        message(FATAL_ERROR "publish-site.cmake: ${name} refers to ${plain}, "
                            "but is not among the files whose references are rewritten")
      endif()
    endforeach()
  endif()
endforeach()

# The service worker, written last: a site with a worker has all its files.
list(SORT published)
set(entries)
set(fingerprint)
foreach(name IN LISTS published)
  file(SHA256 ${SITE_DIR}/${name} hash)
  list(APPEND entries "  \"${name}\": \"${hash}\"")
  string(APPEND fingerprint "${name} ${hash}\n")
endforeach()
list(JOIN entries ",\n" VESK_FILES)
set(VESK_FILES "{\n${VESK_FILES}\n}")
string(SHA256 fingerprint "${fingerprint}")
string(SUBSTRING ${fingerprint} 0 16 VESK_BUILD)
configure_file(${WORKER_TEMPLATE} ${SITE_DIR}/sw.js @ONLY)

# Last, the precompressed copies of the published files, for hosts that serve
# them as they are, once every file is final.
include(${CMAKE_CURRENT_LIST_DIR}/compress-site.cmake)

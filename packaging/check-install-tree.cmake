# SPDX-License-Identifier: MIT
# Installs the build into a fresh prefix and checks the tree: each file that a
# desktop needs is in its place, and the AppStream validator finds the
# metainfo's desktop entry there.
#   -DBUILD_DIR -DPREFIX -DAPPSTREAMCLI -DWITH_PROGRAM=0|1
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

# The package's list of files, which tools/check-package.sh reads too.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/installed-files.txt expected REGEX "^[^#]")
if(NOT WITH_PROGRAM)
  list(REMOVE_ITEM expected bin/vesk)
endif()
set(missing "")
foreach(path IN LISTS expected)
  if(NOT EXISTS ${PREFIX}/${path})
    string(APPEND missing "  ${path}\n")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "missing from the installed tree:\n${missing}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -DTOOL=${APPSTREAMCLI} "-DARGS=validate-tree;--no-net"
                        -DFILE=${PREFIX} -P ${CMAKE_CURRENT_LIST_DIR}/validate.cmake
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed tree does not validate")
endif()

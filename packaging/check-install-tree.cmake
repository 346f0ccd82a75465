# SPDX-License-Identifier: MIT
# Installs the build into a fresh prefix and checks the tree: each file that a
# desktop needs is in its place, and the AppStream validator finds the
# metainfo's desktop entry there.
#   -DBUILD_DIR -DPREFIX -DAPP_ID -DAPPSTREAMCLI -DWITH_PROGRAM=0|1
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(expected
    share/applications/${APP_ID}.desktop
    share/metainfo/${APP_ID}.metainfo.xml
    share/icons/hicolor/16x16/apps/${APP_ID}.png
    share/icons/hicolor/32x32/apps/${APP_ID}.png
    share/icons/hicolor/48x48/apps/${APP_ID}.png
    share/icons/hicolor/scalable/apps/${APP_ID}.svg
    share/man/man1/vesk.1.gz
    share/doc/vesk/copyright
    share/doc/vesk/changelog.gz)
if(WITH_PROGRAM)
  list(APPEND expected bin/vesk)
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

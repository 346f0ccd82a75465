# SPDX-License-Identifier: MIT
# Runs a validator on one file and fails on any error or warning it reports,
# whatever its exit code says (desktop-file-validate exits 0 on warnings).
#   -DTOOL=path -DFILE=path [-DARGS=list]
# With -DEXPECT_REJECTED=text it checks the opposite: the file must be rejected
# and the report must contain the text.
if(NOT TOOL)
  message(FATAL_ERROR "validator not found; tools/deps.sh installs it")
endif()
execute_process(COMMAND ${TOOL} ${ARGS} ${FILE}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(report "${out}${err}")
string(REPLACE ";" " " shown_args "${ARGS}")
message("${TOOL} ${shown_args} ${FILE}: exit ${status}\n${report}")

# desktop-file-validate writes "FILE: error: ..." and "FILE: warning: ...";
# appstreamcli writes "E: ..." and "W: ...", indented under a file name in
# validate-tree.
set(rejected FALSE)
if(NOT status EQUAL 0)
  set(rejected TRUE)
endif()
if(report MATCHES ": (error|warning): " OR report MATCHES "(^|\n)[ \t]*[EW]: ")
  set(rejected TRUE)
endif()

if(DEFINED EXPECT_REJECTED)
  if(NOT rejected)
    message(FATAL_ERROR "expected the file to be rejected, but it passed")
  endif()
  string(FIND "${report}" "${EXPECT_REJECTED}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "rejected, but not for the expected reason: ${EXPECT_REJECTED}")
  endif()
elseif(rejected)
  message(FATAL_ERROR "validation reported an error or a warning")
endif()

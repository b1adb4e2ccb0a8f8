# The folder the sanitizer build's processes write their reports into.
# -DMODE=clear empties it (the sanitizers do not make it themselves);
# otherwise the run fails when a report of a finding is there (an
# AddressSanitizer or leak "ERROR:", an undefined-behaviour "runtime
# error:"), and shows every file, notes of the sanitizers included.
if(MODE STREQUAL "clear")
  file(REMOVE_RECURSE "${REPORTS}")
  file(MAKE_DIRECTORY "${REPORTS}")
  return()
endif()
file(GLOB reports "${REPORTS}/*")
set(findings 0)
foreach(report ${reports})
  file(READ ${report} text)
  message("${report}:\n${text}")
  if(text MATCHES "ERROR: |runtime error: ")
    math(EXPR findings "${findings} + 1")
  endif()
endforeach()
if(findings GREATER 0)
  message(FATAL_ERROR "${findings} sanitizer report(s) of findings in ${REPORTS}")
endif()
message("no sanitizer findings")

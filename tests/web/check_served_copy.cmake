# Serves each fixture of serve/ (page.js, style.css) as the build serves the page's files and
# fails when the copy differs from its .expected one: what the copy leaves out and what it
# must keep (texts, regular expressions, "+ +" and "- -", a line break before a member).
foreach(fixture page.js style.css)
  get_filename_component(stem ${fixture} NAME_WE)
  get_filename_component(extension ${fixture} LAST_EXT)
  set(served ${WORK_DIR}/served-${fixture})
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${FIXTURES}/${fixture} -DTARGET=${served}
                          -P ${SERVE_SCRIPT} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${fixture}: the copy failed")
  endif()
  file(READ ${served} got)
  file(READ ${FIXTURES}/${stem}.expected${extension} expected)
  if(NOT got STREQUAL expected)
    message(FATAL_ERROR "${fixture} served as\n${got}\ninstead of\n${expected}")
  endif()
endforeach()

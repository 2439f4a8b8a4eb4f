# cmake -DLOG=<build>/Testing/Temporary/LastTest.log -P SkipReasons.cmake
# Prints every test of the last ctest run that was skipped, with the reason
# its GTEST_SKIP gave, one line each ("skipped: NAME: REASON"): ctest's own
# summary names a skipped test but not why.
if(NOT EXISTS "${LOG}")
  return()
endif()
file(READ "${LOG}" log)
# One block per test, from its "Test: NAME" line to the next.
string(REPLACE ";" "\\;" log "${log}")
string(REGEX REPLACE "\n[0-9]+/[0-9]+ Test: " ";" blocks "${log}")
list(POP_FRONT blocks)
foreach(block IN LISTS blocks)
  if(NOT block MATCHES "\n\\[  SKIPPED \\] ")
    continue()
  endif()
  string(REGEX MATCH "^[^\n]*" name "${block}")
  # GoogleTest writes "file:line: Skipped", the message, then "[  SKIPPED ]".
  if(block MATCHES ": Skipped\n(.*)\n\\[  SKIPPED \\] ")
    string(REGEX REPLACE "\n\\[  SKIPPED \\] .*" "" reason "${CMAKE_MATCH_1}")
    string(REPLACE "\n" " " reason "${reason}")
    string(STRIP "${reason}" reason)
  endif()
  if(NOT reason)
    set(reason "(no reason given)")
  endif()
  message("skipped: ${name}: ${reason}")
endforeach()

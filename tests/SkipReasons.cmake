# cmake -DLOG=<build>/Testing/Temporary/LastTest.log -P SkipReasons.cmake
# Prints every test of the last ctest run that was skipped, with the reason
# its GTEST_SKIP gave, one line each ("skipped: NAME: REASON"): ctest's own
# summary names a skipped test but not why.
cmake_minimum_required(VERSION 3.20)
if(NOT EXISTS "${LOG}")
  return()
endif()
file(READ "${LOG}" log)
# GoogleTest writes "FILE:LINE: Skipped", the message (maybe none, maybe
# several lines), then "[  SKIPPED ] Suite.Test (N ms)". The log is searched
# as one text: it holds brackets and semicolons that a CMake list would not
# keep.
set(marker ": Skipped\n")
set(closing "\n[  SKIPPED ] ")
while(TRUE)
  string(FIND "${log}" "${marker}" at)
  if(at LESS 0)
    break()
  endif()
  string(LENGTH "${marker}" length)
  math(EXPR at "${at} + ${length}")
  string(SUBSTRING "${log}" ${at} -1 log)
  string(FIND "\n${log}" "${closing}" end)
  if(end LESS 0)
    break()
  endif()
  string(SUBSTRING "\n${log}" 0 ${end} reason)
  string(REPLACE "\n" " " reason "${reason}")
  string(STRIP "${reason}" reason)
  if(NOT reason)
    set(reason "(no reason given)")
  endif()
  string(LENGTH "${closing}" length)
  math(EXPR end "${end} + ${length}")
  string(SUBSTRING "\n${log}" ${end} -1 log)
  string(REGEX MATCH "^[^ \n]+" name "${log}")
  message("skipped: ${name}: ${reason}")
endwhile()

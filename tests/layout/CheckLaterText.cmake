# cmake -DMAP=<a front-end's link map> -P CheckLaterText.cmake
# Every name of the later-text layout took some code into the front-end's
# .text.later: a name left behind by a renamed file, or an object the
# libraries no longer have, would leave that code among the code that runs
# at start, where nothing else would show it.
if(NOT EXISTS "${MAP}")
  message(FATAL_ERROR "No link map ${MAP}")
endif()
file(STRINGS "${MAP}" lines)
set(inside FALSE)
set(patterns "")
set(pattern "")
foreach(line IN LISTS lines)
  if(line MATCHES "^\\.text\\.later( |$)")
    set(inside TRUE)
  elseif(inside AND line MATCHES "^[^ ]")
    break()
  elseif(inside AND line MATCHES "^ (\\*[^ ]+\\.[ao]:?[^ (]*)\\(")
    # A name of the script, as the map repeats it: " *File.cpp.o(.text ...)".
    set(pattern "${CMAKE_MATCH_1}")
    list(APPEND patterns "${pattern}")
    set(took_${pattern} FALSE)
  elseif(inside AND NOT pattern STREQUAL "" AND line MATCHES "^ (\\.[^ ]+)? +0x[0-9a-f]+ +0x([0-9a-f]+) [^ ]")
    # An input section the name took, its address and size after its name
    # (or on the line below a long name), then its file; a symbol's line has
    # no size and a fill's no file.
    if(NOT CMAKE_MATCH_2 MATCHES "^0+$")
      set(took_${pattern} TRUE)
    endif()
  endif()
endforeach()
if(NOT inside)
  message(FATAL_ERROR "${MAP} has no .text.later: the layout was not used")
endif()
if(patterns STREQUAL "")
  message(FATAL_ERROR "${MAP}: .text.later names nothing")
endif()
set(missed "")
foreach(pattern IN LISTS patterns)
  if(NOT took_${pattern})
    string(APPEND missed " ${pattern}")
  endif()
endforeach()
if(NOT missed STREQUAL "")
  message(FATAL_ERROR "${MAP}: these names of the later-text layout took no code:${missed}")
endif()
list(LENGTH patterns count)
message(STATUS "${MAP}: all ${count} names took code")

# Turns a wording file into a header of constant texts, after checking that
# every line fits the place its page writes it in.
#
#   cmake -DINPUT=<wording> -DLAYOUT=<layout> -DHEADER=<header>
#         -DNAMESPACE=<C++ namespace> [-DSOURCE_DIR=<dir>] -P generate_wording.cmake
#
# The wording file holds one content line per line, in page order. It is read
# as bytes: each byte is one code-page-437 character, shown as its glyph
# (a file saved as UTF-8 shows every non-ASCII character as two or three
# glyphs and counts them so). Lines end with LF or CR LF. A line may not hold
# one of the console's control bytes (7, 9 to 13, 28 to 31), which would move
# the cursor instead of showing a glyph.
#
# The layout file names the lines in file order, one row per group:
#   <C++ name> <number of lines> <column the lines start in> <last column>
# '#' starts a comment. A group of one line becomes a Text, a larger group a
# std::array of Text; each group also gets <name>Column, its start column.

cmake_minimum_required(VERSION 3.20)

foreach(required INPUT LAYOUT HEADER NAMESPACE)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "generate_wording.cmake: -D${required}=... is missing")
  endif()
endforeach()

# Files inside the source tree are named from its top, as an editor would.
function(shown_path path result)
  set(shown "${path}")
  if(DEFINED SOURCE_DIR)
    file(RELATIVE_PATH relative "${SOURCE_DIR}" "${path}")
    if(NOT relative MATCHES "^\\.\\./")
      set(shown "${relative}")
    endif()
  endif()
  set(${result} "${shown}" PARENT_SCOPE)
endfunction()
shown_path("${INPUT}" shown_input)
shown_path("${LAYOUT}" shown_layout)

# --- the layout: one entry per line of the wording file
set(group_names "")
set(expected_lines 0)
file(STRINGS "${LAYOUT}" layout_rows)
foreach(row IN LISTS layout_rows)
  if(row MATCHES "^[ \t]*(#.*)?$")
    continue()
  endif()
  if(NOT row MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*)[ \t]+([0-9]+)[ \t]+([0-9]+)[ \t]+([0-9]+)[ \t]*(#.*)?$")
    message(FATAL_ERROR "${shown_layout}: cannot read the row \"${row}\"")
  endif()
  set(name "${CMAKE_MATCH_1}")
  if(CMAKE_MATCH_2 EQUAL 0)
    message(FATAL_ERROR "${shown_layout}: the group ${name} holds no line")
  endif()
  list(APPEND group_names "${name}")
  set(group_${name}_count "${CMAKE_MATCH_2}")
  set(group_${name}_column "${CMAKE_MATCH_3}")
  set(group_${name}_last "${CMAKE_MATCH_4}")
  math(EXPR expected_lines "${expected_lines} + ${CMAKE_MATCH_2}")
endforeach()

# --- the wording: split into lines of byte values
file(READ "${INPUT}" hex HEX)
string(REGEX MATCHALL ".." bytes "${hex}")
set(line_count 0)
set(current "")
set(pending_line FALSE)
macro(finish_line)
  list(LENGTH current length)
  if(length GREATER 0)
    list(GET current -1 last_byte)
    if(last_byte EQUAL 13)
      list(REMOVE_AT current -1)
    endif()
  endif()
  math(EXPR line_count "${line_count} + 1")
  set(line_${line_count} "${current}")
  set(current "")
  set(pending_line FALSE)
endmacro()
foreach(byte IN LISTS bytes)
  math(EXPR value "0x${byte}")
  if(value EQUAL 10)
    finish_line()
  else()
    list(APPEND current "${value}")
    set(pending_line TRUE)
  endif()
endforeach()
if(pending_line)
  finish_line()
endif()

if(NOT line_count EQUAL expected_lines)
  message(NOTICE "${shown_input}: ${line_count} lines, but the pages take ${expected_lines} (one per content line)")
  message(FATAL_ERROR "The wording in ${shown_input} does not fit its pages.")
endif()

# --- check every line against its place and make its C++ text
set(control_bytes 7 9 10 11 12 13 28 29 30 31)
set(problems 0)
set(line_number 0)
foreach(name IN LISTS group_names)
  set(column ${group_${name}_column})
  set(last ${group_${name}_last})
  math(EXPR group_${name}_first "${line_number} + 1")
  foreach(unused RANGE 1 ${group_${name}_count})
    math(EXPR line_number "${line_number} + 1")
    set(values "${line_${line_number}}")
    list(LENGTH values length)
    math(EXPR end "${column} + ${length} - 1")
    if(end GREATER last)
      message(NOTICE "${shown_input}:${line_number}: ${length} characters from column ${column} end at column ${end}, beyond column ${last}")
      math(EXPR problems "${problems} + 1")
    endif()
    set(literal "")
    set(position 0)
    foreach(value IN LISTS values)
      math(EXPR position "${position} + 1")
      if(value IN_LIST control_bytes)
        message(NOTICE "${shown_input}:${line_number}: byte ${value} at position ${position} is a control byte, not a character")
        math(EXPR problems "${problems} + 1")
      endif()
      # The quote and the backslash need an escape, and '?' too, so that no "??" pair
      # can be read as a trigraph.
      if(value GREATER_EQUAL 32 AND value LESS_EQUAL 126 AND NOT value EQUAL 34 AND NOT value EQUAL 92
         AND NOT value EQUAL 63)
        string(ASCII ${value} character)
        string(APPEND literal "${character}")
      else()
        # Three octal digits always end the escape, whatever follows.
        math(EXPR high "${value} / 64")
        math(EXPR middle "(${value} / 8) % 8")
        math(EXPR low "${value} % 8")
        string(APPEND literal "\\${high}${middle}${low}")
      endif()
    endforeach()
    # Kept one variable per line: a text may hold ';', which would split a list.
    set(text_${line_number} "{\"${literal}\", ${length}}")
  endforeach()
endforeach()

if(problems GREATER 0)
  message(FATAL_ERROR "The wording in ${shown_input} does not fit its pages.")
endif()

# --- the header
set(out "#pragma once\n")
string(APPEND out "// Made by the build from ${shown_input}, checked against ${shown_layout}.\n")
string(APPEND out "// Edit the wording file, not this one.\n")
string(APPEND out "#include <array>\n#include <cstdint>\n\n#include \"console/Text.hpp\"\n\n")
string(APPEND out "namespace ${NAMESPACE} {\n")
foreach(name IN LISTS group_names)
  set(count ${group_${name}_count})
  set(first ${group_${name}_first})
  math(EXPR last_line "${first} + ${count} - 1")
  string(APPEND out "\ninline constexpr std::int16_t ${name}Column = ${group_${name}_column};\n")
  if(count EQUAL 1)
    string(APPEND out "inline constexpr Text ${name}${text_${first}};\n")
  else()
    string(APPEND out "inline constexpr std::array<Text, ${count}> ${name}{{\n")
    foreach(number RANGE ${first} ${last_line})
      string(APPEND out "    Text${text_${number}},\n")
    endforeach()
    string(APPEND out "}};\n")
  endif()
endforeach()
string(APPEND out "\n}  // namespace ${NAMESPACE}\n")

# Written every time, so the header is never older than what it is made
# from and the check does not run again at the next build.
file(WRITE "${HEADER}" "${out}")

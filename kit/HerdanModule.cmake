# herdan_add_module(NAME SOURCES src... MODULE_FILE file
#                   [DATA file] [CONSTANTS file] [RELOCATIONS file]
#                   [FLAGS n] [MEMORY n])
#
# Builds the program NAME from the sources (C++20, or C11) on the runtime and packs
# it with herd-modpack into the module file MODULE_FILE in the current binary
# folder (for example HRDN40MM.XMN, the name herdan hands over to). The
# module file is built with `all`; the target NAME_module stands for it.
# DATA, CONSTANTS and RELOCATIONS name the parts (relative to the current
# source folder); FLAGS is the flags word and MEMORY the bytes the module
# needs, as herd-modpack reads them.
function(herdan_add_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "MODULE_FILE;DATA;CONSTANTS;RELOCATIONS;FLAGS;MEMORY" "SOURCES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "herdan_add_module(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_SOURCES OR NOT arg_MODULE_FILE)
    message(FATAL_ERROR "herdan_add_module(${name}) needs SOURCES and MODULE_FILE")
  endif()

  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE Herdan::herdrt)
  # A module in C is linked by the C compiler, in a project of C alone too:
  # Herdan::herdrt names the C++ run-time for such a link.

  set(pack --code $<TARGET_FILE:${name}>)
  set(depends ${name} $<TARGET_FILE:Herdan::herd-modpack>)
  foreach(part DATA CONSTANTS RELOCATIONS)
    if(arg_${part})
      get_filename_component(file ${arg_${part}} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      string(TOLOWER ${part} option)
      list(APPEND pack --${option} ${file})
      list(APPEND depends ${file})
    endif()
  endforeach()
  foreach(number FLAGS MEMORY)
    if(DEFINED arg_${number})
      string(TOLOWER ${number} option)
      list(APPEND pack --${option} ${arg_${number}})
    endif()
  endforeach()

  set(output ${CMAKE_CURRENT_BINARY_DIR}/${arg_MODULE_FILE})
  add_custom_command(
    OUTPUT ${output}
    COMMAND Herdan::herd-modpack ${pack} --output ${output}
    DEPENDS ${depends}
    COMMENT "Packing ${name} as the module file ${arg_MODULE_FILE}"
    VERBATIM)
  add_custom_target(${name}_module ALL DEPENDS ${output})
endfunction()

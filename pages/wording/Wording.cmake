# herd_wording(<target> INPUT <wording file> LAYOUT <layout file>
#              HEADER <header to make> NAMESPACE <C++ namespace>)
#
# Adds <target>, which checks the wording file against its layout and turns
# it into a header of constant texts. Editing the wording, the layout or the
# generator makes it again; a line that does not fit its place, or a wrong
# number of lines, fails the build with the file and line named.
set(HERD_WORDING_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/generate_wording.cmake)

function(herd_wording target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "INPUT;LAYOUT;HEADER;NAMESPACE" "")
  foreach(required INPUT LAYOUT HEADER NAMESPACE)
    if(NOT arg_${required})
      message(FATAL_ERROR "herd_wording(${target}): ${required} is missing")
    endif()
  endforeach()
  add_custom_command(
    OUTPUT ${arg_HEADER}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${arg_INPUT} -DLAYOUT=${arg_LAYOUT} -DHEADER=${arg_HEADER}
            -DNAMESPACE=${arg_NAMESPACE} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${HERD_WORDING_GENERATOR}
    DEPENDS ${arg_INPUT} ${arg_LAYOUT} ${HERD_WORDING_GENERATOR}
    COMMENT "Checking the wording in ${arg_INPUT}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${arg_HEADER})
endfunction()

# Manual pages and package documents, written with the build's version and
# compressed as they are installed.
#
# herd_man_page(PAGE [COMPONENT c]): doc/PAGE (e.g. herdan.1) with the
# project's version in its footer, installed as PAGE.gz in its section's
# folder of the manual.
# herd_document(SOURCE DESTINATION folder NAME name.gz [COMPONENT c]): a
# text file of the packages (the changelog), installed compressed as NAME.
set(HERD_PACKAGE_MAINTAINER "HERDAN team <team@herdan.invalid>" CACHE STRING
    "The packages' maintainer, as their control file and changelog name it")

function(herd_configured_gzip target source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${source} -DOUTPUT=${output} -DPROJECT_VERSION=${PROJECT_VERSION}
            "-DHERD_PACKAGE_MAINTAINER=${HERD_PACKAGE_MAINTAINER}" -P ${PROJECT_SOURCE_DIR}/cmake/ConfigureGzip.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/ConfigureGzip.cmake
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

function(herd_man_page page)
  cmake_parse_arguments(arg "" "COMPONENT" "" ${ARGN})
  if(NOT arg_COMPONENT)
    set(arg_COMPONENT runtime)
  endif()
  string(REGEX REPLACE "^.*\\.([0-9])[a-z]*$" "\\1" section ${page})
  set(output ${CMAKE_BINARY_DIR}/man/${page}.gz)
  herd_configured_gzip(herd_man_${page} ${PROJECT_SOURCE_DIR}/doc/${page} ${output})
  install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${arg_COMPONENT})
endfunction()

function(herd_document source)
  cmake_parse_arguments(arg "" "DESTINATION;NAME;COMPONENT" "" ${ARGN})
  set(output ${CMAKE_BINARY_DIR}/documents/${arg_COMPONENT}/${arg_NAME})
  herd_configured_gzip(herd_document_${arg_COMPONENT}_${arg_NAME} ${source} ${output})
  install(FILES ${output} DESTINATION ${arg_DESTINATION} COMPONENT ${arg_COMPONENT})
endfunction()

# herd_front_end(NAME WORDING file): a front-end program built from NAME/:
# its script library NAME_script with the supplied wording turned into
# constants (NAME/wording.layout says where each line goes), and the
# program NAME beside the demo main-menu modules in ${HERD_RUN_DIR},
# installed with its manual page doc/NAME.1.
include(${PROJECT_SOURCE_DIR}/pages/wording/Wording.cmake)

function(herd_front_end name)
  cmake_parse_arguments(arg "" "WORDING" "" ${ARGN})
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated)
  herd_wording(${name}_wording
    INPUT ${arg_WORDING}
    LAYOUT ${CMAKE_CURRENT_SOURCE_DIR}/wording.layout
    HEADER ${generated}/${name}/Wording.hpp
    NAMESPACE herd::${name}::wording)

  add_library(${name}_script STATIC Script.cpp)
  add_dependencies(${name}_script ${name}_wording)
  herd_folder_root(root ${name})
  target_include_directories(${name}_script PUBLIC ${generated} ${root})
  target_link_libraries(${name}_script PUBLIC herdrt PRIVATE herd_warnings)

  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_script herd_frontend herd_warnings)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${HERD_RUN_DIR})
  herd_front_end_linkage(${name})
  # Its guardian stands beside it.
  add_dependencies(${name} herd-guardian)

  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  herd_man_page(${name}.1)
endfunction()

# herd_front_end_layout(TARGET): lays TARGET's static link out as a
# front-end's is: the code that does not run while the pages are shown
# after the rest (frontend/later-text.ld). The link's map, TARGET's file
# with .map added, shows what each of the script's names took.
function(herd_front_end_layout target)
  herd_static_layout(${target} ${PROJECT_SOURCE_DIR}/frontend/later-text.ld)
  if(HERD_STATIC)
    target_link_options(${target} PRIVATE -Wl,-Map,$<TARGET_FILE:${target}>.map)
  endif()
endfunction()

# herd_front_end_linkage(TARGET): links TARGET as a front-end is linked:
# statically where that is on, laid out as a front-end, with the
# front-ends' own terminate handler.
function(herd_front_end_linkage target)
  herd_static_program(${target})
  herd_front_end_layout(${target})
  if(HERD_STATIC)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/frontend/StaticTerminate.cpp)
  endif()
endfunction()

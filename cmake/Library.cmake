# Each folder is included by its path from the top of the tree
# ("run/Runtime.hpp"), but only from a root of its own that holds that one
# folder: a target sees the folders of the libraries it depends on and no
# others, so an include that reaches around a layer (run/ including
# platform/) fails to compile.

# herd_folder_root(VAR FOLDER): sets VAR to the include root that holds the
# current source folder as FOLDER.
function(herd_folder_root var folder)
  string(REPLACE "/" "_" key ${folder})
  set(root ${CMAKE_BINARY_DIR}/include/${key})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  set(${var} ${root} PARENT_SCOPE)
endfunction()

# herd_library(NAME FOLDER [DEPENDS lib...]): the library of one folder of
# the runtime, made of the folder's *.cpp (header-only when there are none).
function(herd_library name folder)
  cmake_parse_arguments(arg "" "" "DEPENDS" ${ARGN})
  herd_folder_root(root ${folder})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${root})
    target_link_libraries(${name} PUBLIC ${arg_DEPENDS} PRIVATE herd_warnings)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${root})
    target_link_libraries(${name} INTERFACE ${arg_DEPENDS})
  endif()
endfunction()

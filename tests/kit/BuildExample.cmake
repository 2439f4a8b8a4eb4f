# cmake -DEXAMPLE=<source> -DBUILD=<folder> -DPREFIX=<kit prefix>
#       -DCOMPILER=-DCMAKE_<LANG>_COMPILER=<compiler> -DMODULES=<files>
#       [-DLINKER_FLAGS=<flags>] -P BuildExample.cmake
# Configures an example module project afresh with the kit's prefix as its
# only hint and the compiler of its one language, builds and packs it, and
# fails when anything of the build came from elsewhere than the prefix (the
# package found, an include folder, a library linked by its path) or a
# module file of MODULES was not packed.
file(REMOVE_RECURSE ${BUILD})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${EXAMPLE} -B ${BUILD} -DCMAKE_PREFIX_PATH=${PREFIX}
          ${COMPILER} "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
          -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} COMMAND_ERROR_IS_FATAL ANY)

file(STRINGS ${BUILD}/CMakeCache.txt found REGEX "^Herdan_DIR:")
string(REGEX REPLACE "^Herdan_DIR:[A-Z]+=" "" found "${found}")
file(REAL_PATH ${PREFIX} prefix)
file(REAL_PATH "${found}" found)
string(FIND "${found}/" "${prefix}/" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "The example found the kit in ${found}, not under ${prefix}")
endif()

file(READ ${BUILD}/compile_commands.json commands)
string(REGEX MATCHALL "-I *[^ \"]+" includes "${commands}")
string(REGEX MATCHALL "-isystem *[^ \"]+" system_includes "${commands}")
foreach(flag IN LISTS includes system_includes)
  string(REGEX REPLACE "^-(I|isystem) *" "" folder "${flag}")
  file(REAL_PATH "${folder}" folder)
  string(FIND "${folder}/" "${prefix}/" at)
  if(NOT at EQUAL 0)
    message(FATAL_ERROR "The example was compiled with ${folder}, outside the kit's prefix")
  endif()
endforeach()
if(NOT includes AND NOT system_includes)
  message(FATAL_ERROR "The example was compiled without the kit's include folder")
endif()

file(GLOB link_lines ${BUILD}/CMakeFiles/*.dir/link.txt)
set(linked_archives 0)
foreach(link_line IN LISTS link_lines)
  file(READ ${link_line} command)
  string(REGEX MATCHALL "[^ ]+\\.a( |$)" archives "${command}")
  foreach(archive IN LISTS archives)
    string(STRIP "${archive}" archive)
    file(REAL_PATH "${archive}" archive BASE_DIRECTORY ${BUILD})
    string(FIND "${archive}" "${prefix}/" at)
    if(NOT at EQUAL 0)
      message(FATAL_ERROR "The example was linked with ${archive}, outside the kit's prefix")
    endif()
    math(EXPR linked_archives "${linked_archives} + 1")
  endforeach()
endforeach()
if(linked_archives EQUAL 0)
  message(FATAL_ERROR "The example's programs were linked without the kit's archive")
endif()

foreach(module IN LISTS MODULES)
  if(NOT EXISTS ${BUILD}/${module})
    message(FATAL_ERROR "The example's build packed no ${module}")
  endif()
endforeach()

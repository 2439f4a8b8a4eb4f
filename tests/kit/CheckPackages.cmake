# cmake -DBUILD=<build folder> -DCONFIG=<build type> -DOUT=<folder> -DLIBDIR=<lib folder>
#       -DLISTS=<folder of expected lists> -P CheckPackages.cmake
# Makes the Debian packages of the build into OUT, checks each one's file
# list (mode and path of every entry but the folders) against LISTS/<package>.list
# (where @config@ stands for the build type, as CMake names its files, and
# @libdir@ for the library folder under the prefix, lib/<multiarch> on Debian) and
# its dependencies, and unpacks both into OUT/root as dpkg would install them.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND cpack --config ${BUILD}/CPackConfig.cmake -B ${OUT}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE architecture
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
file(STRINGS ${BUILD}/CPackConfig.cmake version REGEX "^set\\(CPACK_PACKAGE_VERSION ")
string(REGEX REPLACE ".*\"(.*)\".*" "\\1" version "${version}")

set(failures "")
foreach(package herdan herdan-dev)
  set(deb ${OUT}/${package}_${version}_${architecture}.deb)
  if(NOT EXISTS ${deb})
    message(FATAL_ERROR "No package ${deb}")
  endif()
  execute_process(COMMAND dpkg-deb -c ${deb} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" entries "${listing}")
  set(actual "")
  foreach(entry IN LISTS entries)
    # "-rwxr-xr-x root/root 12345 2026-01-01 00:00 ./usr/bin/herdan"
    if(entry MATCHES "^([^d][^ ]*) +[^ ]+ +[0-9]+ +[^ ]+ +[^ ]+ +\\./(.*)$")
      string(APPEND actual "${CMAKE_MATCH_1} /${CMAKE_MATCH_2}\n")
    endif()
  endforeach()
  file(READ ${LISTS}/${package}.list expected)
  string(TOLOWER "${CONFIG}" config)
  set(libdir ${LIBDIR})
  string(CONFIGURE "${expected}" expected @ONLY)
  if(NOT actual STREQUAL expected)
    file(WRITE ${OUT}/${package}.list "${actual}")
    string(APPEND failures "${package}: the files differ from ${LISTS}/${package}.list; "
                           "the package holds (${OUT}/${package}.list):\n${actual}\n")
  endif()
  execute_process(COMMAND dpkg -x ${deb} ${OUT}/root COMMAND_ERROR_IS_FATAL ANY)
endforeach()

execute_process(COMMAND dpkg-deb -f ${OUT}/herdan-dev_${version}_${architecture}.deb Depends
                OUTPUT_VARIABLE depends OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT depends MATCHES "(^|, )herdan \\(= ${version}\\)(,|$)")
  string(APPEND failures "herdan-dev depends on \"${depends}\", not on herdan (= ${version})\n")
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()

# cmake -DPREFIX=<kit prefix> -DBUILD=<folder> -DCC=<c compiler> -DCXX=<c++ compiler> -P CompileHeaders.cmake
# Every installed header compiles on its own with nothing but the prefix's
# include folder: the kit holds each header its headers include. The C
# header compiles as strict C as well.
file(REMOVE_RECURSE ${BUILD})
file(GLOB_RECURSE headers RELATIVE ${PREFIX}/include ${PREFIX}/include/herdan/*)
if(NOT headers)
  message(FATAL_ERROR "No headers under ${PREFIX}/include/herdan")
endif()
set(failures "")
foreach(header IN LISTS headers)
  string(MAKE_C_IDENTIFIER ${header} name)
  file(WRITE ${BUILD}/${name}.cpp "#include \"${header}\"\n")
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I${PREFIX}/include ${BUILD}/${name}.cpp
                  RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    string(APPEND failures "${header} does not compile alone:\n${errors}\n")
  endif()
endforeach()
file(WRITE ${BUILD}/module_c.c "#include \"herdan/module.h\"\n")
execute_process(COMMAND ${CC} -std=c11 -fsyntax-only -Wall -Wextra -Wpedantic -Werror -I${PREFIX}/include
                        ${BUILD}/module_c.c
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  string(APPEND failures "herdan/module.h does not compile as C11:\n${errors}\n")
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()

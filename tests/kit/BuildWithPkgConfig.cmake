# cmake -DREADME=<README.md> -DEXAMPLE=<source> -DBUILD=<folder> -DPREFIX=<kit prefix>
#       -DLIBDIR=<lib folder> -DCC=<c compiler> -DCXX=<c++ compiler> -P BuildWithPkgConfig.cmake
# Builds modules with nothing but the compilers and pkg-config, which looks
# only in the kit's prefix: the README's C++ example and the installed C example, each
# packed with the kit's herd-modpack as herdan's module (README) and
# herdnote's (the C example's menu and the module it starts) in BUILD; the
# README's C example is built too.
file(REMOVE_RECURSE ${BUILD})
file(MAKE_DIRECTORY ${BUILD})

# The README's example is the first C++ block of "Writing a main-menu module".
file(READ ${README} readme)
string(FIND "${readme}" "## Writing a main-menu module" section)
if(section LESS 0)
  message(FATAL_ERROR "README.md has no section \"Writing a main-menu module\"")
endif()
string(SUBSTRING "${readme}" ${section} -1 readme)
string(REGEX MATCH "```cpp\n([^`]*)```" block "${readme}")
if(NOT block)
  message(FATAL_ERROR "The README's module section has no C++ example")
endif()
file(WRITE ${BUILD}/readme_module.cpp "${CMAKE_MATCH_1}")
string(REGEX MATCH "```c\n([^`]*)```" block "${readme}")
if(NOT block)
  message(FATAL_ERROR "The README's module section has no C example")
endif()
file(WRITE ${BUILD}/readme_module.c "${CMAKE_MATCH_1}")

set(ENV{PKG_CONFIG_LIBDIR} ${PREFIX}/${LIBDIR}/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
execute_process(COMMAND pkg-config --cflags --libs herdan OUTPUT_VARIABLE flags
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND pkg-config --variable=modpack herdan OUTPUT_VARIABLE modpack
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(flags UNIX_COMMAND "${flags}")

execute_process(COMMAND ${CXX} -std=c++20 ${BUILD}/readme_module.cpp -o ${BUILD}/readme_module ${flags}
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CC} ${BUILD}/readme_module.c -o ${BUILD}/readme_c_module ${flags}
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CC} ${EXAMPLE}/c_menu.c -o ${BUILD}/c_menu ${flags} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CC} ${EXAMPLE}/c_note.c -o ${BUILD}/c_note ${flags} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${modpack} --code ${BUILD}/readme_module --output ${BUILD}/HRDN40MM.XMN
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${modpack} --code ${BUILD}/c_menu --output ${BUILD}/HRNT40MM.TBC
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${modpack} --code ${BUILD}/c_note --constants ${EXAMPLE}/note.txt
                        --output ${BUILD}/HRNTNOTE.TBC
                COMMAND_ERROR_IS_FATAL ANY)

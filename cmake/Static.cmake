# Release programs are linked statically: loading libstdc++, libm and
# libgcc_s at launch costs more time and memory than the rest of a front-end's
# start-up. The C library still loads the user's locale from the system's
# locale files where the locale's name does not say UTF-8, so the glyph set
# follows the locale as in a dynamic build.
# They stay position-independent (-static-pie), so their addresses are still
# randomised at each launch.
#
# HERD_STATIC is on by default for an optimised gcc build, off under the
# sanitizers and the fuzzer (their run-times must be loaded dynamically).
# herd_static_program(TARGET) links one program that way when it is on;
# programs and modules built outside this tree link the runtime as they like.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$"
   AND NOT HERD_SANITIZE AND NOT HERD_FUZZ)
  set(herd_static_default ON)
else()
  set(herd_static_default OFF)
endif()
option(HERD_STATIC "Link the front-ends, the module tools and the demo module statically" ${herd_static_default})
if(HERD_STATIC AND (HERD_SANITIZE OR HERD_FUZZ))
  message(FATAL_ERROR "HERD_STATIC cannot be combined with HERD_SANITIZE or HERD_FUZZ")
endif()

# A static program carries all the code it uses of its libraries, whose
# pages its launch reads in: the tree is optimised for size, with every
# function and object in a section of its own, and the link drops the
# sections nothing uses.
if(HERD_STATIC)
  add_compile_options(-Os -ffunction-sections -fdata-sections)
endif()

function(herd_static_program target)
  if(HERD_STATIC)
    target_link_options(${target} PRIVATE -static-pie -Wl,--gc-sections)
  endif()
endfunction()

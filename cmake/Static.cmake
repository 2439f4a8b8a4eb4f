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

# A position-independent static program relocates itself at launch: every
# pointer held in its data is one relocation, 24 bytes each in the classic
# form, all read at each launch (some 45 KiB for a front-end). The packed
# form (DT_RELR) says the same in a bitmap of a few hundred bytes. It is used
# where the linker makes it and a program so linked starts and finds its
# pointers relocated on this machine (so not in a cross build, where nothing
# built can be run).
if(HERD_STATIC AND NOT CMAKE_CROSSCOMPILING)
  include(CheckCSourceRuns)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie -Wl,-z,pack-relative-relocs)
  check_c_source_runs([[
    static const char* const names[] = {"first", "second"};
    static const char* const* const table = names;
    int main(int argc, char** argv) {
      (void)argv;
      return table[argc - 1][0] == 'f' && names[argc][0] == 's' ? 0 : 1;
    }
  ]] HERD_PACKED_RELOCATIONS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
endif()

# herd_static_layout(TARGET SCRIPT): adds SCRIPT to the default link script
# of TARGET's static link (the link is redone when SCRIPT changes); nothing
# where the programs are not linked statically.
function(herd_static_layout target script)
  if(HERD_STATIC)
    target_link_options(${target} PRIVATE -Wl,-T,${script})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
  endif()
endfunction()

function(herd_static_program target)
  if(HERD_STATIC)
    target_link_options(${target} PRIVATE -static-pie -Wl,--gc-sections
                        $<$<BOOL:${HERD_PACKED_RELOCATIONS}>:-Wl,-z,pack-relative-relocs>)
  endif()
endfunction()

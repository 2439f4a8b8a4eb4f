/* A front-end's code that does not run while its pages are shown, gathered
   after the rest of the text: the hand-over and the module side, the plain
   stream of a terminal without cursor control, the error report, the
   command-line answers, and the C++ library's exception support with the
   unwinder. A page of code is mapped in whole blocks of the file's cached
   pages around the page that runs, so code that runs only later, spread
   among the code that runs at start, is mapped at start all the same;
   gathered at the end, the blocks it fills are not mapped until it runs.
   Added to the default link script; a name that matches nothing leaves
   that code where it was. Of a C program's code it takes only the
   unwinder, which the C library's link puts last already. */
SECTIONS {
  .text.later : {
    *InheritedState.cpp.o(.text .text.*)
    *ModuleHandOver.cpp.o(.text .text.*)
    *RuntimeHandOver.cpp.o(.text .text.*)
    *ModuleCode.cpp.o(.text .text.*)
    *ModuleFile.cpp.o(.text .text.*)
    *ModuleName.cpp.o(.text .text.*)
    *ModuleHeader.cpp.o(.text .text.*)
    *ReadLease.cpp.o(.text .text.*)
    *InheritedDescriptors.cpp.o(.text .text.*)
    *LaunchState.cpp.o(.text .text.*)
    *PlainTextWriter.cpp.o(.text .text.*)
    *NumberText.cpp.o(.text .text.*)
    *CommandLine.cpp.o(.text .text.*)
    *StaticTerminate.cpp.o(.text .text.*)
    *libstdc++.a:eh_personality.o(.text .text.*)
    *libstdc++.a:eh_throw.o(.text .text.*)
    *libstdc++.a:eh_ptr.o(.text .text.*)
    *libstdc++.a:eh_catch.o(.text .text.*)
    *libstdc++.a:eh_call.o(.text .text.*)
    *libstdc++.a:eh_terminate.o(.text .text.*)
    *libstdc++.a:eh_exception.o(.text .text.*)
    *libstdc++.a:eh_globals.o(.text .text.*)
    *libstdc++.a:functexcept.o(.text .text.*)
    *libstdc++.a:snprintf_lite.o(.text .text.*)
    *libstdc++.a:stdexcept.o(.text .text.*)
    *libstdc++.a:cow-stdexcept.o(.text .text.*)
    *libstdc++.a:bad_alloc.o(.text .text.*)
    *libstdc++.a:bad_array_new.o(.text .text.*)
    *libstdc++.a:functional.o(.text .text.*)
    *libstdc++.a:class_type_info.o(.text .text.*)
    *libstdc++.a:si_class_type_info.o(.text .text.*)
    *libstdc++.a:vmi_class_type_info.o(.text .text.*)
    *libstdc++.a:tinfo.o(.text .text.*)
    *libgcc_eh.a:*(.text .text.*)
  }
}
INSERT AFTER .text;

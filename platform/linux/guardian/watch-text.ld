/* The guardian's code that runs while it watches, with the few system-call
   wrappers of the C library it calls, in one place at the head of the
   text: while a module runs it maps one stretch of the program's pages, not
   one wherever the C library's link put each wrapper. It starts a page of
   its own and its bounds are named, so the program can keep its pages in a
   mapping apart from the rest of the text. Added to the default link
   script; a name that matches nothing leaves that code where it was. */
SECTIONS {
  .text.watch : ALIGN(4096) {
    PROVIDE_HIDDEN(herd_watch_begin = .);
    *(.text.startup .text.startup.*)
    *herd_guardian.cpp.o(.text .text.*)
    *libc.a:_Fork.o(.text .text.*)
    *libc.a:poll.o(.text .text.*)
    *libc.a:read.o(.text .text.*)
    *libc.a:errno-loc.o(.text .text.*)
    *libc.a:_exit.o(.text .text.*)
    PROVIDE_HIDDEN(herd_watch_end = .);
  }
}
INSERT BEFORE .text;

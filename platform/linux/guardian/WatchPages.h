/* The guardian's watching code kept to its own pages; valid C and C++, so
   that the guardian's memory floor (bench/anchors/idle.c) does what the
   guardian does.

   A forked child maps none of the program's code until it runs it, and the
   kernel then maps all that is at hand of the mapping around the page it
   runs, up to 64 KiB. Told that the watching code's pages (watch-text.ld
   names their bounds) are read at random, the kernel keeps them in a
   mapping of their own, so a child that waits maps the page or two it runs
   and nothing beside them; the rest of the file's pages are the page
   cache's. Where the bounds are not there (a build without the layout),
   nothing is done; a kernel that does not take the advice leaves the
   mapping whole: more pages held, nothing else changed. */
#ifndef HERD_GUARDIAN_WATCH_PAGES_H
#define HERD_GUARDIAN_WATCH_PAGES_H

#include <stdint.h>
#include <sys/mman.h>
#include <unistd.h>

#ifdef __cplusplus
extern "C" {
#endif
extern const char herd_watch_begin[] __attribute__((weak, visibility("hidden")));
extern const char herd_watch_end[] __attribute__((weak, visibility("hidden")));
#ifdef __cplusplus
}
#endif

static inline void herdKeepTheWatchToItsOwnPages(void) {
  if (herd_watch_begin == 0 || herd_watch_end == 0) return;
  const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
  const uintptr_t begin = (uintptr_t)herd_watch_begin & ~(page - 1);
  const uintptr_t end = ((uintptr_t)herd_watch_end + page - 1) & ~(page - 1);
  madvise((void*)begin, end - begin, MADV_RANDOM);
}

#endif

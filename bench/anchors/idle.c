/* The floor of the guardian's memory: a program that forks once, as the
   guardian does (_Fork, no fork handlers), whose child then waits in poll
   for nothing, holding only what the C library's start leaves it. Linked as
   the guardian is, and like it, keeping the code it waits with in a mapping
   of its own. */
#define _GNU_SOURCE
#include <poll.h>
#include <stdint.h>
#include <sys/mman.h>
#include <unistd.h>

extern const char herd_watch_begin[] __attribute__((weak, visibility("hidden")));
extern const char herd_watch_end[] __attribute__((weak, visibility("hidden")));

int main(void) {
  if (herd_watch_begin != NULL && herd_watch_end != NULL) {
    const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
    const uintptr_t begin = (uintptr_t)herd_watch_begin & ~(page - 1);
    const uintptr_t end = ((uintptr_t)herd_watch_end + page - 1) & ~(page - 1);
    madvise((void*)begin, end - begin, MADV_RANDOM);
  }
  const pid_t child = _Fork();
  if (child != 0) return child < 0;
  poll(NULL, 0, -1);
  return 0;
}

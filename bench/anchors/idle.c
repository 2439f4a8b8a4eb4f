/* The floor of the guardian's memory: a program that forks once, as the
   guardian does (_Fork, no fork handlers), whose child then waits in poll
   for nothing, holding only what the C library's start leaves it. Linked as
   the guardian is, and like it, keeping the code it waits with in a mapping
   of its own. */
#define _GNU_SOURCE
#include <poll.h>
#include <unistd.h>

#include "platform/linux/guardian/WatchPages.h"

int main(void) {
  herdKeepTheWatchToItsOwnPages();
  const pid_t child = _Fork();
  if (child != 0) return child < 0;
  poll(NULL, 0, -1);
  return 0;
}

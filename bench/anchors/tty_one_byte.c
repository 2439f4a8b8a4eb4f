/* The smallest program that shows something on its terminal: it opens the
 * controlling terminal and writes one byte. Its launch-to-first-byte time and
 * its peak resident memory are the floor any terminal program stands on. */
#include <fcntl.h>
#include <unistd.h>

int main(void) {
  int tty = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return 1;
  const char byte = '.';
  if (write(tty, &byte, 1) != 1) return 1;
  return close(tty) == 0 ? 0 : 1;
}

/* The smallest key echo a terminal program can have: the controlling
 * terminal in raw mode, every byte read written straight back. It writes one
 * ready byte ('>') once raw mode is set, so keys sent after it are never
 * echoed by the line discipline, and ends at Ctrl+\ (byte 28) or when the
 * terminal goes away, giving the terminal its modes back. */
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "raw_modes.h"

enum { kEndByte = 28 };

int main(void) {
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return 1;
  struct termios found;
  if (tcgetattr(tty, &found) != 0) return 1;
  const struct termios raw = rawModesOf(&found);
  if (tcsetattr(tty, TCSANOW, &raw) != 0) return 1;

  int status = 0;
  const char ready = '>';
  if (write(tty, &ready, 1) != 1) status = 1;
  char buffer[256];
  while (status == 0) {
    ssize_t n = read(tty, buffer, sizeof buffer);
    if (n <= 0) break;
    int end = 0;
    for (ssize_t i = 0; i < n; ++i)
      if (buffer[i] == kEndByte) end = 1;
    if (write(tty, buffer, (size_t)n) != n) status = 1;
    if (end) break;
  }
  tcsetattr(tty, TCSANOW, &found);
  close(tty);
  return status;
}

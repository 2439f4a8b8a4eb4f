/* The floor of taking a paste: the terminal in raw mode, every byte read and
 * dropped. It writes one ready byte ('>') once raw mode is set and ends at
 * Ctrl+\ (byte 28) or when the terminal goes away, giving the terminal its
 * modes back. */
#include <termios.h>
#include <unistd.h>

enum { kEndByte = 28 };

int main(void) {
  struct termios found;
  if (tcgetattr(STDIN_FILENO, &found) != 0) return 1;
  struct termios raw = found;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return 1;

  int status = 0;
  const char ready = '>';
  if (write(STDOUT_FILENO, &ready, 1) != 1) status = 1;
  char buffer[65536];
  int end = 0;
  while (status == 0 && !end) {
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i)
      if (buffer[i] == kEndByte) end = 1;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &found);
  return status;
}

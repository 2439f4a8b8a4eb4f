/* The floor of taking a paste: the terminal in raw mode, every byte read and
 * dropped. It writes one ready byte ('>') once its modes are set and ends at
 * Ctrl+\ (byte 28) or when the terminal goes away, giving the terminal its
 * modes back.
 *
 *   drain              fully raw modes: the kernel copies the input as it is
 *   drain own-modes    the front-ends' own modes: raw but for ISIG with only
 *                      the quit character (Ctrl+\ raises SIGQUIT, which ends
 *                      the loop) and NOFLSH, so the kernel looks at every
 *                      input byte for that character
 *   drain own-modes batch
 *                      the same modes, read as the front-ends read: a poll
 *                      for input, then a read of at most 4096 bytes, and a
 *                      little work on every byte (a running sum), so that
 *                      input gathers in the terminal while a read is taken
 *                      and the next read takes more of it at once */
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include "raw_modes.h"

enum { kEndByte = 28, kBatchRead = 4096 };

static volatile sig_atomic_t quit = 0;
static volatile unsigned sumKept;

static void onQuit(int signal) {
  (void)signal;
  quit = 1;
}

int main(int argc, char** argv) {
  const int ownModes = argc > 1 && strcmp(argv[1], "own-modes") == 0;
  const int batch = ownModes && argc > 2 && strcmp(argv[2], "batch") == 0;
  struct termios found;
  if (tcgetattr(STDIN_FILENO, &found) != 0) return 1;
  struct termios raw = rawModesOf(&found);
  if (ownModes) {
    /* The read is interrupted, not restarted, by the quit signal. */
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = onQuit;
    if (sigaction(SIGQUIT, &action, NULL) != 0) return 1;
    raw.c_lflag |= ISIG | NOFLSH;
    raw.c_cc[VINTR] = _POSIX_VDISABLE;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cc[VQUIT] = kEndByte;
  }
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return 1;

  int status = 0;
  const char ready = '>';
  if (write(STDOUT_FILENO, &ready, 1) != 1) status = 1;
  char buffer[65536];
  int end = 0;
  unsigned sum = 0;
  while (status == 0 && !end && !quit) {
    if (batch) {
      struct pollfd input = {STDIN_FILENO, POLLIN, 0};
      if (poll(&input, 1, -1) < 0) continue;
    }
    ssize_t n = read(STDIN_FILENO, buffer, batch ? kBatchRead : sizeof buffer);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] == kEndByte) end = 1;
      if (batch) sum = sum * 31u + (unsigned char)buffer[i];
    }
  }
  /* Kept, so the work on each byte is done. */
  sumKept = sum;
  tcsetattr(STDIN_FILENO, TCSANOW, &found);
  return status;
}

/* The floor of a front-end's launch, of its memory at a prompt and of its
 * hand-over: the same work done in the fewest steps. The terminal (standard
 * input and output) goes into raw mode; the same query bytes are written and
 * the answers read up to the device attributes answer (the sentinel, which
 * ends in 'c'); the same page bytes are written; then a key is waited for.
 * The break key (Ctrl+\, byte 28) gives the terminal its modes back and
 * ends the program. Enter ends it too, or, when told, hands over:
 *
 *   page QUERY PAGE                       Enter ends
 *   page QUERY PAGE state PROGRAM         Enter: execv(PROGRAM) with the
 *                                         hand-over state that
 *                                         handOverState makes (C++ only)
 *
 * Valid C and C++, so that the C++ anchor is the same program built with the
 * front-ends' linkage. */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include "raw_modes.h"

enum { kBreakByte = 28, kEnterByte = '\r', kAttributesEnd = 'c' };

/* Makes the hand-over state for a module, from the modes found at launch,
 * and names it in the environment; 0 on success. Set by the C++ program. */
static int (*handOverState)(const struct termios* found) = 0;

static int writeAll(const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = write(STDOUT_FILENO, bytes, size);
    if (n <= 0) return -1;
    bytes += n;
    size -= (size_t)n;
  }
  return 0;
}

static int runPage(int argc, char** argv) {
  if (argc < 3) return 2;
  struct termios found;
  if (tcgetattr(STDIN_FILENO, &found) != 0) return 1;
  const struct termios raw = rawModesOf(&found);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return 1;

  int status = writeAll(argv[1], strlen(argv[1])) == 0 ? 0 : 1;
  char buffer[256];
  int answered = 0;
  while (status == 0 && !answered) {
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) status = 1;
    for (ssize_t i = 0; i < n; ++i)
      if (buffer[i] == kAttributesEnd) answered = 1;
  }
  if (status == 0 && writeAll(argv[2], strlen(argv[2])) != 0) status = 1;
  while (status == 0) {
    ssize_t n = read(STDIN_FILENO, buffer, 1);
    if (n <= 0 || buffer[0] == kBreakByte) break;
    if (buffer[0] != kEnterByte) continue;
    if (argc >= 5 && strcmp(argv[3], "state") == 0) {
      if (handOverState != 0 && handOverState(&found) == 0) {
        char* moduleArgv[] = {argv[4], NULL};
        execv(argv[4], moduleArgv);
      }
      status = 1;
    }
    break;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &found);
  return status;
}

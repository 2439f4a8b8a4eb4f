/* The modes every floor program takes its terminal in: fully raw, a read
 * returning as soon as one byte is there. Valid C and C++. */
#ifndef HERD_ANCHOR_RAW_MODES_H
#define HERD_ANCHOR_RAW_MODES_H
#include <termios.h>

static struct termios rawModesOf(const struct termios* found) {
  struct termios raw = *found;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

#endif

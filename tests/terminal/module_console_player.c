/* The module console's test program, on the C interface as a module in C
 * meets it, run directly on the test's terminal. It plays one scenario:
 *
 *   places             texts put at rows and columns over a cleared screen,
 *                      among them the four corners; the cursor positions
 *                      read back are written on row 3, then a key ends
 *   colours            each attribute of a table written as "X" at column
 *                      1 + 2 * index of row 1 (so the test reads each cell's
 *                      colours), then the attribute is left at 0x1E: the
 *                      next key ends, or a break
 *   off-screen R C     "before" written, then the cursor put at row R,
 *                      column C (the run-time error's road when outside)
 *   keys               each key read is written on a line of its own as
 *                      "kind code", until Esc
 *   waiting            says whether a key waits before one is typed and
 *                      after, then ends
 *   utf8 TEXT          TEXT from UTF-8 written as code-page-437 bytes, and
 *                      the length the helper gave for a buffer of 4 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <herdan/module.h>

static int scenario_argc;
static char **scenario_argv;

/* The attributes of the colours scenario; the test holds the same table. */
static const unsigned char colour_table[] = {0x07, 0x00, 0x01, 0x02, 0x04, 0x0E, 0x0F, 0x70,
                                             0x1F, 0x4E, 0x87, 0x08, 0x17};

static void write_at(int row, int column, const char *text) {
  herd_move_to(row, column);
  herd_write_text(text);
}

static void places(void) {
  char line[80];
  int after_middle_row, after_middle_column;
  herd_clear_screen();
  write_at(1, 1, "A");
  write_at(1, 80, "B");
  write_at(25, 1, "C");
  write_at(12, 40, "middle");
  after_middle_row = herd_cursor_row();
  after_middle_column = herd_cursor_column();
  /* The bottom-right cell, last: nothing scrolls. */
  write_at(25, 80, "D");
  snprintf(line, sizeof line, "after middle %d %d, after D %d %d", after_middle_row, after_middle_column,
           herd_cursor_row(), herd_cursor_column());
  write_at(3, 5, line);
  herd_move_to(5, 1);
  herd_read_key();
}

static void colours(void) {
  size_t i;
  herd_clear_screen();
  for (i = 0; i < sizeof colour_table; ++i) {
    herd_move_to(1, 1 + 2 * (int)i);
    herd_set_attribute(colour_table[i]);
    herd_write_text("X");
  }
  herd_set_attribute(0x1E);
  herd_move_to(3, 1);
  herd_write_text("colours drawn");
  herd_read_key();
}

static void off_screen(void) {
  herd_write_text("before");
  herd_move_to(atoi(scenario_argv[2]), atoi(scenario_argv[3]));
  herd_write_text("after");
  herd_end_line();
}

static void keys(void) {
  char line[40];
  herd_key key;
  herd_write_text("keys:");
  herd_end_line();
  do {
    key = herd_read_key();
    snprintf(line, sizeof line, "%d %d", key.kind, key.code);
    herd_write_text(line);
    herd_end_line();
  } while (key.kind != HERD_KEY_ESCAPE);
}

static void waiting(void) {
  char line[40];
  int before = herd_key_waiting();
  herd_key key;
  herd_write_text("waiting for a key");
  herd_end_line();
  key = herd_read_key();
  snprintf(line, sizeof line, "before %d, read %d", before, key.code);
  herd_write_text(line);
  herd_end_line();
  /* The test types two keys at once: the second waits. */
  snprintf(line, sizeof line, "then %d", herd_key_waiting());
  herd_write_text(line);
  herd_end_line();
}

static void utf8(void) {
  char text[200];
  char cut[4];
  char line[40];
  herd_cp437_from_utf8(text, sizeof text, scenario_argv[2]);
  herd_write_text(text);
  herd_end_line();
  snprintf(line, sizeof line, "length %zu, cut \"%s\"", herd_cp437_from_utf8(cut, sizeof cut, scenario_argv[2]), cut);
  herd_write_text(line);
  herd_end_line();
}

static void play(void) {
  const char *name = scenario_argc > 1 ? scenario_argv[1] : "";
  if (strcmp(name, "places") == 0) places();
  if (strcmp(name, "colours") == 0) colours();
  if (strcmp(name, "off-screen") == 0 && scenario_argc == 4) off_screen();
  if (strcmp(name, "keys") == 0) keys();
  if (strcmp(name, "waiting") == 0) waiting();
  if (strcmp(name, "utf8") == 0 && scenario_argc == 3) utf8();
}

int main(int argc, char **argv) {
  scenario_argc = argc;
  scenario_argv = argv;
  herd_run_module(play);
}

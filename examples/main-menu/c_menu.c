/* An example main-menu module in C, on the runtime's C interface: it says
 * under the last page that it took over, how many keys were typed ahead of
 * it, and echoes numbers read with the prompt until 0. */
#include <stdio.h>

#include "herdan/module.h"

static void line(const char *text) {
  herd_write_text(text);
  herd_end_line();
}

int main(void) {
  char text[80];
  herd_part about;
  int choice;

  if (herd_start_up() != 0) return 1;
  herd_program_start();

  line("C main menu: took over the screen");
  about = herd_module_constants();
  snprintf(text, sizeof text, "Constants part: %.*s", (int)about.size,
           about.size ? (const char *)about.bytes : "");
  line(text);
  snprintf(text, sizeof text, "Keys typed ahead: %zu", herd_inherited_key_count());
  line(text);
  while ((choice = herd_prompt("Number, 0 to end: ", 3201, 3202)) != 0) {
    snprintf(text, sizeof text, "You chose %d", choice);
    herd_write_text(text);
    herd_move_to_column(30);
    line("(again?)");
  }
  herd_program_end();
}

/* The module the C main menu starts for "Note": its constants part (what
 * the module file says of itself) in colour under the menu; the next key
 * hands back to the menu. */
#include <stdio.h>

#include <herdan/module.h>

static void note(void) {
  char text[120];
  herd_part about = herd_module_constants();
  snprintf(text, sizeof text, "%.*s", (int)about.size, about.size ? (const char *)about.bytes : "");
  herd_move_to(10, 1);
  herd_set_attribute(0x0E); /* yellow on black */
  herd_write_text(text);
  herd_set_attribute(0x07);
  herd_move_to(11, 1);
  herd_write_text("Any key goes back to the menu");
  herd_read_key();
  herd_hand_over("HRNT40MM.TBC", 3401);
}

int main(void) { herd_run_module(note); }

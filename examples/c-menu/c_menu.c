/* A main menu in C: a cleared screen, a title in colour at a row and
 * column, a list whose selection the Up and Down arrows move, and Enter to
 * start the chosen line: "Note" hands over to another module, which hands
 * back. Esc ends the run; so does "End". */
#include <stdio.h>

#include <herdan/module.h>

#define CHOICES 3
static const char *const choices[CHOICES] = {"Keys typed ahead", "Note", "End"};
enum { TOP = 4, PLAIN = 0x07, TITLE = 0x0B /* light cyan */, CHOSEN = 0x70 /* black on grey */ };

static void draw_choice(int index, int chosen) {
  char text[40];
  snprintf(text, sizeof text, " %-20s", choices[index]);
  herd_move_to(TOP + index, 3);
  herd_set_attribute(chosen ? CHOSEN : PLAIN);
  herd_write_text(text);
  herd_set_attribute(PLAIN);
}

static void show_keys_typed_ahead(void) {
  char text[80];
  snprintf(text, sizeof text, "Keys typed ahead: %zu", herd_inherited_key_count());
  herd_move_to(TOP + CHOICES + 1, 1);
  herd_write_text(text);
}

static void menu(void) {
  char title[40];
  int chosen = 0;
  int i;
  herd_key key;

  herd_set_attribute(PLAIN);
  herd_clear_screen();
  herd_set_attribute(TITLE);
  herd_move_to(2, 3);
  herd_cp437_from_utf8(title, sizeof title, "C main menu \xC2\xBB version 4");
  herd_write_text(title);
  for (i = 0; i < CHOICES; ++i) draw_choice(i, i == chosen);
  for (;;) {
    key = herd_read_key();
    if (key.kind == HERD_KEY_ESCAPE) return;
    if (key.kind == HERD_KEY_ENTER) {
      if (chosen == 0) show_keys_typed_ahead();
      if (chosen == 1) herd_hand_over("HRNTNOTE.TBC", 3301);
      if (chosen == 2) return;
    }
    if (key.kind == HERD_KEY_UP || key.kind == HERD_KEY_DOWN) {
      draw_choice(chosen, 0);
      chosen = (chosen + (key.kind == HERD_KEY_UP ? CHOICES - 1 : 1)) % CHOICES;
      draw_choice(chosen, 1);
    }
  }
}

int main(void) { herd_run_module(menu); }

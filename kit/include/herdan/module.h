#ifndef HERDAN_MODULE_H
#define HERDAN_MODULE_H
/*
 * The C interface for main-menu modules (C11 or later; C++ too). A module
 * is a program whose main hands its menu to the runtime:
 *
 *   static void menu(void) {
 *     herd_clear_screen();
 *     herd_move_to(2, 10);
 *     herd_write_text("Main menu");
 *     ...
 *   }
 *   int main(void) { herd_run_module(menu); }
 *
 * Texts are code-page-437 bytes ending with a zero byte (herd_cp437_from_utf8
 * makes them from UTF-8). Every call but herd_run_module and
 * herd_cp437_from_utf8 works only inside herd_run_module's menu; outside it
 * does nothing and returns 0 (herd_program_end only ends the process). A
 * break, a run-time error or a failure inside the runtime ends the run from
 * within the call: the terminal is given back as it was found at launch and
 * control does not return to the caller. The manual page herdan-module(3)
 * says what each call does.
 */
#include <stddef.h>
#include <stdint.h>

#include <herdan/version.h>

/* Seen from C++, no call throws. */
#ifdef __cplusplus
#define HERD_NORETURN [[noreturn]]
#define HERD_NOEXCEPT noexcept
extern "C" {
#else
#define HERD_NORETURN _Noreturn
#define HERD_NOEXCEPT
#endif

/* What a key is. Every kind but HERD_KEY_CHARACTER names its key; a named
 * key (the arrows, Home to Delete, F1-F12) has code 0. */
enum herd_key_kind {
  HERD_KEY_CHARACTER = 0, /* code: its code-page-437 code; 0 for a key without a character */
  HERD_KEY_ENTER = 1,     /* code 13 */
  HERD_KEY_BACKSPACE = 2, /* code 8 */
  HERD_KEY_LEFT = 3,
  HERD_KEY_ESCAPE = 4, /* code 27 */
  HERD_KEY_UP = 5,
  HERD_KEY_DOWN = 6,
  HERD_KEY_RIGHT = 7,
  HERD_KEY_HOME = 8,
  HERD_KEY_END = 9,
  HERD_KEY_PAGE_UP = 10,
  HERD_KEY_PAGE_DOWN = 11,
  HERD_KEY_INSERT = 12,
  HERD_KEY_DELETE = 13,
  HERD_KEY_F1 = 14, /* F2 to F12 follow: HERD_KEY_F1 + n - 1 is Fn */
  HERD_KEY_F12 = 25
};

typedef struct herd_key {
  uint8_t kind; /* an enum herd_key_kind */
  uint8_t code;
} herd_key;

/* A part of the module file; valid until the run ends. */
typedef struct herd_part {
  const uint8_t *bytes;
  size_t size;
} herd_part;

/* The run: takes over the console, the keys typed ahead and the run state
 * from the front-end (or, run directly, the terminal as it is), honours a
 * break made during the hand-over, calls menu, and ends the run when menu
 * returns. Call it once, from main. */
HERD_NORETURN void herd_run_module(void (*menu)(void)) HERD_NOEXCEPT;
/* Ends the run: the terminal is given back as the front-end found it. */
HERD_NORETURN void herd_program_end(void) HERD_NOEXCEPT;

/* --- The screen: rows 1-25, columns 1 to herd_console_width(). */

/* Blanks all 25 rows in the current attribute; the cursor to row 1, column 1. */
void herd_clear_screen(void) HERD_NOEXCEPT;
/* Writes text at the cursor: a text that would not fit the row (and is not
 * longer than it) starts on the next one; longer texts wrap; row 24 scrolls
 * rows 1-24 up. Bytes 7, 9, 10, 11, 12, 13 and 28-31 act as control bytes. */
void herd_write_text(const char *text) HERD_NOEXCEPT;
/* The cursor to column 1 of the next row. */
void herd_end_line(void) HERD_NOEXCEPT;
/* Moves on to column n (1-256, counted round the width) with blanks; a
 * column at or left of the cursor is reached on the next row. */
void herd_move_to_column(int column) HERD_NOEXCEPT;
/* Puts the cursor at row (1-25) and column (1 to the width); nothing is
 * written. Outside the screen it is run-time error 5 at position 2. */
void herd_move_to(int row, int column) HERD_NOEXCEPT;
/* Where the next character goes. */
int herd_cursor_row(void) HERD_NOEXCEPT;
int herd_cursor_column(void) HERD_NOEXCEPT;
/* 80, or 40 on a terminal 40 to 79 columns wide. */
int herd_console_width(void) HERD_NOEXCEPT;
/* The attribute of what is written from now on: foreground 0-15 in bits
 * 0-3, background 0-7 in bits 4-6, blink in bit 7. 7 (light grey on black)
 * is the terminal's own colours. */
void herd_set_attribute(uint8_t attribute) HERD_NOEXCEPT;
uint8_t herd_attribute(void) HERD_NOEXCEPT;
/* 1 shows the cursor, 0 hides it (hidden is how a module starts). */
void herd_set_cursor_shown(int shown) HERD_NOEXCEPT;

/* --- The keyboard. */

/* One key, without echo; keys typed ahead come first. */
herd_key herd_read_key(void) HERD_NOEXCEPT;
/* 1 when a key waits (herd_read_key returns at once), else 0; never blocks. */
int herd_key_waiting(void) HERD_NOEXCEPT;
/* Writes the prompt text, reads a reply line (edited with Backspace, the
 * Left arrow and Esc; Enter ends it and the line), and returns its first
 * number as a 16-bit integer (0 for a reply without one). A number that
 * does not fit is run-time error 6, reported at single_precision_position
 * or integer_position: the two steps of the conversion. */
int herd_prompt(const char *text, uint32_t single_precision_position, uint32_t integer_position) HERD_NOEXCEPT;
/* The keys typed ahead that the module was handed: how many, and the one at
 * index (from 0; a key of kind 0 and code 0 outside the range). */
size_t herd_inherited_key_count(void) HERD_NOEXCEPT;
herd_key herd_inherited_key(size_t index) HERD_NOEXCEPT;

/* --- The module file. */

/* Its data and constants parts (empty when the module was run directly). */
herd_part herd_module_data(void) HERD_NOEXCEPT;
herd_part herd_module_constants(void) HERD_NOEXCEPT;
/* Hands over to the module file name (".TBC" added when the name has no
 * full stop in its last four bytes) with the front-ends' checks: the screen,
 * the keys typed ahead and the run go on in that module. A failure is its
 * error number reported at position. Does not return. */
HERD_NORETURN void herd_hand_over(const char *name, uint32_t position) HERD_NOEXCEPT;

/* --- Texts. */

/* Writes utf8 as code-page-437 bytes into out (at most size - 1 of them and
 * a zero byte; nothing when size is 0). A character code page 437 does not
 * have, and a byte that is not UTF-8, becomes '?'. Returns the length of
 * the whole text made, so a result of size or more says it was cut. */
size_t herd_cp437_from_utf8(char *out, size_t size, const char *utf8) HERD_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif

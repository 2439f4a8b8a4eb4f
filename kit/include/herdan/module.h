#ifndef HERDAN_MODULE_H
#define HERDAN_MODULE_H
/*
 * The C interface of the runtime, for main-menu modules written in C. It
 * drives the same runtime a C++ module uses, one per process:
 *
 *   if (herd_start_up() != 0) return 1;
 *   herd_program_start();
 *   herd_write_text("Main menu");
 *   herd_end_line();
 *   herd_prompt("Key ENTER to end", 2101, 2102);
 *   herd_program_end();
 *
 * Texts are code-page-437 bytes ending with a zero byte. Every function but
 * herd_start_up needs the runtime started; before that it does nothing (and
 * herd_program_end only ends the process). A break, a failed conversion at
 * the prompt or a failure inside the runtime ends the run from within the
 * call, through the runtime's own end: the terminal is given back and
 * control does not return to the caller.
 */
#include <stddef.h>
#include <stdint.h>

/* Seen from C++, no call throws: an exception the runtime does not turn into
 * the end of the run ends the process. */
#ifdef __cplusplus
#define HERD_NORETURN [[noreturn]]
#define HERD_NOEXCEPT noexcept
extern "C" {
#else
#define HERD_NORETURN _Noreturn
#define HERD_NOEXCEPT
#endif

/* What a key typed ahead of the module is. */
enum herd_key_kind {
  HERD_KEY_CHARACTER = 0, /* code is its code-page-437 code; 0 for a key without a character */
  HERD_KEY_ENTER = 1,
  HERD_KEY_BACKSPACE = 2,
  HERD_KEY_LEFT_ARROW = 3,
  HERD_KEY_ESCAPE = 4
};

typedef struct herd_key {
  uint8_t kind; /* an enum herd_key_kind */
  uint8_t code;
} herd_key;

/* A part of the module file; valid until the program ends. */
typedef struct herd_part {
  const uint8_t *bytes;
  size_t size;
} herd_part;

/* Takes over the console, the keys and the run state from the front-end
 * (or, run directly, the terminal as it is). 0 when the runtime started;
 * -1 when it had started already or could not start (the reason is written
 * to standard error). A failed start-up check ends the run itself. */
int herd_start_up(void) HERD_NOEXCEPT;

/* The first step of every module: honours a break made during the hand-over. */
void herd_program_start(void) HERD_NOEXCEPT;

/* Writes text at the cursor, wrapping and scrolling as the console does. */
void herd_write_text(const char *text) HERD_NOEXCEPT;
/* The cursor to column 1 of the next row. */
void herd_end_line(void) HERD_NOEXCEPT;
/* Moves on to column n (1-256, counted round the width) with blanks; a
 * column at or left of the cursor is reached on the next row. */
void herd_move_to_column(int column) HERD_NOEXCEPT;
/* 1 shows the cursor, 0 hides it. */
void herd_set_cursor_shown(int shown) HERD_NOEXCEPT;
/* The console's width: 80, or 40 on a narrow terminal; 0 before start-up. */
int herd_console_width(void) HERD_NOEXCEPT;

/* Writes the prompt text, reads a reply and returns its first number as a
 * 16-bit integer (0 for a reply without one). The two positions are those a
 * failing conversion is reported at. Returns 0 before start-up. */
int herd_prompt(const char *text, uint32_t single_precision_position, uint32_t integer_position) HERD_NOEXCEPT;

/* The keys typed ahead that the front-end had read and not used: how many,
 * and the one at index (from 0; a key of code 0 outside the range). */
size_t herd_inherited_key_count(void) HERD_NOEXCEPT;
herd_key herd_inherited_key(size_t index) HERD_NOEXCEPT;

/* The data and constants parts of the module file (empty when the module
 * was run directly). */
herd_part herd_module_data(void) HERD_NOEXCEPT;
herd_part herd_module_constants(void) HERD_NOEXCEPT;

/* Ends the run: the terminal is restored as the front-end found it at launch. */
HERD_NORETURN void herd_program_end(void) HERD_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif

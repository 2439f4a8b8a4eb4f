#pragma once
// The measurements of the table, one file each. Every one runs its anchor
// in the same run, interleaved with the program it is compared with, and
// adds its rows to the table.
#include "bench/Programs.hpp"
#include "bench/ResultTable.hpp"

namespace herd::bench {

// Bytes written for one full-screen page and for whole runs, against the
// fewest bytes that show the same screens.
void measureOutputBytes(const Programs& programs, ResultTable& table);
// Launch to the first byte and to the first prompt, against a program that
// writes one byte to its terminal.
void measureLaunchTime(const Programs& programs, ResultTable& table);
// A key written to the terminal until its echo comes back, at a waiting
// prompt, against a raw-mode echo loop.
void measureKeyEcho(const Programs& programs, ResultTable& table);
// Enter at the last prompt until the main-menu module's first output,
// against the module's executable started directly.
void measureHandOver(const Programs& programs, ResultTable& table);
// Peak resident memory of whole runs, against the one-byte program.
void measurePeakMemory(const Programs& programs, ResultTable& table);

}  // namespace herd::bench

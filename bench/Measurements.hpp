#pragma once
// The measurements of the table, one file each. Every one runs its floor in
// the same run, interleaved with the program it holds against it, round by
// round, and adds its rows to the table.
#include "bench/Programs.hpp"
#include "bench/ResultTable.hpp"

namespace herd::bench {

// Launch to page 1's prompt, and the peak resident memory at that prompt,
// against the anchor page program in C (and the same program in C++).
void measureLaunch(const Programs& programs, ResultTable& table);
// Enter at herdan's last prompt until the module's first line, at three
// module sizes, against a plain exec or a kernel copy into a memfd; and the
// front-end's peak memory until its exec, against its memory at the prompt.
void measureHandOver(const Programs& programs, ResultTable& table);
// A 1 MiB paste against a drain loop; key echo against an echo loop, in
// time and in system calls a key.
void measureTyping(const Programs& programs, ResultTable& table);
// The guardian's private memory while a module runs, against an idle
// program linked as it is; herdan's launch with and without a guardian.
void measureGuardian(const Programs& programs, ResultTable& table);
// The repaint after a resize and whole runs, in bytes, against the screens'
// minima.
void measureOutputBytes(const Programs& programs, ResultTable& table);

}  // namespace herd::bench

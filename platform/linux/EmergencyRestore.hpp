#pragma once
// The roads out that the main flow does not take itself. On every ending
// signal (Signals.hpp lists them) the terminal is still given back: the
// handler uses write(2) and tcsetattr(3) only, then raises the signal again
// under the action that was in place before (the default one, unless a
// sanitizer put its own), so the process dies of it as it would have. On
// SIGTSTP the terminal is given back and the process stops; on SIGCONT it
// is taken again (raw modes, auto-wrap off, cursor hidden) and the main flow
// repaints it.
#include <termios.h>

#include <string_view>

namespace herd {

// From now on a signal that ends or stops the process writes `undo` (the
// display writer's bytes that undo the console's terminal changes, at most
// 64) to `fd` and, when `launch` is given, restores those modes; after a
// stop, `taken` (when given) is set again. Arming again replaces what an
// earlier arming said.
void armEmergencyRestore(int fd, const termios* launch, const termios* taken, std::string_view undo);
// The undo bytes from now on, armed or not: the writer's end depends on
// what it has drawn. Cheap, and safe while a signal may come.
void updateEmergencyUndo(std::string_view undo);
// Whether the ending-signal handler is in place for `signal` now: armed,
// and the signal not ignored since launch.
bool emergencyRestoreCatches(int signal);
// A terminal shown a plain text stream is taken again after a stop with its
// modes alone, no escape sequence.
void takeAgainWithModesOnly();
// The orderly end has restored the terminal: the actions found before
// arming are put back.
void disarmEmergencyRestore();

}  // namespace herd

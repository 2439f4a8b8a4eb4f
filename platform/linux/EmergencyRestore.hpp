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

namespace herd {

// Cursor visible; the cursor saved, the scroll region reset (which homes the
// cursor) and the cursor put back; auto-wrap on; terminal default colours.
// The console never leaves more than this changed on the terminal.
inline constexpr char kUndoSequences[] = "\x1b[0m\x1b[?25h\x1b" "7\x1b[r\x1b" "8\x1b[?7h";

// From now on a signal that ends or stops the process writes the sequences
// that undo the console's terminal changes to `fd` and, when `launch` is
// given, restores those modes; after a stop, `taken` (when given) is set
// again. Arming again replaces what an earlier arming said.
void armEmergencyRestore(int fd, const termios* launch, const termios* taken);
// The orderly end has restored the terminal: the actions found before
// arming are put back.
void disarmEmergencyRestore();

}  // namespace herd

#pragma once
// The roads out that the main flow does not take itself. On every ending
// signal (Signals.hpp lists them) the terminal is still given back: the
// handler uses write(2) and tcsetattr(3) only, then raises the signal again
// under the action that was in place before (the default one, unless a
// sanitizer put its own), so the process dies of it as it would have. On
// SIGTSTP the terminal is given back and the process stops; on SIGCONT it
// is taken again (raw modes, auto-wrap off, cursor hidden) and the main flow
// repaints it.
//
// The rule every change of the terminal keeps: its undo is armed here
// before the change reaches the terminal (the modes to take again after a
// stop before they are set, the writer's undo bytes before the bytes they
// undo are written), so that at every instant a signal gives back all that
// has been changed so far. An undo armed for a change that has not gone out
// yet does no harm: each of its steps leaves a terminal that never had the
// change as it is. The orderly end runs its undo steps with these signals
// held (runHeld) and disarms before they are taken, so nothing is given
// back twice.
#include <termios.h>

#include <cstdint>
#include <functional>
#include <string>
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
// The start-up query was sent at `sentAtNanoseconds` (the monotonic clock):
// until its answers are in, or `forMilliseconds` have passed, a signal that
// ends or stops the process first reads the answers still to come, so that
// none is echoed or reaches the shell; after a stop the key reader takes
// what was read (takeStashedInput). queryAnswered() once they are in.
void expectQueryAnswers(std::int64_t sentAtNanoseconds, int forMilliseconds);
void queryAnswered();
std::string takeStashedInput();
// A terminal shown a plain text stream is taken again after a stop with its
// modes alone, no escape sequence.
void takeAgainWithModesOnly();
// The orderly end has restored the terminal: the actions found before
// arming are put back.
void disarmEmergencyRestore();
// Runs `steps` with every signal that gives the terminal back or stops the
// process held; one that comes meanwhile is taken once they are done, under
// the actions in place by then. A fault is never held.
void runHeld(const std::function<void()>& steps);

}  // namespace herd

#pragma once
// The last road out: when the program dies of a fatal signal (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT) the terminal is still given back. The
// handler uses write(2) and tcsetattr(3) only, then raises the signal again
// under the action that was in place before (the default one, unless a
// sanitizer put its own), so the process dies of it as it would have.
#include <termios.h>

#include <string_view>

namespace herd {

// From now on a fatal signal writes `undo` (the display writer's bytes that
// undo the console's terminal changes, at most 64) to `fd` and, when
// `launch` is given, restores those modes.
void armEmergencyRestore(int fd, const termios* launch, std::string_view undo);
// The orderly end has restored the terminal: the fatal-signal actions found
// before arming are put back.
void disarmEmergencyRestore();

}  // namespace herd

#pragma once
// The guardian: a small program of its own (herd-guardian), started when
// the program takes a terminal, that gives the terminal back when the
// program's process has ended without doing so itself (SIGKILL, or a module
// that never touches the terminal). Guardian.cpp states when it does and
// when it leaves the terminal alone.
//
// It watches the program's process itself, through a pidfd that no other
// process holds; the program only tells it, through a pipe, what it cannot
// see (the modes to put back, a stop, a clean end). It is no child of the
// program, is in a process group of its own, holds /dev/null (or nothing) as
// its standard descriptors, and keeps the program's descriptor of the
// terminal, never as a terminal it reads. Where no guardian program can be
// found or started, the run goes on without one.
#include <sys/types.h>
#include <termios.h>

#include <string_view>

namespace herd {

class Guardian {
 public:
  Guardian() = default;
  ~Guardian();
  Guardian(const Guardian&) = delete;
  Guardian& operator=(const Guardian&) = delete;

  // Starts the guardian of the terminal open as `terminalFd`, found in
  // `launch` modes, which the program is about to set to `taken`; `undo` is
  // what it writes before it puts the modes back, `screenUndo` what it writes
  // where a shell has put the modes back already (at most 64 bytes each). Returns
  // 0, or the errno value of what failed: no guardian program, no
  // descriptor, no process (the run goes on without a guardian then).
  int start(int terminalFd, const termios& launch, const termios& taken, std::string_view undo,
            std::string_view screenUndo);
  // The modes the terminal took, when they are not exactly those start was
  // told.
  void taken(const termios& modes);
  // A module started by a hand-over: takes over the messages' pipe named in
  // the environment, closed across any exec of its own from now on.
  // Nothing when none is named.
  void adoptFromEnvironment();
  // Before the exec of a module: a module built on the runtime inherits the
  // pipe, named in the environment; any other module gets nothing of the
  // guardian's (it goes on watching the process). After an exec that
  // failed, keep() makes the pipe this process's own again.
  void handOn(bool runtimeModule);
  void keep();
  // True while this process can tell a guardian what happens.
  bool watching() const { return messages_ >= 0; }
  // The clean end: the terminal is given back; the guardian exits at once
  // without touching it.
  void dismiss();

 private:
  void send(const void* message, std::size_t size);
  // Waits for the short-lived process the guardian was started through,
  // which ends within moments of its start. Its owner reaps it here, where
  // nothing waits on it: when the guardian is handed on (before an exec, so
  // no child of this process crosses into the module), dismissed (the end)
  // or given up. Where its exit status tells that no guardian could be
  // started (no exec, no fork), there is none from then on.
  void reapMiddle();
  void closeMessages();
  int messages_ = -1;
  pid_t middle_ = -1;
  termios told_{};
};

// From the stop's and the continue's handlers (async-signal-safe): the
// terminal was given back, or is taken again. Nothing without a guardian.
void tellGuardianGivenBack();
void tellGuardianTakenAgain();

}  // namespace herd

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

// Names the messages' pipe across the exec of a module built on the
// runtime; no other module is given it.
inline constexpr const char* kGuardianVariable = "HERD_GUARDIAN_FD";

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
  // Reaps the short-lived process the guardian was started through, once
  // it has ended (or, with `wait`, waiting for its end); where it tells
  // that no guardian could be started, there is none from then on.
  void reapMiddle(bool wait);
  // True while this process can tell a guardian what happens.
  bool watching() const { return messages_ >= 0; }
  // The clean end: the terminal is given back; the guardian exits at once
  // without touching it.
  void dismiss();

 private:
  void send(const void* message, std::size_t size);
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

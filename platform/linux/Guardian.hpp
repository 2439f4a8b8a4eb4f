#pragma once
// The guardian: a small process, started when the program takes a terminal,
// that gives the terminal back when the program's process has ended without
// doing so itself (SIGKILL, or a module that never touches the terminal).
// It holds the modes found at launch and the modes the program set, and
// watches a pipe whose write end only the program's process holds: the end
// of the process closes it. Then, when the terminal's modes are still the
// ones the program set, it puts back the launch modes, auto-wrap, the
// cursor, the scroll region and a fresh line, and exits. A clean end
// dismisses it first, so it never undoes what the shell does afterwards.
//
// The guardian is no child of the program (it is started through a process
// that ends at once, so it never stays a zombie) and is in a process group
// of its own (no key of the terminal signals it). It keeps the program's
// descriptor of the terminal, never as its controlling terminal: a hang-up
// reaches the program as before, and the guardian ends with it, so it never
// keeps a terminal open longer than the program does. That descriptor, not
// /dev/tty, is how it finds the terminal again: the program may have been
// its session's leader, whose end takes /dev/tty away from the session.
//
// It is started without a copy of the program's memory: it runs in that
// memory on a stack of its own, with every signal blocked, and after the
// program's exec keeps the old memory to itself. So it ends only with the
// program (or SIGKILL).
#include <sys/types.h>
#include <termios.h>

#include <string_view>

namespace herd {

// Names the pipe's write end across the exec of a module.
inline constexpr const char* kGuardianVariable = "HERD_GUARDIAN_FD";

struct GuardianWatch;

class Guardian {
 public:
  Guardian() = default;
  ~Guardian();
  Guardian(const Guardian&) = delete;
  Guardian& operator=(const Guardian&) = delete;

  // Starts the guardian of the terminal open as `terminalFd`, found in
  // `launch` modes and set to `taken`; `undo` is what it writes before it
  // puts the modes back (the display writer's undo bytes). Returns 0, or the
  // errno value of what failed, memory, pipe or process (the run goes on
  // without a guardian then).
  int start(int terminalFd, const termios& launch, const termios& taken, std::string_view undo);
  // A module started by a hand-over: takes over the pipe the front-end's
  // guardian watches, named in the environment, closed across any exec of
  // its own from now on. Nothing when none is named.
  void adoptFromEnvironment();
  // Before the exec of a module: the pipe is inherited and named in the
  // environment. After an exec that failed, keep() makes it this process's
  // own again.
  void handOn();
  void keep();
  // Reaps the short-lived process the guardian was started through, once
  // it has ended (or, with `wait`, waiting for its end).
  void reapMiddle(bool wait);
  // True while a guardian watches this process.
  bool watching() const { return pipeWrite_ >= 0; }
  // The clean end: the terminal is given back; the guardian exits at once
  // without touching it.
  void dismiss();

 private:
  int pipeWrite_ = -1;
  pid_t middle_ = -1;
  // What the guardian holds, in its own memory.
  GuardianWatch* watch_ = nullptr;
};

}  // namespace herd

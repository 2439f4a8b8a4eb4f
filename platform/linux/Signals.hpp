#pragma once
// Every signal the program meets, by the road it takes, held here once:
//   the break signals   SIGQUIT (the tty's Ctrl+\) and SIGINT: the handler
//                       stores true into the break request; SIGTERM and
//                       SIGHUP, the system's requests to end, into the end
//                       request
//   SIGWINCH            the terminal changed size: the repaint flag
//   SIGPIPE             caught and left without effect: a write to a pipe
//                       nobody reads fails with EPIPE, which ends the run
//                       through ProgramEnd like a terminal that is gone
//   SIGTSTP, SIGCONT    the terminal is given back before the stop and taken
//                       again after it (EmergencyRestore), then repainted
//   the ending signals  every other signal whose default action ends the
//                       process: the terminal is given back, then the process
//                       dies of the signal (EmergencyRestore)
// The recording handlers wake the key wait through a self-pipe, so a prompt
// that is waiting notices at once. The main flow does everything else.
#include <signal.h>

#include <array>
#include <atomic>
#include <span>

namespace herd {

inline constexpr std::array<int, 4> kBreakSignals{SIGQUIT, SIGINT, SIGTERM, SIGHUP};
// The ending signals that are faults of the program's own instructions: a
// fault that is not sent runs its instruction again when the handler returns.
inline constexpr std::array<int, 4> kFaultSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// The break signals as a set, to block and unblock them together (a
// hand-over holds them back).
sigset_t breakSignalSet();
// The signals the emergency restore meets (the ending signals and the
// stop) as a set: blocked across the exec into a module built on the
// runtime until its first step has armed its own restore.
sigset_t restoringSignalSet();
// SIGTSTP alone: held while keys read by a stop could come out of order or
// be lost (KeyReader, a hand-over).
sigset_t stopSignalSet();

// While one stands, the signals of a set wait (blocked); the mask comes back
// as it was found. error() is the errno of a block that failed (then nothing
// is held, nor put back).
class SignalsHeld {
 public:
  explicit SignalsHeld(const sigset_t& set);
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  int error() const { return error_; }

 private:
  sigset_t previous_{};
  int error_ = 0;
};
// The ending signals: the faults, SIGABRT, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ,
// SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT and
// every real-time signal. Safe to call from a signal handler.
std::span<const int> endingSignals();

// From a signal handler: the terminal was taken again after a stop; the main
// flow repaints it at its next flush.
void noteTerminalTakenAgain();

class Signals {
 public:
  Signals() = default;
  ~Signals();
  Signals(const Signals&) = delete;
  Signals& operator=(const Signals&) = delete;

  // Makes the self-pipe and installs the handlers, then unblocks the break
  // signals: a module starts with them blocked by the hand-over, so a break
  // made across the exec is delivered now, with the handlers in place.
  // Returns 0, or the errno value of the pipe that could not be made
  // (nothing is installed then).
  int install(std::atomic<bool>& breakRequest, std::atomic<bool>& endRequest);
  // Puts back the actions found before install.
  void remove();
  // Blocks the break signals (a break made meanwhile stays pending, also
  // across an exec) and unblocks them again.
  void hold();
  void release();

  // The read end of the self-pipe, readable after a wake; -1 before install.
  int wakeFd() const { return wakeRead_; }
  // True when a handler ran since the last call; empties the self-pipe
  // then. Without a wake it makes no system call.
  bool takeWakes();
  // True once per SIGWINCH (or run of them) since the last call.
  bool takeResize();
  // True once after the terminal was taken again since the last call.
  bool takeTakenAgain();

 private:
  int wakeRead_ = -1;
  bool installed_ = false;
};

}  // namespace herd

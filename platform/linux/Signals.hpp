#pragma once
// The break watcher and the resize watcher. Their handlers only record: the
// break signals (SIGQUIT from the tty's Ctrl+\, and SIGINT, SIGTERM, SIGHUP
// sent from outside) store true into the break request; SIGWINCH sets the
// repaint flag. Both wake the key wait through a self-pipe, so a prompt that
// is waiting notices at once. The main flow does everything else.
#include <signal.h>

#include <atomic>

namespace herd {

// SIGQUIT (the tty's Ctrl+\), SIGINT, SIGTERM and SIGHUP: the signals that
// raise the break request.
sigset_t breakSignalSet();

class Signals {
 public:
  Signals() = default;
  ~Signals();
  Signals(const Signals&) = delete;
  Signals& operator=(const Signals&) = delete;

  // Installs the handlers, then unblocks the break signals: a module starts
  // with them blocked by the hand-over, so a break made across the exec is
  // delivered now, with the handlers in place.
  void install(std::atomic<bool>& breakRequest);
  // Puts back the actions found before install.
  void remove();
  // Blocks the break signals (a break made meanwhile stays pending, also
  // across an exec) and unblocks them again.
  void hold();
  void release();

  // The read end of the self-pipe, readable after a wake; -1 before install.
  int wakeFd() const { return wakeRead_; }
  // Empties the self-pipe; true when it held a wake, that is when a
  // handler ran since the last call.
  bool takeWakes();
  // True once per SIGWINCH (or run of them) since the last call.
  bool takeResize();

 private:
  int wakeRead_ = -1;
  bool installed_ = false;
};

}  // namespace herd

#include "platform/linux/Signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace herd {
namespace {

// The ending signals of fixed number besides the faults; the real-time ones
// follow them.
constexpr std::array<int, 13> kOtherEndingSignals{
    SIGABRT, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ, SIGUSR1, SIGUSR2,
    SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT,
};

// Reached from the handlers, so plain globals of lock-free types.
std::atomic<std::atomic<bool>*> breakTarget{nullptr};
std::atomic<std::atomic<bool>*> endTarget{nullptr};
std::atomic<bool> resizePending{false};
std::atomic<bool> takenAgainPending{false};
// Set by every handler before it writes the self-pipe: the key wait looks
// at it instead of reading an empty pipe after every key.
std::atomic<bool> wakePending{false};
std::atomic<int> wakeWrite{-1};
std::array<struct sigaction, kBreakSignals.size()> previousBreakActions{};
struct sigaction previousResizeAction {};
struct sigaction previousPipeAction {};

static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

void wake() {
  wakePending.store(true);
  const int fd = wakeWrite.load();
  // A full pipe already holds a wake; nothing more to say then.
  if (fd >= 0) {
    [[maybe_unused]] const ssize_t written = ::write(fd, "w", 1);
  }
}

bool isEndSignal(int signal) { return signal == SIGTERM || signal == SIGHUP; }

void onBreakSignal(int signal) {
  const int savedErrno = errno;
  if (std::atomic<bool>* target = (isEndSignal(signal) ? endTarget : breakTarget).load()) target->store(true);
  wake();
  errno = savedErrno;
}

void onResizeSignal(int) {
  const int savedErrno = errno;
  resizePending.store(true);
  wake();
  errno = savedErrno;
}

// The write that met a closed pipe returns EPIPE; that is all there is to do.
void onBrokenPipe(int) {}

struct sigaction actionFor(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking call the signal interrupts returns EINTR, so
  // the waiting side always gets to look at what was recorded.
  action.sa_flags = 0;
  return action;
}

}  // namespace

sigset_t breakSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kBreakSignals) sigaddset(&set, s);
  return set;
}

sigset_t restoringSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : endingSignals()) sigaddset(&set, s);
  sigaddset(&set, SIGTSTP);
  return set;
}

sigset_t stopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  return set;
}

SignalsHeld::SignalsHeld(const sigset_t& set) {
  error_ = ::sigprocmask(SIG_BLOCK, &set, &previous_) != 0 ? errno : 0;
}

SignalsHeld::~SignalsHeld() {
  if (error_ == 0) ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

std::span<const int> endingSignals() {
  // Filled once, before any handler that reads it can run: the first call
  // comes from arming the restore, in the main flow.
  static std::array<int, kFaultSignals.size() + kOtherEndingSignals.size() + NSIG> all{};
  static std::size_t count = 0;
  if (count == 0) {
    for (int s : kFaultSignals) all[count++] = s;
    for (int s : kOtherEndingSignals) all[count++] = s;
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) all[count++] = s;
  }
  return {all.data(), count};
}

void noteTerminalTakenAgain() {
  const int savedErrno = errno;
  takenAgainPending.store(true);
  wake();
  errno = savedErrno;
}

Signals::~Signals() {
  remove();
  if (wakeRead_ >= 0) ::close(wakeRead_);
  const int w = wakeWrite.exchange(-1);
  if (w >= 0) ::close(w);
}

// sigaction fails only for a number that is no signal, or one that cannot be
// caught (EINVAL); the lists above hold none, so its result is not looked at.
int Signals::install(std::atomic<bool>& breakRequest, std::atomic<bool>& endRequest) {
  if (installed_) remove();
  if (wakeRead_ < 0) {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return errno;
    wakeRead_ = fds[0];
    wakeWrite.store(fds[1]);
  }
  breakTarget.store(&breakRequest);
  endTarget.store(&endRequest);

  const struct sigaction onBreak = actionFor(onBreakSignal);
  for (std::size_t i = 0; i < kBreakSignals.size(); ++i)
    ::sigaction(kBreakSignals[i], &onBreak, &previousBreakActions[i]);
  const struct sigaction onResize = actionFor(onResizeSignal);
  ::sigaction(SIGWINCH, &onResize, &previousResizeAction);
  // Caught, never ignored: an ignored SIGPIPE would stay ignored in a
  // module across the exec.
  const struct sigaction onPipe = actionFor(onBrokenPipe);
  ::sigaction(SIGPIPE, &onPipe, &previousPipeAction);
  installed_ = true;

  release();
  return 0;
}

// sigprocmask fails only for an unknown `how` (EINVAL): neither call below
// can fail.
void Signals::hold() {
  const sigset_t breaks = breakSignalSet();
  ::sigprocmask(SIG_BLOCK, &breaks, nullptr);
}

void Signals::release() {
  const sigset_t breaks = breakSignalSet();
  ::sigprocmask(SIG_UNBLOCK, &breaks, nullptr);
}

void Signals::remove() {
  if (!installed_) return;
  for (std::size_t i = 0; i < kBreakSignals.size(); ++i)
    ::sigaction(kBreakSignals[i], &previousBreakActions[i], nullptr);
  ::sigaction(SIGWINCH, &previousResizeAction, nullptr);
  ::sigaction(SIGPIPE, &previousPipeAction, nullptr);
  breakTarget.store(nullptr);
  endTarget.store(nullptr);
  installed_ = false;
}

bool Signals::takeWakes() {
  // The flag is cleared before the pipe is emptied: a handler that runs in
  // between sets it again, so its wake is never lost, and a byte in the
  // pipe always has the flag set beside it.
  if (!wakePending.exchange(false)) return false;
  char sink[64];
  while (wakeRead_ >= 0 && ::read(wakeRead_, sink, sizeof sink) > 0) continue;
  return true;
}

bool Signals::takeResize() { return resizePending.exchange(false); }

bool Signals::takeTakenAgain() { return takenAgainPending.exchange(false); }

}  // namespace herd

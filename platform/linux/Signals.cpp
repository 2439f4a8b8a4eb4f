#include "platform/linux/Signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <system_error>

namespace herd {
namespace {

constexpr std::array<int, 4> kBreakSignals{SIGQUIT, SIGINT, SIGTERM, SIGHUP};

// Reached from the handlers, so plain globals of lock-free types.
std::atomic<std::atomic<bool>*> breakTarget{nullptr};
std::atomic<bool> resizePending{false};
std::atomic<int> wakeWrite{-1};
std::array<struct sigaction, kBreakSignals.size()> previousBreakActions{};
struct sigaction previousResizeAction {};

static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

void wake() {
  const int fd = wakeWrite.load();
  // A full pipe already holds a wake; nothing more to say then.
  if (fd >= 0) {
    [[maybe_unused]] const ssize_t written = ::write(fd, "w", 1);
  }
}

void onBreakSignal(int) {
  const int savedErrno = errno;
  if (std::atomic<bool>* target = breakTarget.load()) target->store(true);
  wake();
  errno = savedErrno;
}

void onResizeSignal(int) {
  const int savedErrno = errno;
  resizePending.store(true);
  wake();
  errno = savedErrno;
}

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

Signals::~Signals() {
  remove();
  if (wakeRead_ >= 0) ::close(wakeRead_);
  const int w = wakeWrite.exchange(-1);
  if (w >= 0) ::close(w);
}

void Signals::install(std::atomic<bool>& breakRequest) {
  if (installed_) remove();
  if (wakeRead_ < 0) {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
    wakeRead_ = fds[0];
    wakeWrite.store(fds[1]);
  }
  breakTarget.store(&breakRequest);

  const struct sigaction onBreak = actionFor(onBreakSignal);
  for (std::size_t i = 0; i < kBreakSignals.size(); ++i)
    ::sigaction(kBreakSignals[i], &onBreak, &previousBreakActions[i]);
  const struct sigaction onResize = actionFor(onResizeSignal);
  ::sigaction(SIGWINCH, &onResize, &previousResizeAction);
  installed_ = true;

  release();
}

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
  breakTarget.store(nullptr);
  installed_ = false;
}

bool Signals::takeWakes() {
  if (wakeRead_ < 0) return false;
  bool woken = false;
  char sink[64];
  while (::read(wakeRead_, sink, sizeof sink) > 0) woken = true;
  return woken;
}

bool Signals::takeResize() { return resizePending.exchange(false); }

}  // namespace herd

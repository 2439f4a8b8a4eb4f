#include "platform/linux/EmergencyRestore.hpp"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstddef>

namespace herd {
namespace {

constexpr std::array<int, 5> kFatalSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Cursor visible; the cursor saved, the scroll region reset (which homes the
// cursor) and the cursor put back; auto-wrap on; terminal default colours.
// The console never leaves more than this changed on the terminal.
constexpr char kUndoSequences[] = "\x1b[0m\x1b[?25h\x1b" "7\x1b[r\x1b" "8\x1b[?7h";

// What the handler needs, set before the handlers are installed; the
// handler reads them only while `armed` is true.
int restoreFd = -1;
termios launchModes{};
bool restoreModes = false;
std::atomic<bool> armed{false};
std::array<struct sigaction, kFatalSignals.size()> previousActions{};

static_assert(std::atomic<bool>::is_always_lock_free, "read from a signal handler");

void onFatalSignal(int signal, siginfo_t* info, void*) {
  if (armed.exchange(false)) {
    // Nothing can be done about a failing write here; the modes come next.
    [[maybe_unused]] const ssize_t written = ::write(restoreFd, kUndoSequences, sizeof kUndoSequences - 1);
    if (restoreModes) ::tcsetattr(restoreFd, TCSANOW, &launchModes);
  }
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    if (kFatalSignals[i] == signal) ::sigaction(signal, &previousActions[i], nullptr);
  // A fault re-executes the failing instruction on return and meets the
  // action put back with its own details; a signal that was sent (kill,
  // raise, abort) would not come again, so it is raised once more.
  if (info == nullptr || info->si_code <= 0) ::raise(signal);
}

}  // namespace

void armEmergencyRestore(int fd, const termios* launch) {
  disarmEmergencyRestore();
  restoreFd = fd;
  restoreModes = launch != nullptr;
  if (launch != nullptr) launchModes = *launch;
  struct sigaction action {};
  action.sa_sigaction = onFatalSignal;
  sigemptyset(&action.sa_mask);
  // The re-raise inside the handler must be delivered at once.
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) ::sigaction(kFatalSignals[i], &action, &previousActions[i]);
  armed.store(true);
}

void disarmEmergencyRestore() {
  if (!armed.exchange(false)) return;
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) ::sigaction(kFatalSignals[i], &previousActions[i], nullptr);
}

}  // namespace herd

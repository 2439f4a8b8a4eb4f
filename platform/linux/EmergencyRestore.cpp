#include "platform/linux/EmergencyRestore.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>

namespace herd {
namespace {

constexpr std::array<int, 5> kFatalSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The display writer's undo bytes, copied in before the handlers are armed.
std::array<char, 64> undoBytes{};
std::size_t undoLength = 0;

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
    [[maybe_unused]] const ssize_t written = ::write(restoreFd, undoBytes.data(), undoLength);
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

void armEmergencyRestore(int fd, const termios* launch, std::string_view undo) {
  disarmEmergencyRestore();
  restoreFd = fd;
  undoLength = std::min(undo.size(), undoBytes.size());
  std::copy_n(undo.data(), undoLength, undoBytes.data());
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

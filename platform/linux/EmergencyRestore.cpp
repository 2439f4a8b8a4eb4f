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

// The display writer's undo bytes, in two buffers: a new set is copied into
// the one the handler does not read, then `current` names it, so a signal
// that comes during the copy writes the previous set whole.
struct UndoBytes {
  std::array<char, 64> bytes{};
  std::size_t length = 0;
};
std::array<UndoBytes, 2> undoSets{};
std::atomic<std::size_t> current{0};

// What the handler needs, set before the handlers are installed; the
// handler reads them only while `armed` is true.
int restoreFd = -1;
termios launchModes{};
bool restoreModes = false;
std::atomic<bool> armed{false};
std::array<struct sigaction, kFatalSignals.size()> previousActions{};

static_assert(std::atomic<bool>::is_always_lock_free, "read from a signal handler");
static_assert(std::atomic<std::size_t>::is_always_lock_free, "read from a signal handler");

void onFatalSignal(int signal, siginfo_t* info, void*) {
  if (armed.exchange(false)) {
    // Nothing can be done about a failing write here; the modes come next.
    const UndoBytes& undo = undoSets[current.load()];
    [[maybe_unused]] const ssize_t written = ::write(restoreFd, undo.bytes.data(), undo.length);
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
  updateEmergencyUndo(undo);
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

void updateEmergencyUndo(std::string_view undo) {
  const std::size_t next = 1 - current.load();
  UndoBytes& set = undoSets[next];
  set.length = std::min(undo.size(), set.bytes.size());
  std::copy_n(undo.data(), set.length, set.bytes.data());
  current.store(next);
}

void disarmEmergencyRestore() {
  if (!armed.exchange(false)) return;
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) ::sigaction(kFatalSignals[i], &previousActions[i], nullptr);
}

}  // namespace herd

#include "platform/linux/EmergencyRestore.hpp"

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/linux/Guardian.hpp"
#include "platform/linux/ReadLease.hpp"
#include "platform/linux/Signals.hpp"
#include "platform/protocol/TerminalSequences.hpp"

namespace herd {
namespace {

// The display writer's undo bytes, in two buffers: a new set is copied into
// the one the handlers do not read, then `current` names it, so a signal
// that comes during the copy writes the previous set whole.
struct UndoBytes {
  std::array<char, 64> bytes{};
  std::size_t length = 0;
};
std::array<UndoBytes, 2> undoSets{};
std::atomic<std::size_t> current{0};

// What the handlers need, in two sets like the undo bytes: arming again
// writes the set the handlers do not read, then `currentTarget` names it,
// so the restore stays armed throughout and a signal meets one whole set.
struct Target {
  int fd = -1;
  termios launchModes{};
  bool restoreModes = false;
  termios takenModes{};
  bool takeModes = false;
};
std::array<Target, 2> targets{};
std::atomic<std::size_t> currentTarget{0};
std::atomic<bool> armed{false};
// Taking the terminal again after a stop sends the console's modes too.
bool takeAgainSequences = true;
// The actions found before arming, by signal number. Nearly always that is
// the default action (a program image starts with it), which is only marked;
// the table is written for any other, so in the common case its pages are
// never touched and cost a running copy nothing.
std::array<struct sigaction, NSIG> previousActions{};
bool hadPrevious[NSIG] = {};
bool previousWasDefault[NSIG] = {};

static_assert(std::atomic<bool>::is_always_lock_free, "read from a signal handler");
static_assert(std::atomic<std::size_t>::is_always_lock_free, "read from a signal handler");

void writeAll(const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(targets[currentTarget.load()].fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    // A terminal that takes nothing more cannot be helped from here.
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

// tcsetattr fails here only for a terminal that is gone; the give-back has
// nothing to fall back on, so its result is not looked at.
// Until when the answers to the start-up query may still come, on the
// monotonic clock in nanoseconds; 0: none is awaited.
std::atomic<std::int64_t> answersDeadline{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free, "read from a signal handler");

std::int64_t monotonicNanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// The bytes the terminal sent that a stop read while it waited for the
// query's answers: the key reader takes them first once the program goes
// on, so neither the answers nor a key typed with them is lost.
std::array<char, 1024> stash{};
std::atomic<std::size_t> stashed{0};

// The terminal is given back while its answers to the start-up query are
// on their way: what it sends is read into the stash up to the device
// attributes' answer (ESC [ ? ... c, always the last), at most until their
// deadline, so that the line discipline does not echo the answers once the
// modes are given back and the shell does not read them. poll, read and
// clock_gettime only.
void takeAnswersStillToCome(int fd) {
  const std::int64_t deadline = answersDeadline.load();
  if (deadline == 0) return;
  // 0: nothing of the answer yet; 1: ESC; 2: ESC [; 3: ESC [ ? and digits.
  int matched = 0;
  for (;;) {
    const std::size_t from = stashed.load();
    const std::int64_t left = deadline - monotonicNanoseconds();
    if (left <= 0 || from == stash.size()) return;
    pollfd ready{fd, POLLIN, 0};
    const int n = ::poll(&ready, 1, static_cast<int>((left + 999999) / 1000000));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    const ssize_t got = ::read(fd, stash.data() + from, stash.size() - from);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return;
    stashed.store(from + static_cast<std::size_t>(got));
    for (std::size_t i = from; i < from + static_cast<std::size_t>(got); ++i) {
      const char c = stash[i];
      if (c == '\x1b') matched = 1;
      else if (matched == 1) matched = c == '[' ? 2 : 0;
      else if (matched == 2) matched = c == '?' ? 3 : 0;
      else if (matched == 3 && !((c >= '0' && c <= '9') || c == ';')) matched = c == 'c' ? 4 : 0;
    }
    if (matched == 4) {
      answersDeadline.store(0);
      return;
    }
  }
}

void giveBack() {
  const UndoBytes& undo = undoSets[current.load()];
  writeAll(undo.bytes.data(), undo.length);
  const Target& target = targets[currentTarget.load()];
  if (target.restoreModes) ::tcsetattr(target.fd, TCSANOW, &target.launchModes);
}

void takeAgain() {
  const Target& target = targets[currentTarget.load()];
  if (target.takeModes) ::tcsetattr(target.fd, TCSANOW, &target.takenModes);
  // Auto-wrap off and the cursor hidden: the console's terminal again; but
  // only once the console has changed them (its undo bytes say so). A stop
  // before that, while the start-up queries are still to be sent, would
  // otherwise have them report the cursor hidden, and the end keep it so.
  if (takeAgainSequences && undoSets[current.load()].length > 0) {
    writeAll(sequence::kAutoWrapOff.data(), sequence::kAutoWrapOff.size());
    writeAll(sequence::kCursorHidden.data(), sequence::kCursorHidden.size());
  }
  noteTerminalTakenAgain();
}

bool isFault(int signal) {
  for (int s : kFaultSignals)
    if (s == signal) return true;
  return false;
}

// The default action with no flags and nothing blocked: what a program
// image starts with.
struct sigaction defaultAction() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  return action;
}

// The default action with no flags. What it blocks is not looked at: the
// blocked set is applied only while a handler runs, and the default action
// runs none, so the default put back with nothing blocked acts exactly as
// the action found.
bool isDefaultAction(const struct sigaction& action) {
  return action.sa_handler == SIG_DFL && action.sa_flags == 0;
}

void putBack(int signal) {
  if (!hadPrevious[signal]) return;
  if (previousWasDefault[signal]) {
    const struct sigaction original = defaultAction();
    ::sigaction(signal, &original, nullptr);
  } else {
    ::sigaction(signal, &previousActions[static_cast<std::size_t>(signal)], nullptr);
  }
}

void onEndingSignal(int signal, siginfo_t* info, void*) {
  // The break of the module file's read lease comes by an ending signal
  // and ends nothing.
  if (takeLeaseBreak(signal, info)) return;
  if (armed.exchange(false)) {
    takeAnswersStillToCome(targets[currentTarget.load()].fd);
    giveBack();
  }
  putBack(signal);
  // A fault re-executes the failing instruction on return and meets the
  // action put back with its own details; a signal that was sent (kill,
  // raise, abort, a timer) would not come again, so it is raised once more.
  const bool resumesTheFault = isFault(signal) && info != nullptr && info->si_code > 0 && info->si_code != SI_KERNEL;
  if (!resumesTheFault) ::raise(signal);
}

// A stop is under way (the give-back, the stop, the taking again), and
// whether a SIGCONT came meanwhile. The continue's handler runs inside the
// stop's (SIGCONT is not blocked there): a SIGCONT that comes while the
// give-back is still being written, to a terminal slow to take it, is seen
// and the stop not made, since the SIGSTOP would discard it and leave the
// process stopped. What remains is the few instructions between the last
// look at `continued` and the SIGSTOP.
std::atomic<bool> stopping{false};
std::atomic<bool> continued{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read from a signal handler");

void onStop(int) {
  const int savedErrno = errno;
  continued.store(false);
  stopping.store(true);
  const bool giving = armed.load();
  if (giving) {
    takeAnswersStillToCome(targets[currentTarget.load()].fd);
    giveBack();
    tellGuardianGivenBack();
  }
  // SIGSTOP stops the process whatever its process group; the SIGCONT that
  // resumes it comes back here.
  if (!continued.load()) ::raise(SIGSTOP);
  stopping.store(false);
  if (giving && armed.load()) {
    tellGuardianTakenAgain();
    takeAgain();
  }
  errno = savedErrno;
}

// A SIGCONT that is not the end of our own stop (one after a SIGSTOP from
// outside, or none at all): the terminal may have been used meanwhile, so
// it is taken again all the same.
void onContinue(int) {
  if (stopping.load()) {
    continued.store(true);
    return;
  }
  const int savedErrno = errno;
  if (armed.load()) {
    tellGuardianTakenAgain();
    takeAgain();
  }
  errno = savedErrno;
}

// The signals the restore handles, faults of the program's own
// instructions excepted (blocked, those would end it unhandled).
sigset_t heldSignals() {
  sigset_t held = restoringSignalSet();
  for (int s : kFaultSignals) sigdelset(&held, s);
  sigaddset(&held, SIGCONT);
  return held;
}

void install(int signal, const struct sigaction& action) {
  // sigaction fails only for a number that is no signal (EINVAL); every
  // number here is one that can be caught.
  struct sigaction previous {};
  hadPrevious[signal] = ::sigaction(signal, &action, &previous) == 0;
  if (!hadPrevious[signal]) return;
  // A signal ignored at launch (nohup, trap '') ends nothing: it stays
  // ignored, and the terminal is not given back for it.
  if (previous.sa_handler == SIG_IGN) {
    ::sigaction(signal, &previous, nullptr);
    hadPrevious[signal] = false;
    return;
  }
  previousWasDefault[signal] = isDefaultAction(previous);
  if (!previousWasDefault[signal]) previousActions[static_cast<std::size_t>(signal)] = previous;
}

}  // namespace

void armEmergencyRestore(int fd, const termios* launch, const termios* taken, std::string_view undo) {
  const std::size_t next = 1 - currentTarget.load();
  Target& target = targets[next];
  target.fd = fd;
  target.restoreModes = launch != nullptr;
  if (launch != nullptr) target.launchModes = *launch;
  target.takeModes = taken != nullptr;
  if (taken != nullptr) target.takenModes = *taken;
  // The undo bytes first: a signal between the two switches finds the new
  // bytes with the old modes, each of them whole.
  updateEmergencyUndo(undo);
  currentTarget.store(next);
  if (!armed.load()) {
    // A signal that comes while the handlers go in waits until they are all
    // in and the restore is armed: until then a handler would not yet know
    // what its signal's action was before it.
    const sigset_t heldWhileArming = heldSignals();
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &heldWhileArming, &before);
    struct sigaction ending {};
    ending.sa_sigaction = onEndingSignal;
    sigemptyset(&ending.sa_mask);
    // The re-raise inside the handler must be delivered at once.
    ending.sa_flags = SA_SIGINFO | SA_NODEFER;
    for (int s : endingSignals()) install(s, ending);
    // A second stop waits for the first; a continue comes in at any time
    // (onStop), but does not interrupt a taking again.
    struct sigaction stop {};
    stop.sa_handler = onStop;
    sigemptyset(&stop.sa_mask);
    sigaddset(&stop.sa_mask, SIGTSTP);
    stop.sa_flags = SA_RESTART;
    install(SIGTSTP, stop);
    struct sigaction resume = stop;
    resume.sa_handler = onContinue;
    sigaddset(&resume.sa_mask, SIGCONT);
    install(SIGCONT, resume);
    armed.store(true);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
  }
}

void updateEmergencyUndo(std::string_view undo) {
  const std::size_t next = 1 - current.load();
  UndoBytes& set = undoSets[next];
  set.length = std::min(undo.size(), set.bytes.size());
  std::copy_n(undo.data(), set.length, set.bytes.data());
  current.store(next);
}

bool emergencyRestoreCatches(int signal) {
  return armed.load() && signal > 0 && signal < NSIG && hadPrevious[signal];
}

void expectQueryAnswers(std::int64_t sentAtNanoseconds, int forMilliseconds) {
  answersDeadline.store(sentAtNanoseconds + std::int64_t{forMilliseconds} * 1000000);
}

void queryAnswered() { answersDeadline.store(0); }

std::string takeStashedInput() {
  // A stop that comes while the stash is copied adds to it: the copy is
  // made again until the length it was made for still stands.
  for (;;) {
    std::size_t length = stashed.load();
    if (length == 0) return {};
    std::string bytes(stash.data(), length);
    if (stashed.compare_exchange_strong(length, 0)) return bytes;
  }
}

void takeAgainWithModesOnly() { takeAgainSequences = false; }

void runHeld(const std::function<void()>& steps) {
  sigset_t held = heldSignals();
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &held, &before);
  steps();
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

void disarmEmergencyRestore() {
  if (!armed.exchange(false)) return;
  for (int s : endingSignals()) putBack(s);
  putBack(SIGTSTP);
  putBack(SIGCONT);
}

}  // namespace herd

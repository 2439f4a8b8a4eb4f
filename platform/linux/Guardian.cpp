// The guardian gives the terminal back (writes the undo bytes, then puts the
// launch modes back) only when every one of these holds, and otherwise
// leaves the terminal alone:
//
//   1. The program's own process has ended. The guardian watches a pidfd of
//      it: readable exactly when that process, through any exec, is gone.
//      No other process holds it, so no child of a module keeps it waiting.
//   2. The program told it the modes (the setup) and did not take back what
//      it said: no clean end dismissed it, and no stop gave the terminal back
//      without a continue taking it again.
//   3. The terminal's foreground process group is the program's own group,
//      the group of the program's parent at start or that of the session's
//      leader (the shells that take the terminal back when their job ends).
//      Any other group is another job's: another run, an editor, whatever a
//      shell started since.
//   4. The terminal is still exactly in the modes the program set (and these
//      are not the launch modes already).
// One more case gives back the screen's state alone (default colours, the
// cursor shown, the scroll region reset, auto-wrap on; no line feed, no
// modes): 1 to 3 hold, the foreground group is a shell's and not the
// program's own, and the modes are no longer the program's. The shell has
// taken the terminal back and set modes of its own (a job-control shell puts
// back the modes it saved for a job a signal killed, often before the
// guardian has looked, and its line editor sets its own), but leaves the
// cursor hidden and auto-wrap off as the program left them.
//
// The job-control cases this rule was made from:
//   - run in the foreground and killed: the group is still the program's,
//     or already the shell's: given back;
//   - stopped and then killed while the shell or another job holds the
//     terminal: the stop gave it back and said so, so nothing is done;
//     another job's group is left alone. A SIGSTOP says nothing: another
//     job's terminal is left alone by its group, and under the shell's prompt
//     only the screen's state the stopped program left is given back;
//   - killed under a shell without job control: the program runs in the
//     shell's group, which stays in the foreground: given back;
//   - the program led its session (script, ssh -t, a terminal window that
//     runs it directly): its end ends the session, the foreground group can
//     no longer be read, and nothing else runs on that terminal: left alone;
//   - setsid: no controlling terminal, so no raw modes and no guardian;
//   - nohup: as in the foreground.
// What it cannot tell apart: two runs at once in one process group (a shell
// without job control running one in the background), both in the same
// modes; the one that ends first is given back under the other.
//
// The program starts it before the modes change, so no moment of raw modes
// is unguarded: a fork hands the child the pidfd, the terminal and the
// setup at once, and the program goes on without waiting for the exec; the
// guardian program forks once more so that it is no child of the program's.
// The program reaps the first child; one that ended with anything but 0
// started no guardian. The child takes the lowest priority from the fork
// on: its exec and the guardian's start never take a processor the program
// is waiting for, and the guardian needs one only for the microseconds of
// its give-back.
#include "platform/linux/Guardian.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/linux/GuardianProtocol.hpp"
#include "platform/linux/InheritedDescriptors.hpp"

namespace herd {
namespace {

// The messages' write end as the signal handlers see it.
std::atomic<int> messagesFd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

void tell(guardian::Message message) {
  const int fd = messagesFd.load();
  if (fd < 0) return;
  const int savedErrno = errno;
  // The pipe never blocks (O_NONBLOCK) and a gone guardian is EPIPE (SIGPIPE
  // is caught): either way there is nothing more to say.
  [[maybe_unused]] const ssize_t written = ::write(fd, &message, 1);
  errno = savedErrno;
}

// The nice value the guardian runs at: the lowest priority there is.
constexpr int kGuardianNice = 19;

// The running program's path: read into a buffer that grows until the
// whole path fits, so that the start's stack holds no path-sized buffer.
std::optional<std::string> runningProgram() {
  std::string path(128, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0) return std::nullopt;
    if (static_cast<std::size_t>(n) < path.size()) {
      path.resize(static_cast<std::size_t>(n));
      return path;
    }
    // As long as the buffer: it may have been cut short.
    if (path.size() >= PATH_MAX) return std::nullopt;
    path.resize(path.size() * 2);
  }
}

// Where the guardian program stands: beside the running program (the build
// tree), or where the installation puts it relative to the program.
std::optional<std::string> guardianProgram() {
  const std::optional<std::string> running = runningProgram();
  if (!running) return std::nullopt;
  const std::string& path = *running;
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::string folder = path.substr(0, slash + 1);
  for (const std::string& candidate : {folder + guardian::kProgramName, folder + HERD_GUARDIAN_FROM_PROGRAM})
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  return std::nullopt;
}

// The forked child's steps to the guardian program, only system calls on
// what was made ready before the fork. Every signal is blocked from the
// fork on, so no handler of this program runs here, and the exec sets the
// caught ones back to their defaults; the guardian keeps them all blocked
// (it ends with the program or SIGKILL, and the kernel lets a process that
// blocks SIGTTOU write to the terminal and set its modes from the
// background), so no action it inherits is ever taken. Then a process group
// of its own (no key of the terminal signals it), the descriptors laid out
// as the guardian expects them, everything else closed, 0-2 on /dev/null or
// closed where there is none.
[[noreturn]] void becomeGuardian(const char* program, char* const argv[], const std::array<int, 3>& sources) {
  ::setpriority(PRIO_PROCESS, 0, kGuardianNice);
  ::setpgid(0, 0);
  const int above = *std::max_element(sources.begin(), sources.end()) + 1;
  const std::array<int, 3> places{guardian::kProgramFd, guardian::kTerminalFd, guardian::kMessagesFd};
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (::dup2(sources[i], above + static_cast<int>(i)) < 0) ::_exit(127);
  for (std::size_t i = 0; i < places.size(); ++i)
    if (::dup2(above + static_cast<int>(i), places[i]) < 0) ::_exit(127);
  ::closefrom(guardian::kMessagesFd + 1);
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    if (null < 0)
      ::close(fd);
    else if (fd != null)
      ::dup2(null, fd);
  if (null > STDERR_FILENO) ::close(null);
  char* envp[] = {nullptr};
  ::execve(program, argv, envp);
  ::_exit(127);
}

int closeBoth(int a, int b, int error) {
  ::close(a);
  ::close(b);
  return error;
}

}  // namespace

void tellGuardianGivenBack() { tell(guardian::Message::GivenBack); }

void tellGuardianTakenAgain() { tell(guardian::Message::TakenAgain); }

Guardian::~Guardian() {
  reapMiddle();
  closeMessages();
}

int Guardian::start(int terminalFd, const termios& launch, const termios& taken, std::string_view undo,
                    std::string_view screenUndo) {
  if (messages_ >= 0) return 0;
  const std::optional<std::string> program = guardianProgram();
  if (!program) return ENOENT;
  const int self = static_cast<int>(::syscall(SYS_pidfd_open, ::getpid(), 0));
  if (self < 0) return errno;
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(self);
    return error;
  }
  // The setup is in the pipe before the guardian runs: however soon the
  // program dies, the guardian knows what to put back.
  guardian::Setup setup{};
  setup.launch = launch;
  setup.taken = taken;
  told_ = taken;
  setup.programGroup = ::getpgrp();
  setup.shellGroup = ::getpgid(::getppid());
  setup.sessionGroup = ::getsid(0);
  setup.undoLength = static_cast<std::uint32_t>(std::min(undo.size(), guardian::kUndoCapacity));
  std::copy_n(undo.data(), setup.undoLength, setup.undo);
  setup.screenUndoLength = static_cast<std::uint32_t>(std::min(screenUndo.size(), guardian::kUndoCapacity));
  std::copy_n(screenUndo.data(), setup.screenUndoLength, setup.screenUndo);
  std::array<char, 1 + sizeof setup> message{static_cast<char>(guardian::Message::Setup)};
  std::memcpy(message.data() + 1, &setup, sizeof setup);
  if (::write(pipe[1], message.data(), message.size()) != static_cast<ssize_t>(message.size())) {
    const int error = errno != 0 ? errno : EIO;
    ::close(self);
    return closeBoth(pipe[0], pipe[1], error);
  }

  // The guardian needs nothing more than what this process holds now: the
  // pidfd, the terminal and the pipe with the setup in it. A fork hands it
  // all at once, so the program goes on while the child becomes the
  // guardian; however soon the program dies from here on, it follows.
  const std::string watched = std::to_string(::getpid());
  char* argv[] = {const_cast<char*>(guardian::kProgramName), const_cast<char*>(watched.c_str()), nullptr};
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  ::sigprocmask(SIG_SETMASK, &all, &before);
  // _Fork: no fork handler runs in the child, which makes system calls only.
  const pid_t middle = ::_Fork();
  if (middle == 0) becomeGuardian(program->c_str(), argv, {self, terminalFd, pipe[0]});
  const int error = middle < 0 ? errno : 0;
  // Set from both sides: in its own group before the modes change.
  if (middle > 0) ::setpgid(middle, middle);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ::close(self);
  ::close(pipe[0]);
  if (error != 0) {
    ::close(pipe[1]);
    return error;
  }
  // The handlers' writes never wait for a guardian that does not read.
  ::fcntl(pipe[1], F_SETFL, O_NONBLOCK);
  middle_ = middle;
  messages_ = pipe[1];
  messagesFd.store(messages_);
  return 0;
}

void Guardian::taken(const termios& modes) {
  if (guardian::sameModes(modes, told_)) return;
  told_ = modes;
  std::array<char, 1 + sizeof(termios)> message{static_cast<char>(guardian::Message::Taken)};
  std::memcpy(message.data() + 1, &modes, sizeof modes);
  send(message.data(), message.size());
}

void Guardian::send(const void* message, std::size_t size) {
  if (messages_ < 0) return;
  [[maybe_unused]] const ssize_t written = ::write(messages_, message, size);
}

void Guardian::reapMiddle() {
  if (middle_ <= 0) return;
  int status = 0;
  pid_t reaped = 0;
  while ((reaped = ::waitpid(middle_, &status, 0)) < 0 && errno == EINTR) {
  }
  // Reaped, or by the system when SIGCHLD is ignored (ECHILD): gone.
  middle_ = -1;
  // It ends with 0 once the guardian runs; anything else (no exec, no
  // fork) leaves none, and the run goes on as without one.
  if (reaped > 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) closeMessages();
}

void Guardian::closeMessages() {
  if (messages_ < 0) return;
  messagesFd.store(-1);
  ::close(messages_);
  messages_ = -1;
}

void Guardian::adoptFromEnvironment() {
  const char* named = std::getenv(kGuardianVariable);
  if (named == nullptr) return;
  const std::optional<int> number = inheritedDescriptorNumber(named);
  ::unsetenv(kGuardianVariable);
  if (!number) return;
  const int fd = *number;
  // Only the write end of a pipe, beyond the standard descriptors, is the
  // guardian's; anything else is left as found.
  struct stat st {};
  const int flags = ::fcntl(fd, F_GETFL);
  if (fd <= STDERR_FILENO || flags < 0 || (flags & O_ACCMODE) != O_WRONLY || ::fstat(fd, &st) != 0 ||
      !S_ISFIFO(st.st_mode))
    return;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  messages_ = fd;
  messagesFd.store(fd);
}

void Guardian::handOn(bool runtimeModule) {
  // No child of this process crosses into the module.
  reapMiddle();
  if (messages_ < 0 || !runtimeModule) return;
  ::fcntl(messages_, F_SETFD, 0);
  ::setenv(kGuardianVariable, std::to_string(messages_).c_str(), 1);
}

void Guardian::keep() {
  if (messages_ < 0) return;
  ::fcntl(messages_, F_SETFD, FD_CLOEXEC);
  ::unsetenv(kGuardianVariable);
}

void Guardian::dismiss() {
  reapMiddle();
  if (messages_ < 0) return;
  const char said = static_cast<char>(guardian::Message::Dismissed);
  send(&said, 1);
  closeMessages();
}

}  // namespace herd

#include "platform/linux/Guardian.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/linux/ModuleExec.hpp"

namespace herd {
namespace {

// What the clean end writes into the pipe.
constexpr char kDismissed = 'e';

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc) && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

// The program's process has ended without a clean end: the terminal is given
// back only while it is still as the program set it, so modes that anyone
// else set since are kept.
void giveBackIfStillTaken(int tty, const termios& launch, const termios& taken, std::string_view undo) {
  termios now{};
  if (::tcgetattr(tty, &now) == 0 && sameModes(now, taken) && !sameModes(now, launch)) {
    // Nothing can be done for a terminal that takes no more; the modes
    // come next either way.
    [[maybe_unused]] const ssize_t written = ::write(tty, undo.data(), undo.size());
    ::tcsetattr(tty, TCSANOW, &launch);
  }
}

[[noreturn]] void watch(int pipeRead, int terminalFd, const termios& launch, const termios& taken,
                        std::string_view undo) {
  // Out of the program's job: the terminal's keys and a kill of the job do
  // not reach it. SIGTTOU is ignored so that a guardian in the background
  // may still set the modes.
  ::setpgid(0, 0);
  for (int s = 1; s < NSIG; ++s) ::signal(s, SIG_DFL);
  ::signal(SIGTTOU, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // Nothing else of the program's is kept open: not its standard
  // descriptors, not its self-pipe, not the pipe's write end. The two kept
  // move to 3 and 4 (dup2 of a descriptor onto itself leaves it).
  constexpr int kPipe = STDERR_FILENO + 1;
  constexpr int kTerminal = STDERR_FILENO + 2;
  const int terminal = terminalFd == kPipe ? ::dup(terminalFd) : terminalFd;
  ::dup2(pipeRead, kPipe);
  ::dup2(terminal, kTerminal);
  ::close_range(kTerminal + 1, ~0U, 0);
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) ::dup2(null, fd);
  if (null > kTerminal) ::close(null);

  char said = 0;
  ssize_t n = 0;
  while ((n = ::read(kPipe, &said, 1)) < 0 && errno == EINTR) {
  }
  if (n == 0) giveBackIfStillTaken(kTerminal, launch, taken, undo);
  ::_exit(0);
}

}  // namespace

Guardian::~Guardian() {
  reapMiddle(true);
  if (pipeWrite_ >= 0) ::close(pipeWrite_);
}

int Guardian::start(int terminalFd, const termios& launch, const termios& taken, std::string_view undo) {
  if (pipeWrite_ >= 0) return 0;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
  const pid_t middle = ::fork();
  if (middle == 0) {
    ::close(fds[1]);
    const pid_t guardian = ::fork();
    if (guardian == 0) watch(fds[0], terminalFd, launch, taken, undo);
    // The exit status tells reapMiddle whether a guardian stands behind
    // the pipe.
    ::_exit(guardian > 0 ? 0 : 1);
  }
  if (middle < 0) {
    const int error = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    return error;
  }
  ::close(fds[0]);
  // The middle process is reaped later (reapMiddle): waiting for it here
  // would put its fork on the way to the first page.
  middle_ = middle;
  pipeWrite_ = fds[1];
  return 0;
}

void Guardian::reapMiddle(bool wait) {
  if (middle_ <= 0) return;
  pid_t reaped = 0;
  int status = 0;
  while ((reaped = ::waitpid(middle_, &status, wait ? 0 : WNOHANG)) < 0 && errno == EINTR) {
  }
  if (reaped == 0) return;
  const pid_t middle = middle_;
  middle_ = -1;
  // The guardian's own fork failed: nobody watches the pipe. (A middle
  // process reaped by the system, SIGCHLD being ignored, tells nothing.)
  if (reaped == middle && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    ::close(pipeWrite_);
    pipeWrite_ = -1;
  }
}

void Guardian::adoptFromEnvironment() {
  const char* named = std::getenv(kGuardianVariable);
  if (named == nullptr) return;
  const std::optional<int> number = stateDescriptorNumber(named);
  ::unsetenv(kGuardianVariable);
  if (!number) return;
  const int fd = *number;
  struct stat st {};
  // Only the write end of a pipe, beyond the standard descriptors, is the
  // guardian's; anything else is left as found.
  const int flags = ::fcntl(fd, F_GETFL);
  if (fd <= STDERR_FILENO || flags < 0 || (flags & O_ACCMODE) != O_WRONLY || ::fstat(fd, &st) != 0 ||
      !S_ISFIFO(st.st_mode))
    return;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  pipeWrite_ = fd;
}

void Guardian::handOn() {
  // No child of this process crosses into the module.
  reapMiddle(true);
  if (pipeWrite_ < 0) return;
  ::fcntl(pipeWrite_, F_SETFD, 0);
  ::setenv(kGuardianVariable, std::to_string(pipeWrite_).c_str(), 1);
}

void Guardian::keep() {
  if (pipeWrite_ < 0) return;
  ::fcntl(pipeWrite_, F_SETFD, FD_CLOEXEC);
  ::unsetenv(kGuardianVariable);
}

void Guardian::dismiss() {
  reapMiddle(true);
  if (pipeWrite_ < 0) return;
  // A guardian that is gone already (EPIPE; SIGPIPE is caught) needs no word.
  [[maybe_unused]] const ssize_t written = ::write(pipeWrite_, &kDismissed, 1);
  ::close(pipeWrite_);
  pipeWrite_ = -1;
}

}  // namespace herd

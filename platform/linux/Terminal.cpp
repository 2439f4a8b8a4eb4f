#include "platform/linux/Terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace herd {

Terminal::~Terminal() { close(); }

int Terminal::open(bool useTerminal) {
  const int fd = useTerminal ? ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (fd < 0 && (errno == EMFILE || errno == ENFILE || errno == ENOMEM)) return errno;
  termios probe{};
  if (fd >= 0 && ::tcgetattr(fd, &probe) == 0) {
    inputFd_ = outputFd_ = fd;
    ownsFd_ = true;
    isTerminal_ = true;
    return 0;
  }
  if (fd >= 0) ::close(fd);
  // No controlling terminal: the programs can still be driven by a script
  // through standard input and output, without raw mode.
  inputFd_ = STDIN_FILENO;
  outputFd_ = STDOUT_FILENO;
  ownsFd_ = false;
  isTerminal_ = false;
  return 0;
}

std::optional<termios> Terminal::currentModes() const {
  termios modes{};
  if (!isTerminal_ || ::tcgetattr(inputFd_, &modes) != 0) return std::nullopt;
  return modes;
}

int Terminal::setModes(const termios& modes) {
  if (!isTerminal_) return 0;
  while (::tcsetattr(inputFd_, TCSANOW, &modes) != 0)
    if (errno != EINTR) return errno;
  return 0;
}

TerminalSize Terminal::size() const {
  winsize ws{};
  if (::ioctl(outputFd_, TIOCGWINSZ, &ws) != 0) return {};
  return {ws.ws_row, ws.ws_col};
}

void Terminal::write(std::string_view bytes) {
  while (!bytes.empty() && !outputGone_) {
    const ssize_t n = ::write(outputFd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A standard output left non-blocking by another program: wait until
      // it takes bytes again.
      pollfd p{outputFd_, POLLOUT, 0};
      if (::poll(&p, 1, -1) < 0 && errno != EINTR) markOutputGone();
    } else {
      // EIO after a hang-up, EPIPE from a pipe nobody reads (SIGPIPE is
      // caught, not fatal), or any other failure: nothing more can be shown.
      markOutputGone();
    }
  }
}

void Terminal::markOutputGone() {
  outputGone_ = true;
  markGone();
}

void Terminal::markGone() {
  // A device that gives no more input takes no more output; a script's
  // standard output outlives its standard input, and the end's last line
  // still goes out.
  if (inputFd_ == outputFd_) outputGone_ = true;
  gone_ = true;
}

void Terminal::addUndo(std::function<void()> step) { undo_.push_back(std::move(step)); }

void Terminal::close() {
  for (auto step = undo_.rbegin(); step != undo_.rend(); ++step) (*step)();
  undo_.clear();
  if (ownsFd_ && inputFd_ >= 0) ::close(inputFd_);
  inputFd_ = outputFd_ = -1;
  ownsFd_ = false;
  isTerminal_ = false;
}

}  // namespace herd

#include "platform/linux/Terminal.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/FileDescriptor.hpp"

namespace herd {

Terminal::~Terminal() { close(); }

int Terminal::open(bool useTerminal) {
  const int fd = useTerminal ? ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (fd < 0 && (errno == EMFILE || errno == ENFILE || errno == ENOMEM)) return errno;
  termios probe{};
  if (fd >= 0 && ::tcgetattr(fd, &probe) == 0) {
    inputFd_ = outputFd_ = fd;
    isTerminal_ = true;
    return 0;
  }
  if (fd >= 0) ::close(fd);
  // No controlling terminal: the programs can still be driven by a script
  // through standard input and output, without raw mode.
  inputFd_ = STDIN_FILENO;
  outputFd_ = STDOUT_FILENO;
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
  // EIO after a hang-up, EPIPE from a pipe nobody reads (SIGPIPE is caught,
  // not fatal), or any other failure: nothing more can be shown.
  if (!outputGone_ && !bytes.empty() && writeAll(outputFd_, bytes) != 0) markOutputGone();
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
  // Only the terminal opened here is closed; standard input and output stay.
  if (isTerminal_ && inputFd_ >= 0) ::close(inputFd_);
  inputFd_ = outputFd_ = -1;
  isTerminal_ = false;
}

}  // namespace herd

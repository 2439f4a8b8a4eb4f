// A slow link for the terminal tests and the bench: runs a program on a pseudo-terminal of
// its own and relays the bytes between it and the terminal the relay was
// started on, holding each byte a fixed time in both directions (a remote
// session over a link with that latency).
//
//   delay_relay DELAY_MS LEFTOVER_FILE PROGRAM [ARGUMENTS...]
//
// The program's terminal starts with the modes and size of the relay's own.
// Once the program has ended, the relay goes on until every byte it holds is
// delivered and every device-attributes query the program sent has its
// answer back (that answer is the last of the program's start-up queries):
// then whatever stands unread in the program's terminal is what the next
// program there, the shell, would read. Those bytes are written to
// LEFTOVER_FILE. The relay exits with the program's exit code (128 + the
// signal when it was killed); 125 when the relay itself fails.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <cerrno>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRelayFailed = 125;
// The most the relay waits for the last answers after the program ended.
constexpr auto kAfterEndBound = std::chrono::seconds(20);

[[noreturn]] void fail(const char* what) {
  std::perror(what);
  std::_Exit(kRelayFailed);
}

struct Held {
  Clock::time_point due;
  std::string bytes;
};

// One direction of the link: bytes in, the same bytes out `delay` later.
class Direction {
 public:
  explicit Direction(std::chrono::milliseconds delay) : delay_(delay) {}
  void take(std::string_view bytes) {
    held_.push_back({Clock::now() + delay_, std::string(bytes)});
    seen_.append(bytes);
  }
  // Writes what is due to `fd`.
  void deliver(int fd) {
    while (!held_.empty() && held_.front().due <= Clock::now()) {
      std::string_view rest = held_.front().bytes;
      while (!rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0) {
          if (errno == EINTR) continue;
          if (errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
          }
          rest = {};  // nobody reads that side any more
          break;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
      }
      held_.pop_front();
    }
  }
  bool empty() const { return held_.empty(); }
  // Milliseconds until the next byte is due; -1 when none is held.
  int msToNext() const {
    if (held_.empty()) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(held_.front().due - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
  }
  // How often `pattern` occurs in everything that passed so far.
  int count(std::string_view pattern) const {
    int n = 0;
    for (std::size_t at = seen_.find(pattern); at != std::string::npos; at = seen_.find(pattern, at + 1)) ++n;
    return n;
  }

 private:
  std::chrono::milliseconds delay_;
  std::deque<Held> held_;
  std::string seen_;
};

// Reads what `fd` holds now into `direction`; false at its end.
bool readInto(int fd, Direction& direction) {
  char buffer[4096];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n > 0) {
    direction.take(std::string_view(buffer, static_cast<std::size_t>(n)));
    return true;
  }
  return n < 0 && (errno == EAGAIN || errno == EINTR);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: delay_relay DELAY_MS LEFTOVER_FILE PROGRAM [ARGUMENTS...]\n");
    return kRelayFailed;
  }
  const std::chrono::milliseconds delay(std::atoi(argv[1]));
  const std::string leftoverFile = argv[2];

  const int outer = STDIN_FILENO;
  termios launch{};
  if (::tcgetattr(outer, &launch) != 0) fail("tcgetattr");
  winsize size{};
  ::ioctl(outer, TIOCGWINSZ, &size);

  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) fail("posix_openpt");
  const char* slaveName = ::ptsname(master);
  if (slaveName == nullptr) fail("ptsname");
  // Kept open by the relay, so that the terminal's input queue can be read
  // after the program has ended.
  const int slave = ::open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) fail("open slave");
  if (::tcsetattr(slave, TCSANOW, &launch) != 0) fail("tcsetattr slave");
  ::ioctl(slave, TIOCSWINSZ, &size);

  // The relay's own terminal passes every byte as it is, from before the
  // program starts: a test that sees these modes may type.
  termios raw = launch;
  ::cfmakeraw(&raw);
  if (::tcsetattr(outer, TCSANOW, &raw) != 0) fail("tcsetattr");

  const pid_t child = ::fork();
  if (child < 0) fail("fork");
  if (child == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(slave, fd);
    ::execv(argv[3], argv + 3);
    std::_Exit(127);
  }

  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  ::fcntl(outer, F_SETFL, ::fcntl(outer, F_GETFL) | O_NONBLOCK);

  Direction toProgram(delay);
  Direction fromProgram(delay);
  std::optional<int> status;
  Clock::time_point endedAt{};
  for (;;) {
    if (!status) {
      int s = 0;
      if (::waitpid(child, &s, WNOHANG) == child) {
        status = s;
        endedAt = Clock::now();
      }
    }
    toProgram.deliver(master);
    fromProgram.deliver(STDOUT_FILENO);
    if (status) {
      const bool answered = toProgram.count("\x1b[?") >= fromProgram.count("\x1b[c");
      if ((answered && toProgram.empty() && fromProgram.empty()) || Clock::now() - endedAt > kAfterEndBound) break;
    }
    int timeout = 50;
    for (int next : {toProgram.msToNext(), fromProgram.msToNext()})
      if (next >= 0 && next < timeout) timeout = next;
    pollfd fds[2] = {{outer, POLLIN, 0}, {master, POLLIN, 0}};
    if (::poll(fds, 2, timeout) < 0 && errno != EINTR) fail("poll");
    if (fds[0].revents & POLLIN) readInto(outer, toProgram);
    if (fds[1].revents & POLLIN) readInto(master, fromProgram);
  }

  // What the shell would read: the terminal's input queue, read without
  // waiting for a line.
  termios now{};
  ::tcgetattr(slave, &now);
  now.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  now.c_cc[VMIN] = 0;
  now.c_cc[VTIME] = 0;
  ::tcsetattr(slave, TCSANOW, &now);
  std::string leftover;
  char buffer[4096];
  for (ssize_t n; (n = ::read(slave, buffer, sizeof buffer)) > 0;) leftover.append(buffer, static_cast<std::size_t>(n));
  std::ofstream(leftoverFile, std::ios::binary) << leftover;

  ::tcsetattr(outer, TCSANOW, &launch);
  if (!status) return kRelayFailed;
  return WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
}

/*
 * Starts a program in a session of its own and serves its pipes until it has ended and its output
 * has reached end of file, or until the bound passes. The shorter overload only fills in the
 * options for the longer one. Input is fed and output drained in the same loop, because a program
 * that fills one pipe while the other is neglected would stall. A program still running at the
 * bound is killed and reaped, and the output read so far is returned without a status.
 */
#include "harness/DetachedRun.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include "harness/ProgramEnvironment.hpp"

namespace herd::terminal {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollTick = std::chrono::milliseconds(10);

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

void closeIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

DetachedRunResult runWithoutTerminal(const std::string& program, const std::vector<std::string>& arguments,
                                     const std::optional<std::string>& input, const std::string& locale,
                                     std::chrono::milliseconds bound) {
  DetachedRunOptions options;
  options.input = input;
  options.locale = locale;
  return runWithoutTerminal(program, arguments, options, bound);
}

DetachedRunResult runWithoutTerminal(const std::string& program, const std::vector<std::string>& arguments,
                                     const DetachedRunOptions& options, std::chrono::milliseconds bound) {
  const std::optional<std::string>& input = options.closeInput ? std::nullopt : options.input;
  std::array<int, 2> outputPipe{-1, -1};
  std::array<int, 2> inputPipe{-1, -1};
  if (pipe2(outputPipe.data(), O_CLOEXEC) != 0) fail("pipe2");
  if (input && pipe2(inputPipe.data(), O_CLOEXEC) != 0) fail("pipe2");
  if (options.closeOutputReader) closeIfOpen(outputPipe[0]);

  std::vector<std::string> argumentStrings{program};
  argumentStrings.insert(argumentStrings.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environmentStrings = programEnvironment(options.locale, options.extraEnvironment);
  // argv and envp point into the two string vectors, which must stay unchanged until the fork.
  std::vector<char*> argv = nullTerminated(argumentStrings);
  std::vector<char*> envp = nullTerminated(environmentStrings);

  const pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    // A new session has no controlling terminal, so /dev/tty cannot be opened.
    setsid();
    if (options.closeInput) {
      ::close(STDIN_FILENO);
    } else {
      inheritAs(input ? inputPipe[0] : ::open("/dev/null", O_RDONLY), STDIN_FILENO);
    }
    inheritAs(outputPipe[1], STDOUT_FILENO);
    inheritAs(outputPipe[1], STDERR_FILENO);
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // While the parent kept this writing end, the read below would never report end of file.
  closeIfOpen(outputPipe[1]);
  closeIfOpen(inputPipe[0]);
  int& outputEnd = outputPipe[0];
  int& inputEnd = inputPipe[1];
  std::string toWrite = input.value_or("");
  if (inputEnd >= 0) {
    fcntl(inputEnd, F_SETFL, fcntl(inputEnd, F_GETFL) | O_NONBLOCK);
    if (toWrite.empty()) closeIfOpen(inputEnd);
  }

  DetachedRunResult result;
  const auto deadline = Clock::now() + bound;
  while (Clock::now() < deadline) {
    int status = 0;
    if (!result.status && waitpid(pid, &status, WNOHANG) == pid) result.status = status;
    // The status can arrive before the last output is read, so both are needed; a descendant that
    // keeps the pipe open holds the loop until the bound.
    if (result.status && outputEnd < 0) break;
    // poll skips a negative descriptor and leaves its revents at 0, so closed ends need no case of
    // their own; with both closed the call is a 10 ms sleep between two looks at waitpid.
    std::array<pollfd, 2> fds{pollfd{outputEnd, POLLIN, 0}, pollfd{inputEnd, POLLOUT, 0}};
    if (::poll(fds.data(), fds.size(), static_cast<int>(kPollTick.count())) <= 0) continue;
    if (fds[0].revents != 0) {
      std::array<char, 65536> buffer;
      const ssize_t n = ::read(outputEnd, buffer.data(), buffer.size());
      if (n > 0)
        result.output.append(buffer.data(), static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR)
        closeIfOpen(outputEnd);
    }
    if (fds[1].revents != 0) {
      const ssize_t n = ::write(inputEnd, toWrite.data(), toWrite.size());
      if (n > 0) toWrite.erase(0, static_cast<std::size_t>(n));
      // Closing after the last byte gives the program its end of input. After a partial write, say
      // 60 of 100 bytes, the other 40 wait for the next turn.
      if (toWrite.empty() || (n < 0 && errno != EAGAIN && errno != EINTR)) closeIfOpen(inputEnd);
    }
  }
  if (!result.status) {
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  closeIfOpen(outputEnd);
  closeIfOpen(inputEnd);
  return result;
}

}  // namespace herd::terminal

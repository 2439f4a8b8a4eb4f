/*
 * Starts helper programs with their standard output on a pipe and turns what they print into
 * results. One path collects a program's whole output; the other keeps a tracer running, sending
 * it signals and reading text lines back. The watch owns the tracer's pid and pipe end, and once a
 * final request has reaped the tracer, no other may follow.
 */
#include "bench/Processes.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

extern char** environ;

namespace herd::bench {
namespace {

// Starts `argv` with its standard output on a pipe; the pipe's read end.
pid_t spawnReading(const std::vector<std::string>& argv, int& readEnd) {
  int fds[2];
  // Close-on-exec drops both pipe ends in the child, while dup2 clears the flag on its standard
  // output copy, so end of file comes once the writers are gone.
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  std::vector<char*> pointers;
  for (const std::string& a : argv) pointers.push_back(const_cast<char*>(a.c_str()));
  pointers.push_back(nullptr);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (error != 0) {
    ::close(fds[0]);
    throw std::runtime_error("cannot start " + argv[0]);
  }
  readEnd = fds[0];
  return pid;
}

}  // namespace

std::optional<std::string> outputOf(const std::vector<std::string>& argv) {
  int readEnd = -1;
  const pid_t pid = spawnReading(argv, readEnd);
  std::string output;
  std::array<char, 4096> buffer;
  for (ssize_t n; (n = ::read(readEnd, buffer.data(), buffer.size())) > 0;)
    output.append(buffer.data(), static_cast<std::size_t>(n));
  ::close(readEnd);
  // Waiting comes after the read loop: a child blocked on a full pipe would never exit.
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

SyscallWatch::SyscallWatch(const std::string& tracer, pid_t pid) {
  pid_ = spawnReading({tracer, std::to_string(pid)}, output_);
  if (nextLine() != "ready") throw std::runtime_error("the system-call watch did not start");
}

SyscallWatch::~SyscallWatch() {
  // -1 marks a tracer already reaped; kill would take it as every process it may signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  if (output_ >= 0) ::close(output_);
}

std::optional<std::string> SyscallWatch::nextLine() {
  for (;;) {
    const std::size_t end = buffered_.find('\n');
    if (end != std::string::npos) {
      std::string line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return line;
    }
    // A read may stop mid-line or bring several lines; the surplus stays in buffered_ for the next
    // call.
    std::array<char, 256> buffer;
    const ssize_t n = ::read(output_, buffer.data(), buffer.size());
    if (n <= 0) return std::nullopt;
    buffered_.append(buffer.data(), static_cast<std::size_t>(n));
  }
}

namespace {

std::optional<long> callsIn(const std::optional<std::string>& line) {
  if (!line || line->rfind("calls ", 0) != 0) return std::nullopt;
  // "calls 42" gives 42.
  return std::stol(line->substr(6));
}

}  // namespace

std::optional<long> SyscallWatch::count() {
  ::kill(pid_, SIGUSR1);
  return callsIn(nextLine());
}

std::optional<long> SyscallWatch::stopAndCount() {
  ::kill(pid_, SIGTERM);
  const std::optional<std::string> line = nextLine();
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
  return callsIn(line);
}

std::optional<long> SyscallWatch::peakAtExec() {
  // No signal is sent: this blocks until the tracer writes a line or its output ends.
  const std::optional<std::string> line = nextLine();
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
  if (!line || line->rfind("exec ", 0) != 0) return std::nullopt;
  return std::stol(line->substr(5));
}

}  // namespace herd::bench

#pragma once
// What the run asks of the process: the system's version, its memory, the
// environment, the standard output and error, and its end.
#include <cstdint>
#include <span>
#include <string_view>

namespace herd {

// The leading number of a kernel release string ("6.1.0-18-amd64" -> 6);
// 0 when it does not start with a digit.
int majorVersionOf(std::string_view release);

class ProcessServices {
 public:
  ProcessServices() = default;
  ProcessServices(const ProcessServices&) = delete;
  ProcessServices& operator=(const ProcessServices&) = delete;

  // The kernel's major version, from uname(2).
  int systemMajorVersion() const;
  // Reserves the largest block the process limits (RLIMIT_AS, RLIMIT_DATA)
  // allow, up to `largest` bytes, and keeps it for the program's life;
  // returns its size, 0 when nothing could be had.
  std::uint64_t takeMemory(std::uint64_t largest);
  std::span<const char* const> environment() const;
  // write(2) of every byte, going on after EINTR; nothing is buffered, so
  // nothing is lost by an exit or an exec.
  void writeStandardOutput(std::string_view text) const;
  void writeStandardError(std::string_view text) const;
  // Ends the process at once: the run has already given everything back.
  [[noreturn]] void exitProcess(int code) const;

 private:
  void* reserved_ = nullptr;
  std::uint64_t reservedSize_ = 0;
};

}  // namespace herd

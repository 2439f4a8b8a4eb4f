#pragma once
// Helper processes of the benchmark run: the module tools, and the
// system-call watch of a running program.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace herd::bench {

// Runs `argv` to its end; its standard output, or nullopt when it failed.
std::optional<std::string> outputOf(const std::vector<std::string>& argv);

// herd_bench_trace watching one process from construction on.
class SyscallWatch {
 public:
  SyscallWatch(const std::string& tracer, pid_t pid);
  ~SyscallWatch();
  SyscallWatch(const SyscallWatch&) = delete;
  SyscallWatch& operator=(const SyscallWatch&) = delete;

  // The calls the process entered since the watch began, once it sleeps in
  // a call again; count() goes on watching, stopAndCount() ends the watch.
  std::optional<long> count();
  std::optional<long> stopAndCount();
  // Waits until the process enters an exec: its peak resident memory until
  // then (KiB).
  std::optional<long> peakAtExec();

 private:
  std::optional<std::string> nextLine();
  pid_t pid_ = -1;
  int output_ = -1;
  std::string buffered_;
};

}  // namespace herd::bench

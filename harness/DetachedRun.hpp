#pragma once
// Runs a program with no terminal at all: a session of its own without a
// controlling terminal, standard input from /dev/null or a pipe, standard
// output and standard error into one pipe. Every wait is bounded.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace herd::terminal {

struct DetachedRunResult {
  // The wait status; nullopt when the program still ran at the bound (it is
  // killed then).
  std::optional<int> status;
  std::string output;
};

struct DetachedRunOptions {
  // nullopt for /dev/null, otherwise written to a pipe that is closed after it.
  std::optional<std::string> input;
  // Standard input closed altogether (`input` is not used then).
  bool closeInput = false;
  // The reading end of the output pipe closed before the program starts.
  bool closeOutputReader = false;
  std::string locale = "C.UTF-8";
  std::vector<std::string> extraEnvironment;
};

DetachedRunResult runWithoutTerminal(const std::string& program, const std::vector<std::string>& arguments,
                                     const DetachedRunOptions& options, std::chrono::milliseconds bound);
// The same with `input` and `locale` as the only options.
DetachedRunResult runWithoutTerminal(const std::string& program, const std::vector<std::string>& arguments,
                                     const std::optional<std::string>& input, const std::string& locale,
                                     std::chrono::milliseconds bound);

}  // namespace herd::terminal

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

// `input`: nullopt for /dev/null, otherwise written to a pipe that is closed
// after it.
DetachedRunResult runWithoutTerminal(const std::string& program, const std::vector<std::string>& arguments,
                                     const std::optional<std::string>& input, const std::string& locale,
                                     std::chrono::milliseconds bound);

}  // namespace herd::terminal

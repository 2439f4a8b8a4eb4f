#pragma once
#include <cstdint>

namespace herd {

// How the console and the prompt reach the run around them. The run (run/)
// implements it; unit tests use a recording fake whose no-return calls throw.
class ConsoleHooks {
 public:
  virtual ~ConsoleHooks() = default;
  // If an end request is pending, or a break request the program honours:
  // clear it, discard the type-ahead and end the run (does not return then).
  // Otherwise returns at once.
  virtual void honourBreak() = 0;
  // No key will ever come (the terminal is gone): end the run.
  [[noreturn]] virtual void endOfInput() = 0;
  // A failing operation: report `error` at `position` and end the run.
  [[noreturn]] virtual void raiseError(std::uint16_t error, std::uint32_t position) = 0;
  // The arithmetic unit failed: hold `error` until the next statement-end
  // check; a second failure does not replace the first.
  virtual void raiseNumericError(std::uint16_t error) = 0;
  // The statement-end check at `position`: reports a pending numeric error.
  virtual void statementEndCheck(std::uint32_t position) = 0;
};

}  // namespace herd

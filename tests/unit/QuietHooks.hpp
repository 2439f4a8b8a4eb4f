#pragma once
// Console hooks for tests of what the console shows: a break is never
// pending, and the roads that end a run fail the test.
#include <cstdint>
#include <stdexcept>

#include "console/ConsoleHooks.hpp"

namespace herd {

class QuietHooks final : public ConsoleHooks {
 public:
  void honourBreak() override {}
  [[noreturn]] void endOfInput() override { throw std::logic_error("input ended"); }
  [[noreturn]] void raiseError(std::uint16_t, std::uint32_t) override { throw std::logic_error("error raised"); }
  void raiseNumericError(std::uint16_t) override {}
  void statementEndCheck(std::uint32_t) override {}
};

}  // namespace herd

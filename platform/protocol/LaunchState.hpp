#pragma once
// The terminal state found at launch, as bytes that cross a hand-over, so
// that the module's end restores exactly what the front-end found.
#include <termios.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/protocol/TerminalSequences.hpp"

namespace herd {

struct LaunchState {
  // False when the program ran on standard input and output (no terminal
  // could be opened): there are no modes to give back.
  bool hadTerminal = false;
  termios modes{};
  // The cursor's visibility and auto-wrap as the terminal answered.
  FoundModes found{};
};

std::vector<std::uint8_t> encodeLaunchState(const LaunchState& state);
// nullopt for bytes that are not exactly what encodeLaunchState writes.
std::optional<LaunchState> decodeLaunchState(std::span<const std::uint8_t> bytes);

}  // namespace herd

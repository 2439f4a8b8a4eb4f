#pragma once
// What a main-menu module inherits from the front-end that handed over to it,
// as it travels through the sealed state descriptor: a magic number and
// version, then the fields below. Decoding is strict: a state that is
// truncated, oversized, of another version or with a field out of range is
// refused and never trusted.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/TextConsole.hpp"
#include "run/Platform.hpp"
#include "run/Runtime.hpp"

namespace herd {

struct InheritedState {
  RunStateValues run;
  // The module's own flags: from the hand-over on they decide whether the
  // break key is honoured.
  std::uint16_t moduleFlags = 0;
  // The memory the front-end held (what the module's checks were made against).
  std::uint64_t memoryHeld = 0;
  bool coprocessorInUse = true;
  ConsoleState console;
  // The terminal state found when the front-end was launched (opaque to
  // everything but the platform), restored at the module's end.
  std::vector<std::uint8_t> launchTerminalState;
  KeyboardState keys;
  ModuleParts parts;
  friend bool operator==(const InheritedState&, const InheritedState&) = default;
};

std::vector<std::uint8_t> encodeInheritedState(const InheritedState& state);
// nullopt for anything that is not exactly a state this version wrote.
std::optional<InheritedState> decodeInheritedState(std::span<const std::uint8_t> bytes);

}  // namespace herd

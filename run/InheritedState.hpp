#pragma once
// What a main-menu module inherits from the front-end that handed over to it,
// as it travels through the sealed state descriptor: a magic number and
// version, then the fields below. Decoding is strict: a state that is
// truncated, oversized, of another version or with a field out of range is
// refused and never trusted.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/Keyboard.hpp"
#include "console/TextConsole.hpp"
#include "run/MemoryLimits.hpp"
#include "run/ModuleHandOver.hpp"
#include "run/RunState.hpp"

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

// Caps on what a state may carry, far above what a real hand-over holds, so
// that a forged length can never make the decoder reserve without bound. The
// data part is bounded by the memory held, the constants by the text space.
inline constexpr std::size_t kMaxLaunchStateBytes = 64 * 1024;
inline constexpr std::size_t kMaxKeys = 1024 * 1024;
inline constexpr std::size_t kMaxPartialSequenceBytes = 4096;
// No state is longer: everything above at its cap, with room to spare for
// the fixed fields and the console's cells.
inline constexpr std::uint64_t kMaxInheritedStateBytes =
    kProgramMemory + kTextSpace + kMaxLaunchStateBytes + 2 * kMaxKeys + kMaxPartialSequenceBytes + 64 * 1024;

// The state's bytes up to its data and constants parts, for parts of these
// lengths: the hand-over writes these, then the parts as they lie in the
// module file.
std::vector<std::uint8_t> encodeInheritedStateHead(const InheritedState& state, std::uint64_t dataLength,
                                                   std::uint64_t constantsLength);
// The whole state, its parts included.
std::vector<std::uint8_t> encodeInheritedState(const InheritedState& state);
// nullopt for anything that is not exactly a state this version wrote.
std::optional<InheritedState> decodeInheritedState(std::span<const std::uint8_t> bytes);

}  // namespace herd

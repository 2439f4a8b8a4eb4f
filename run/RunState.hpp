#pragma once
#include <atomic>
#include <cstdint>

namespace herd {

// What a RunState holds beside its break request.
struct RunStateFields {
  // A failure of the arithmetic unit held until the next statement-end
  // check; 0 = none. A second failure does not replace the first.
  std::uint16_t pendingNumericError = 0;
  std::uint16_t errorNumber = 0;
  std::uint32_t failingPosition = 0;
  // 40 or 80: the display mode found at start-up, given back at the end.
  std::uint8_t startDisplayMode = 80;
  std::uint8_t exitCode = 0;
  // Set by the hand-over just before it starts a module; read and cleared by
  // ProgramStart.
  bool handOverStart = false;
  friend bool operator==(const RunStateFields&, const RunStateFields&) = default;
};

// The RunState as plain values, as they cross a hand-over.
struct RunStateValues : RunStateFields {
  bool breakRequest = false;
  friend bool operator==(const RunStateValues&, const RunStateValues&) = default;
};

// One per running program; it crosses a hand-over.
struct RunState : RunStateFields {
  // Set by the break key (and SIGINT) from a signal handler; cleared when
  // honoured and by ProgramStart. Honoured only while the program's flags
  // say so.
  std::atomic<bool> breakRequest{false};
  // Set by SIGTERM and SIGHUP, the system's requests to end, which are not
  // the break key: honoured whatever the flags. It does not cross a
  // hand-over: one made before the exec ends the front-end, one made during
  // it stays a pending signal until the module's handlers are in.
  std::atomic<bool> endRequest{false};

  RunStateValues values() const;
  // Takes over the values a front-end handed on. A break request already set
  // stays set: a break held back across the exec reaches the handlers as
  // soon as they are installed, and counts as much as one in the values.
  void restore(const RunStateValues& values);
};
static_assert(std::atomic<bool>::is_always_lock_free, "the requests are set from a signal handler");

// Program flags, a 16-bit word in the header of every program and module.
inline constexpr std::uint16_t kFlagBreakHonoured = 1u << 14;
inline constexpr std::uint16_t kFlagNeedsCoprocessor = 1u << 15;

// The compatibility stamp both front-ends carry.
inline constexpr std::uint16_t kCompatibilityStamp = 0x0440;

}  // namespace herd

#pragma once
#include <cstdint>
#include <string_view>

namespace herd {

// The only messages with words; written to standard output without a line end.
inline constexpr std::string_view kRequiresDosMessage = "Requires DOS #2.XX/3.XX";
inline constexpr std::string_view kTooBigMessage = "Program too big to fit in memory";
inline constexpr std::string_view kMissingCoprocessorMessage = "Missing numeric co-processor";

// What a program needs to run at all, and what it takes when it can: the
// memory a main-menu module is loaded into. The limits of the process decide
// how much of kProgramMemory is taken.
inline constexpr std::uint64_t kProgramNeeds = 256 * 1024;
inline constexpr std::uint64_t kProgramMemory = 4 * 1024 * 1024;
// Room for a module's constants.
inline constexpr std::uint64_t kTextSpace = 65535;

}  // namespace herd

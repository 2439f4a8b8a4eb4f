#pragma once
#include <cstdint>

namespace herd {

// What a program needs to run at all, and what it takes when it can: the
// memory a main-menu module is loaded into. The limits of the process decide
// how much of kProgramMemory is taken.
inline constexpr std::uint64_t kProgramNeeds = 256 * 1024;
inline constexpr std::uint64_t kProgramMemory = 4 * 1024 * 1024;
// Room for a module's constants.
inline constexpr std::uint64_t kTextSpace = 65535;

}  // namespace herd

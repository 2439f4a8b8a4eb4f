#pragma once
// The environment variables that name, across the exec of a module built on
// the runtime, the descriptors the module inherits, and the rule their values
// are read by. No other module is given either variable.
#include <optional>
#include <string_view>

namespace herd {

// Names the sealed descriptor that holds the hand-over's state.
inline constexpr const char* kInheritedStateVariable = "HERD_HANDOVER_FD";

// Names the write end of the guardian's messages' pipe.
inline constexpr const char* kGuardianVariable = "HERD_GUARDIAN_FD";

// The descriptor such a variable's value names: a plain decimal number of 1
// to 9 digits, no sign, no blank, no leading zero; nullopt for any other
// value.
std::optional<int> inheritedDescriptorNumber(std::string_view value);

}  // namespace herd

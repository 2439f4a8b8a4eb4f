#pragma once
// Putting a main-menu module in the running program's place.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace herd {

// The environment variable that names the state descriptor.
inline constexpr const char* kInheritedStateVariable = "HERD_HANDOVER_FD";

// Puts `executable` (an ELF image) in this process's place: same process id,
// same terminal. `state` travels in a sealed descriptor that survives the
// exec, named by the environment variable kInheritedStateVariable. SIGQUIT,
// SIGINT, SIGTERM and SIGHUP are blocked across the exec (the module
// unblocks them once its handlers are in). Returns only on failure, with an
// errno value, the signals unblocked again.
int execModuleImage(const std::vector<std::uint8_t>& executable, const std::vector<std::uint8_t>& state);

// Where the executable is put for the exec: a sealed memfd, falling back to
// an unlinked temporary file when the system refuses to execute a memfd; or
// the temporary file at once (the fallback on its own, for its tests).
enum class ExecutableRoute { Memfd, TemporaryFile };
int execModuleImage(const std::vector<std::uint8_t>& executable, const std::vector<std::uint8_t>& state,
                    ExecutableRoute route);

// The descriptor named by the value of kInheritedStateVariable: a plain
// decimal number of 1 to 9 digits, no sign, no blank, no leading zero;
// nullopt for any other value.
std::optional<int> stateDescriptorNumber(std::string_view value);

// The state a front-end handed over: reads and closes the descriptor named by
// the environment and removes the variable. nullopt when none is named;
// throws std::runtime_error when one is named but cannot be read whole.
std::optional<std::vector<std::uint8_t>> takeInheritedStateFromEnvironment();

}  // namespace herd

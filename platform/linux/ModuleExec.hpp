#pragma once
// Putting a main-menu module in the running program's place.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "run/ModuleHandOver.hpp"

namespace herd {

// The environment variable that names the state descriptor.
inline constexpr const char* kInheritedStateVariable = "HERD_HANDOVER_FD";

// Where the executable is put for the exec: a sealed memfd, falling back to
// a temporary file that never has a name when the system refuses to execute
// a memfd; or that file at once (the fallback on its own, for its tests).
enum class ExecutableRoute { Memfd, TemporaryFile };

// Puts the module `start` describes in this process's place: same process
// id, same terminal. The code part is copied from `file` into the executable
// and the state (its head, then the data and constants parts copied from the
// file) into a sealed descriptor that survives the exec, named by the
// environment variable kInheritedStateVariable; the module starts under its
// file's name, and the exec closes `file` (it is close-on-exec). SIGQUIT, SIGINT, SIGTERM and SIGHUP are
// blocked across the exec (the module unblocks them once its handlers are
// in). Returns only on failure, with the run-time error number, the file
// closed and the signals as they were.
std::uint16_t execModuleImage(ModuleFileAccess& file, const ModuleStart& start,
                              ExecutableRoute route = ExecutableRoute::Memfd);

// The descriptor named by the value of kInheritedStateVariable: a plain
// decimal number of 1 to 9 digits, no sign, no blank, no leading zero;
// nullopt for any other value.
std::optional<int> stateDescriptorNumber(std::string_view value);

// The state a front-end handed over: reads and closes the descriptor named by
// the environment and removes the variable. nullopt when none is named;
// throws std::runtime_error when one is named but cannot be read whole.
std::optional<std::vector<std::uint8_t>> takeInheritedStateFromEnvironment();

// A module started by a hand-over takes the name it was started by (its
// file's name) as the process's name, the one ps and pgrep show.
void nameProcessAfterModule();

}  // namespace herd

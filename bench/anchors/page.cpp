// The page program built as the front-ends are (C++, their standard library
// and their link options): what the language's run time costs by itself.
// The arguments travel as std::string, so the standard library is linked in
// and started as it is for a front-end. It also hands over as a front-end
// does, with the runtime's own state: the run as after start-up, a blank
// console with the cursor on row 24, the launch modes, no keys, in a sealed
// memfd the module finds through the environment, so the module skips the
// start-up work it skips after a front-end.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "page.h"
#include "platform/protocol/LaunchState.hpp"
#include "run/InheritedState.hpp"

namespace {

constexpr const char* kStateVariable = "HERD_HANDOVER_FD";
constexpr int kStateSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;

int handOverWithState(const struct termios* found) {
  herd::InheritedState state;
  state.moduleFlags = herd::kFlagBreakHonoured;
  state.memoryHeld = herd::kProgramMemory;
  state.console.row = herd::kScrollRows;
  state.launchTerminalState = herd::encodeLaunchState(herd::LaunchState{true, *found, {}});
  const std::vector<std::uint8_t> bytes = herd::encodeInheritedState(state);
  const int fd = memfd_create("herd-state", MFD_ALLOW_SEALING);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      fcntl(fd, F_ADD_SEALS, kStateSeals) != 0)
    return 1;
  return setenv(kStateVariable, std::to_string(fd).c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  handOverState = handOverWithState;
  std::vector<std::string> arguments(argv, argv + argc);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return runPage(argc, pointers.data());
}

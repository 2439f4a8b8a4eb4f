// A module for the hand-over tests: before its console draws anything it
// writes plain text with write(2), as a module that prints would, then ends
// the run. The text lands wherever the front-end left the terminal's cursor.
#include <unistd.h>

#include <string_view>

#include "platform/linux/LinuxPlatform.hpp"
#include "run/Runtime.hpp"

int main() {
  constexpr std::string_view kText = "plain text";
  [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, kText.data(), kText.size());
  herd::LinuxPlatform platform;
  herd::Runtime runtime(platform, herd::ProgramIdentity{});
  runtime.startUp();
  runtime.programStart();
  runtime.programEnd();
}

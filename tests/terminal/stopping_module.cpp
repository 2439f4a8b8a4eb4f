// A module for the guardian's tests: it stops itself (SIGSTOP) before its
// first step, the moment right after the exec when nothing of its own
// gives the terminal back yet, then runs a prompt as the demo module does.
#include <signal.h>

#include "platform/linux/LinuxPlatform.hpp"
#include "run/Runtime.hpp"

int main() {
  ::raise(SIGSTOP);
  herd::LinuxPlatform platform;
  herd::Runtime runtime(platform, herd::ProgramIdentity{});
  runtime.run([&] {
    runtime.startUp();
    runtime.programStart();
    runtime.prompt().run("Key ENTER to end the stopping module", {2101, 2102});
  });
}

// herdnote: shows the methods guide's four information pages, then hands
// over to its main-menu module. It takes no arguments.
#include "herdnote/Script.hpp"
#include "pages/PageRunner.hpp"
#include "platform/linux/LinuxPlatform.hpp"
#include "run/Runtime.hpp"

int main() {
  herd::LinuxPlatform platform;
  herd::Runtime runtime(platform, herd::ProgramIdentity{});
  runtime.run([&] {
    runtime.startUp();
    herd::PageRunner(runtime).run(herd::herdnote::script());
  });
}

// herdan: shows the package's three information pages, then hands over to
// its main-menu module. It takes no arguments.
#include "herdan/Script.hpp"
#include "pages/PageRunner.hpp"
#include "platform/linux/LinuxPlatform.hpp"
#include "run/Runtime.hpp"

int main() {
  herd::LinuxPlatform platform;
  herd::Runtime runtime(platform, herd::ProgramIdentity{});
  runtime.run([&] {
    runtime.startUp();
    herd::PageRunner(runtime).run(herd::herdan::script());
  });
}

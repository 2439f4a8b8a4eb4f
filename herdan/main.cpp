// herdan: shows the package's three information pages, then hands over to
// its main-menu module. --help and --version are answered on the standard
// output before the terminal is touched; every other argument is ignored.
#include <cstdio>
#include <string_view>

#include "herdan/Script.hpp"
#include "pages/PageRunner.hpp"
#include "platform/linux/LinuxPlatform.hpp"
#include "run/Runtime.hpp"

namespace {

constexpr const char* kHelp =
    "Usage: herdan [--help | --version]\n"
    "Shows HERDAN's three information pages on the terminal, then starts the\n"
    "package's main menu, the module file HRDN40MM.XMN in the current directory.\n"
    "Press Enter at each page to go on; Ctrl+\\ ends the run.\n"
    "Any other argument is ignored. See herdan(1).\n";
constexpr const char* kVersion = "herdan " HERD_VERSION "\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "--version") {
      std::fputs(argument == "--help" ? kHelp : kVersion, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
  }
  herd::LinuxPlatform platform;
  herd::Runtime runtime(platform, herd::ProgramIdentity{});
  runtime.startUp();
  herd::PageRunner(runtime).run(herd::herdan::script());
}

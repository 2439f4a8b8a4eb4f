// herdnote: shows the methods guide's four information pages, then hands
// over to its main-menu module. --help and --version are answered on the
// standard output before the terminal is touched; every other argument is
// ignored.
#include <cstdio>
#include <string_view>

#include "herdnote/Script.hpp"
#include "pages/PageRunner.hpp"
#include "platform/linux/LinuxPlatform.hpp"
#include "run/Runtime.hpp"

namespace {

constexpr const char* kHelp =
    "Usage: herdnote [--help | --version]\n"
    "Shows the HERDNOTE methods guide's four information pages on the terminal,\n"
    "then starts the guide's main menu, the module file HRNT40MM.TBC in the\n"
    "current directory. Press Enter at each page to go on; Ctrl+\\ ends the run.\n"
    "Any other argument is ignored. See herdnote(1).\n";
constexpr const char* kVersion = "herdnote " HERD_VERSION "\n";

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
  herd::PageRunner(runtime).run(herd::herdnote::script());
}

/*
 * Answers the first information option it finds, or else builds a Runtime on the Linux platform
 * and plays the script inside runtime.run, start-up first.
 */
#include "frontend/FrontEndMain.hpp"

#include <string>

#include "cli/CommandLine.hpp"
#include "pages/PageRunner.hpp"
#include "platform/linux/LinuxPlatform.hpp"
#include "run/Runtime.hpp"

namespace herd {

int frontEndMain(int argc, char** argv, const FrontEndScript& script, const FrontEndWords& words) {
  // With both options given, the earlier one decides: "--version --help" prints the version.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help") return cli::answer(words.name, std::string(words.help) + '\n');
    if (argument == "--version") return cli::answer(words.name, cli::versionText(words.name));
  }
  // Declared before the runtime built on it, so it is destroyed after it.
  LinuxPlatform platform;
  Runtime runtime(platform, ProgramIdentity{});
  runtime.run([&] {
    runtime.startUp();
    PageRunner(runtime).run(script);
  });
}

}  // namespace herd

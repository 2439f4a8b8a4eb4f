#include "frontend/FrontEndMain.hpp"

#include <cstdio>

#include "pages/PageRunner.hpp"
#include "platform/linux/LinuxPlatform.hpp"
#include "run/Runtime.hpp"

namespace herd {

int frontEndMain(int argc, char** argv, const FrontEndScript& script, const FrontEndWords& words) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "--version") {
      const std::string_view text = argument == "--help" ? words.help : words.version;
      std::fwrite(text.data(), 1, text.size(), stdout);
      std::fputc('\n', stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
  }
  LinuxPlatform platform;
  Runtime runtime(platform, ProgramIdentity{});
  runtime.run([&] {
    runtime.startUp();
    PageRunner(runtime).run(script);
  });
}

}  // namespace herd

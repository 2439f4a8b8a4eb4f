// --help and --version, answered the usual way by the front-ends and the
// module tools: the text on standard output, exit code 0. A front-end run
// from a terminal leaves it untouched: not one byte reaches it, its modes
// stay as they were. Any other argument is ignored: the pages follow.
#include <sys/wait.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "terminal/DetachedRun.hpp"
#include "terminal/ScratchDirectory.hpp"
#include "terminal/TerminalTest.hpp"

namespace herd::terminal {
namespace {

#ifdef HERD_PROGRAM_herdan
const std::string kHerdan = HERD_PROGRAM_herdan;
#else
const std::string kHerdan;
#endif
#ifdef HERD_PROGRAM_herdnote
const std::string kHerdnote = HERD_PROGRAM_herdnote;
#else
const std::string kHerdnote;
#endif
const std::string kModpack = HERD_PROGRAM_MODPACK;
const std::string kModcheck = HERD_PROGRAM_MODCHECK;
const std::string kVersion = HERD_PROJECT_VERSION;

struct OptionCase {
  const char* name;
  friend void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }
  const std::string& program;
  std::vector<std::string> arguments;
  std::string startsWith;  // what standard output begins with
  bool frontEnd;           // run from a terminal, which must stay untouched
};

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class CommandLine : public TerminalTest, public ::testing::WithParamInterface<OptionCase> {
 protected:
  void SetUp() override {
    if (GetParam().program.empty()) GTEST_SKIP() << GetParam().name << ": the program is not part of this build";
  }
};

TEST_P(CommandLine, AnswersOnStandardOutputWithExitCode0) {
  const OptionCase& c = GetParam();
  if (!c.frontEnd) {
    const DetachedRunResult result = runWithoutTerminal(c.program, c.arguments, std::nullopt, "C.UTF-8", kDefaultBound);
    ASSERT_TRUE(result.status.has_value()) << "still running at the bound";
    EXPECT_TRUE(WIFEXITED(*result.status) && WEXITSTATUS(*result.status) == 0) << describeStatus(*result.status);
    EXPECT_EQ(result.output.substr(0, c.startsWith.size()), c.startsWith) << result.output;
    return;
  }
  // Standard output goes to a file; the terminal is the controlling one.
  ScratchDirectory scratch;
  const std::string stdoutFile = (scratch.path() / "stdout").string();
  std::vector<std::string> arguments{"-c", "out=$1; shift; exec \"$@\" >\"$out\"", "sh", stdoutFile, c.program};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  PtyHarness& terminal = launch("/bin/sh", arguments);
  const std::optional<int> status = terminal.waitExit();
  ASSERT_TRUE(status.has_value()) << "still running at the bound\n" << terminal.screenDump();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeStatus(*status);
  const std::string text = fileText(stdoutFile);
  EXPECT_EQ(text.substr(0, c.startsWith.size()), c.startsWith) << text;
  EXPECT_EQ(terminal.output(), "") << "bytes written to the terminal";
  EXPECT_EQ(terminal.currentModes(), terminal.launchModes());
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    ::testing::Values(
        OptionCase{"HerdanHelp", kHerdan, {"--help"}, "Usage: herdan [--help | --version]\n", true},
        OptionCase{"HerdanVersion", kHerdan, {"--version"}, "herdan " + kVersion + "\n", true},
        OptionCase{"HerdanHelpAfterAnIgnoredArgument", kHerdan, {"-x", "--help"}, "Usage: herdan ", true},
        OptionCase{"HerdnoteHelp", kHerdnote, {"--help"}, "Usage: herdnote [--help | --version]\n", true},
        OptionCase{"HerdnoteVersion", kHerdnote, {"--version"}, "herdnote " + kVersion + "\n", true},
        OptionCase{"ModpackHelp", kModpack, {"--help"}, "usage: herd-modpack --code EXE", false},
        OptionCase{"ModpackVersion", kModpack, {"--version"}, "herd-modpack " + kVersion + "\n", false},
        OptionCase{"ModcheckHelp", kModcheck, {"--help"}, "usage: herd-modcheck FILE\n", false},
        OptionCase{"ModcheckVersion", kModcheck, {"--version"}, "herd-modcheck " + kVersion + "\n", false}),
    CaseName());

class IgnoredArguments : public TerminalTest, public ::testing::WithParamInterface<OptionCase> {};

// An argument that is neither option changes nothing: page 1 waits at its
// prompt as without it, and the break key ends the run cleanly.
TEST_P(IgnoredArguments, ThePagesFollow) {
  const OptionCase& c = GetParam();
  if (c.program.empty()) GTEST_SKIP() << c.name << ": the program is not part of this build";
  launch(c.program, c.arguments);
  ASSERT_TRUE(waitShown(c.startsWith));
  ASSERT_TRUE(term().pump([&] { return term().cursorVisible(); })) << term().screenDump();
  term().writeKeys("\x1c");
  expectCleanEnd();
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, IgnoredArguments,
    ::testing::Values(OptionCase{"Herdan", kHerdan, {"--helpless", "-v", "HRDN40MM.XMN"}, "Key ENTER to continue", true},
                      OptionCase{"Herdnote", kHerdnote, {"-h"}, "Key ENTER to continue", true}),
    CaseName());

}  // namespace
}  // namespace herd::terminal

// The command lines of the front-ends and the module tools, answered the
// way GNU tools answer them: --help and --version on standard output with
// exit status 0, the version with the package and its licence; a usage
// error named on standard error with the pointer to --help, exit status 2;
// a failed file operation with the file's name and the system's reason,
// exit status 1. Each program is started from a terminal that must stay
// untouched: not one byte reaches it, its modes stay as they were. A
// front-end ignores any other argument: the pages follow.
#include <sys/wait.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "terminal/ScratchDirectory.hpp"
#include "terminal/TerminalTest.hpp"

namespace herd::terminal {
namespace {

const std::string kHerdan = HERD_PROGRAM_herdan;
const std::string kHerdnote = HERD_PROGRAM_herdnote;
const std::string kModpack = HERD_PROGRAM_MODPACK;
const std::string kModcheck = HERD_PROGRAM_MODCHECK;
const std::string kVersion = HERD_PROJECT_VERSION;
// Stands for the test's scratch folder in an argument, a destination or an
// expected text.
const std::string kScratch = "@scratch@";

std::string versionText(const std::string& program) {
  return program + " (HERDAN) " + kVersion + "\nCopyright (C) 2026 HERDAN team\nLicense Expat: ";
}
std::string tryHelp(const std::string& program, const std::string& message) {
  return program + ": " + message + "\nTry '" + program + " --help' for more information.\n";
}

struct OptionCase {
  const char* name;
  friend void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }
  const std::string& program;
  std::vector<std::string> arguments;
  int status;
  std::string startsWith;  // what standard output begins with
  std::string contains;    // and holds further on
  std::string errors;      // standard error, all of it
  std::string output = kScratch + "/stdout";  // where standard output goes
};

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string inScratch(std::string text, const ScratchDirectory& scratch) {
  if (const std::size_t at = text.find(kScratch); at != std::string::npos)
    text.replace(at, kScratch.size(), scratch.path().string());
  return text;
}

class CommandLine : public TerminalTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(CommandLine, AnswersAsItsManualPageSays) {
  const OptionCase& c = GetParam();
  // Standard output and standard error go to files; the terminal is the
  // controlling one.
  ScratchDirectory scratch;
  const std::string stdoutFile = inScratch(c.output, scratch);
  const std::string stderrFile = (scratch.path() / "stderr").string();
  std::vector<std::string> arguments{"-c", "out=$1; err=$2; shift 2; exec \"$@\" >\"$out\" 2>\"$err\"", "sh",
                                     stdoutFile, stderrFile, c.program};
  for (const std::string& argument : c.arguments) arguments.push_back(inScratch(argument, scratch));
  PtyHarness& terminal = launch("/bin/sh", arguments);
  const std::optional<int> status = terminal.waitExit();
  ASSERT_TRUE(status.has_value()) << "still running at the bound\n" << terminal.screenDump();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == c.status) << describeStatus(*status);
  const std::string text = stdoutFile.starts_with("/dev/") ? "" : fileText(stdoutFile);
  const std::string startsWith = inScratch(c.startsWith, scratch);
  EXPECT_EQ(text.substr(0, startsWith.size()), startsWith) << text;
  EXPECT_NE(text.find(inScratch(c.contains, scratch), startsWith.size()), std::string::npos) << text;
  EXPECT_EQ(fileText(stderrFile), inScratch(c.errors, scratch));
  EXPECT_EQ(terminal.output(), "") << "bytes written to the terminal";
  EXPECT_EQ(terminal.currentModes(), terminal.launchModes());
}

const std::string kNoFolder = "/nonexistent-folder";
const std::string kNoSpace = "No space left on device";

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    ::testing::Values(
        OptionCase{"HerdanHelp", kHerdan, {"--help"}, 0, "Usage: herdan [--help | --version]\n", "See herdan(1).\n", ""},
        OptionCase{"HerdanVersion", kHerdan, {"--version"}, 0, versionText("herdan"), "NO WARRANTY", ""},
        OptionCase{"HerdanHelpAfterAnIgnoredArgument", kHerdan, {"-x", "--help"}, 0, "Usage: herdan ", "", ""},
        OptionCase{"HerdanVersionOnAFullDevice", kHerdan, {"--version"}, 1, "", "",
                   "herdan: write error: " + kNoSpace + "\n", "/dev/full"},
        OptionCase{"HerdnoteHelp", kHerdnote, {"--help"}, 0, "Usage: herdnote [--help | --version]\n", "", ""},
        OptionCase{"HerdnoteVersion", kHerdnote, {"--version"}, 0, versionText("herdnote"), "NO WARRANTY", ""},
        OptionCase{"ModpackHelp", kModpack, {"--help"}, 0, "Usage: herd-modpack --code EXE", "Exit status:", ""},
        OptionCase{"ModpackVersion", kModpack, {"--version"}, 0, versionText("herd-modpack"), "NO WARRANTY", ""},
        OptionCase{"ModpackHelpOnAFullDevice", kModpack, {"--help"}, 1, "", "",
                   "herd-modpack: write error: " + kNoSpace + "\n", "/dev/full"},
        OptionCase{"ModpackPacksWithJoinedValues", kModpack, {"--code=/bin/true", "--output=" + kScratch + "/m.TBC"},
                   0, "", "", ""},
        OptionCase{"ModpackUnknownOption", kModpack, {"--cod", "/bin/true", "--output", "m.TBC"}, 2, "", "",
                   tryHelp("herd-modpack", "unrecognized option '--cod'")},
        OptionCase{"ModpackStrayArgument", kModpack, {"menu", "--output", "m.TBC"}, 2, "", "",
                   tryHelp("herd-modpack", "unexpected argument 'menu'")},
        OptionCase{"ModpackOptionWithoutValue", kModpack, {"--output", "m.TBC", "--code"}, 2, "", "",
                   tryHelp("herd-modpack", "option '--code' requires an argument")},
        OptionCase{"ModpackOptionTwice", kModpack, {"--code", "a", "--code", "b"}, 2, "", "",
                   tryHelp("herd-modpack", "option '--code' given twice")},
        OptionCase{"ModpackWithoutOutput", kModpack, {"--code", "/bin/true"}, 2, "", "",
                   tryHelp("herd-modpack", "option '--output' is required")},
        OptionCase{"ModpackUnreadableCode", kModpack, {"--code", kNoFolder + "/menu", "--output", "m.TBC"}, 1, "", "",
                   "herd-modpack: cannot read " + kNoFolder + "/menu: No such file or directory\n"},
        OptionCase{"ModpackUnwritableOutput", kModpack, {"--code", "/bin/true", "--output", kNoFolder + "/m.TBC"}, 1,
                   "", "", "herd-modpack: cannot write " + kNoFolder + "/m.TBC: No such file or directory\n"},
        OptionCase{"ModpackOutputOnAFullDevice", kModpack, {"--code", "/bin/true", "--output", "/dev/full"}, 1, "",
                   "", "herd-modpack: cannot write /dev/full: " + kNoSpace + "\n"},
        OptionCase{"ModcheckHelp", kModcheck, {"--help"}, 0, "Usage: herd-modcheck [--] FILE\n", "Exit status:", ""},
        OptionCase{"ModcheckVersion", kModcheck, {"--version"}, 0, versionText("herd-modcheck"), "NO WARRANTY", ""},
        OptionCase{"ModcheckUnknownOption", kModcheck, {"-x"}, 2, "", "",
                   tryHelp("herd-modcheck", "unrecognized option '-x'")},
        OptionCase{"ModcheckTwoFiles", kModcheck, {"a", "b"}, 2, "", "",
                   tryHelp("herd-modcheck", "unexpected argument 'b'")},
        OptionCase{"ModcheckNoFile", kModcheck, {}, 2, "", "", tryHelp("herd-modcheck", "missing module file")},
        OptionCase{"ModcheckMissingFile", kModcheck, {kScratch + "/menu"}, 1, "file              " + kScratch + "/menu.TBC\n",
                   "\nerror 53: cannot open " + kScratch + "/menu.TBC: No such file or directory\n", ""},
        OptionCase{"ModcheckDashedNameAfterTheEndOfOptions", kModcheck, {"--", "-x"}, 1, "file              -x.TBC\n",
                   "\nerror 53: cannot open -x.TBC: ", ""}),
    CaseName());

struct IgnoredCase {
  const char* name;
  friend void PrintTo(const IgnoredCase& c, std::ostream* out) { *out << c.name; }
  const std::string& program;
  std::vector<std::string> arguments;
};

class IgnoredArguments : public TerminalTest, public ::testing::WithParamInterface<IgnoredCase> {};

// An argument that is neither option changes nothing: page 1 waits at its
// prompt as without it, and the break key ends the run cleanly.
TEST_P(IgnoredArguments, ThePagesFollow) {
  const IgnoredCase& c = GetParam();
  launch(c.program, c.arguments);
  ASSERT_TRUE(waitShown("Key ENTER to continue"));
  ASSERT_TRUE(term().pump([&] { return term().cursorVisible(); })) << term().screenDump();
  term().writeKeys("\x1c");
  expectCleanEnd();
}

INSTANTIATE_TEST_SUITE_P(Arguments, IgnoredArguments,
                         ::testing::Values(IgnoredCase{"Herdan", kHerdan, {"--helpless", "-v", "HRDN40MM.XMN"}},
                                           IgnoredCase{"Herdnote", kHerdnote, {"-h"}}),
                         CaseName());

}  // namespace
}  // namespace herd::terminal

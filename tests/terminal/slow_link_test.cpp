// The front-end over a slow link: 300 ms each way between the program and
// the terminal, so the answers to the start-up cursor query come long after
// the start-up's wait. Every end (the module's ProgramEnd, the break, an
// error report) takes them before it gives the terminal back: no byte of an
// answer is left for the shell to read as a command.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "terminal/ScratchDirectory.hpp"
#include "terminal/TerminalTest.hpp"

namespace herd::terminal {
namespace {

const std::string kRelay = HERD_DELAY_RELAY;
const std::string kHerdan = HERD_PROGRAM_herdan;
const std::string kRunDirectory = HERD_RUN_DIRECTORY;
const std::string kLinkDelayMs = "300";

struct SlowLinkCase {
  const char* name;
  friend void PrintTo(const SlowLinkCase& c, std::ostream* out) { *out << c.name; }
  bool inRunDirectory;  // beside the demo module, or where there is none
  // Typed at once, before the answers come back: they end the run.
  const char* keys;
};

class SlowLink : public TerminalTest, public ::testing::WithParamInterface<SlowLinkCase> {};

TEST_P(SlowLink, NoAnswerIsLeftForTheShell) {
  ScratchDirectory scratch;
  const std::string leftover = (scratch.path() / "leftover").string();
  PtyOptions options;
  options.workingDirectory = GetParam().inRunDirectory ? kRunDirectory : scratch.path().string();
  launch(kRelay, {kLinkDelayMs, leftover, kHerdan}, options);
  // The relay passes every byte from here on, the break key too.
  ASSERT_TRUE(term().pumpUntilModesTaken());
  term().writeKeys(GetParam().keys);
  const auto status = term().waitExit();
  ASSERT_TRUE(status.has_value()) << "the run over the relay never ended";
  ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeStatus(*status);
  std::ifstream in(leftover, std::ios::binary);
  ASSERT_TRUE(in.good()) << "the relay left no account of the terminal's input";
  const std::string left{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string shown;
  for (char c : left) shown += c == '\x1b' ? std::string("ESC") : std::string(1, c);
  EXPECT_EQ(shown, "") << "what the shell would read after the program";
}

INSTANTIATE_TEST_SUITE_P(Ends, SlowLink,
                         ::testing::Values(SlowLinkCase{"ModuleEnd", true, "\r\r\r0"},
                                           SlowLinkCase{"BreakKey", true, "\x1c"},
                                           SlowLinkCase{"ErrorReport", false, "\r\r\r"}),
                         CaseName());

}  // namespace
}  // namespace herd::terminal

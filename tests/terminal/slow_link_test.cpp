// The front-end over a slow link: 300 ms each way between the program and
// the terminal, so the answers to the start-up cursor query come long after
// the first page is drawn. The first page stands as its table gives it, on
// a terminal that answers and on one that answers nothing. Every end (the
// module's ProgramEnd, the break, an error report) takes the answers before
// it gives the terminal back: no byte of an answer is left for the shell to
// read as a command, and the modes the terminal answered are given back.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "terminal/ScratchDirectory.hpp"
#include "terminal/ShownPages.hpp"
#include "terminal/TerminalTest.hpp"

namespace herd::terminal {
namespace {

const std::string kRelay = HERD_DELAY_RELAY;
const std::string kHerdan = HERD_PROGRAM_herdan;
const std::string kRunDirectory = HERD_RUN_DIRECTORY;
const std::string kLinkDelayMs = "300";

// What the relay found unread on the program's terminal after the end, with
// ESC spelt out.
std::string leftForTheShell(const std::string& leftover) {
  std::ifstream in(leftover, std::ios::binary);
  if (!in.good()) return "(the relay left no account of the terminal's input)";
  const std::string left{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string shown;
  for (char c : left) shown += c == '\x1b' ? std::string("ESC") : std::string(1, c);
  return shown;
}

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
  EXPECT_EQ(leftForTheShell(leftover), "") << "what the shell would read after the program";
}

INSTANTIATE_TEST_SUITE_P(Ends, SlowLink,
                         ::testing::Values(SlowLinkCase{"ModuleEnd", true, "\r\r\r0"},
                                           SlowLinkCase{"BreakKey", true, "\x1c"},
                                           SlowLinkCase{"ErrorReport", false, "\r\r\r"}),
                         CaseName());

struct PageOneCase {
  const char* name;
  friend void PrintTo(const PageOneCase& c, std::ostream* out) { *out << c.name; }
  bool overTheLink;
  QueryAnswers answers;
  // Typed once page 1 is shown: through the pages into the demo module and
  // its end, or the break key.
  const char* keys;
  // The cursor was hidden at launch: a terminal that answers says so, and
  // the end keeps it hidden; without an answer the end shows it.
  bool cursorShownAtTheEnd;
};

class PageOneWithoutTheAnswers : public TerminalTest, public ::testing::WithParamInterface<PageOneCase> {};

// The first page is drawn while the answers are still on their way, or
// never come; the keys typed then (replies into the demo module, or the
// break key, which meets the answers in the terminal's queue) lead to an
// end that gives back what the terminal answered.
TEST_P(PageOneWithoutTheAnswers, StandsAsItsTableGivesItAndTheEndGivesBackWhatWasAnswered) {
  const PageOneCase& c = GetParam();
  ScratchDirectory scratch;
  const std::string leftover = (scratch.path() / "leftover").string();
  PtyOptions options;
  options.workingDirectory = kRunDirectory;
  options.shellText = "$ herdan\r\n\x1b[?25l";
  options.answers = c.answers;
  if (c.overTheLink)
    launch(kRelay, {kLinkDelayMs, leftover, kHerdan}, options);
  else
    launch(kHerdan, {}, options);
  const expected::PageTable first = expected::herdanPages().front();
  ASSERT_TRUE(awaitScreen(shownOnTerminal(first), {first.cursorRow, first.cursorColumn}));
  term().writeKeys(c.keys);
  const auto status = term().waitExit();
  ASSERT_TRUE(status.has_value()) << "the run never ended\n" << term().screenDump();
  ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeStatus(*status);
  EXPECT_EQ(term().cursorVisible(), c.cursorShownAtTheEnd);
  if (c.overTheLink) {
    EXPECT_EQ(leftForTheShell(leftover), "") << "what the shell would read after the program";
  }
}

// The relay waits for the answer to every query it passed, so the terminal
// that answers nothing is met without it.
INSTANTIATE_TEST_SUITE_P(Terminals, PageOneWithoutTheAnswers,
                         ::testing::Values(PageOneCase{"AnsweringOverTheLink", true, QueryAnswers::All, "\r\r\r0", false},
                                           PageOneCase{"BreakKeyOverTheLink", true, QueryAnswers::All, "\x1c", false},
                                           PageOneCase{"AnsweringNothing", false, QueryAnswers::None, "\r\r\r0", true}),
                         CaseName());

}  // namespace
}  // namespace herd::terminal

// A run with no controlling terminal at all (a new session, standard input
// from /dev/null or a script's pipe, standard output into a pipe): the
// program draws on standard output and reads standard input, and every run
// ends with exit code 0 within its bound.
#include <sys/wait.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "terminal/DetachedRun.hpp"
#include "terminal/PlayerTest.hpp"

namespace herd::terminal {
namespace {

const std::string P = "Key ENTER to continue";

struct DetachedCase {
  const char* name;
  friend void PrintTo(const DetachedCase& c, std::ostream* out) { *out << c.name; }
  std::vector<std::string> scenario;
  std::optional<std::string> input;  // nullopt: /dev/null
  std::vector<std::string> shown;    // each on some row of what was drawn
};

class NoTerminal : public ::testing::TestWithParam<DetachedCase> {};

TEST_P(NoTerminal, TheRunCompletesWithExitCode0) {
  const DetachedCase& run = GetParam();
  const DetachedRunResult result = runWithoutTerminal(kConsolePlayer, run.scenario, run.input, "C.UTF-8", kDefaultBound);
  ASSERT_TRUE(result.status.has_value()) << "still running at the bound";
  EXPECT_TRUE(WIFEXITED(*result.status) && WEXITSTATUS(*result.status) == 0) << describeStatus(*result.status);
  // What went to standard output, as a terminal would show it.
  PtyHarness screen;
  screen.feedEmulator(result.output);
  for (const std::string& text : run.shown) EXPECT_TRUE(screen.screenShows(text)) << text << "\n" << screen.screenDump();
}

INSTANTIATE_TEST_SUITE_P(
    Runs, NoTerminal,
    ::testing::Values(DetachedCase{"PagesToAPipe", {"glyphs"}, std::nullopt, {"@ABCDEFGHIJKLMNO", "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"}},
                      DetachedCase{"APromptWithNothingToRead", {"prompt"}, std::nullopt, {P}},
                      DetachedCase{"APromptAnsweredByAScript", {"prompt"}, "7\r", {P + "7", "reply 7"}},
                      DetachedCase{"AScriptsLineFeedIsEnter", {"prompt"}, "12\n", {P + "12", "reply 12"}},
                      DetachedCase{"AScriptThatEndsBeforeEnter", {"prompt"}, "7", {P + "7"}}),
    CaseName());

}  // namespace
}  // namespace herd::terminal

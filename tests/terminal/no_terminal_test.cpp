// A run with no controlling terminal at all (a new session, standard input
// from /dev/null or a script's pipe, standard output into a pipe): the
// program writes its console to standard output as plain text, one line
// after another with LF line ends and no escape sequence, reads standard
// input, and every run ends with exit code 0 within its bound.
#include <sys/wait.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "harness/DetachedRun.hpp"
#include "terminal/PlayerTest.hpp"

namespace herd::terminal {
namespace {

const std::string P = "Key ENTER to continue";

struct DetachedCase {
  const char* name;
  friend void PrintTo(const DetachedCase& c, std::ostream* out) { *out << c.name; }
  std::vector<std::string> scenario;
  std::optional<std::string> input;  // nullopt: /dev/null
  std::vector<std::string> lines;    // whole lines of the output, in this order
};

// The output's lines, each without its trailing blanks.
std::vector<std::string> outputLines(const std::string& output) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < output.size();) {
    const std::size_t end = std::min(output.find('\n', start), output.size());
    lines.emplace_back(withoutTrailingBlanks(std::string_view(output).substr(start, end - start)));
    start = end + 1;
  }
  return lines;
}

class NoTerminal : public ::testing::TestWithParam<DetachedCase> {};

TEST_P(NoTerminal, TheRunCompletesWithExitCode0) {
  const DetachedCase& run = GetParam();
  const DetachedRunResult result = runWithoutTerminal(kConsolePlayer, run.scenario, run.input, "C.UTF-8", kDefaultBound);
  ASSERT_TRUE(result.status.has_value()) << "still running at the bound";
  EXPECT_TRUE(WIFEXITED(*result.status) && WEXITSTATUS(*result.status) == 0) << describeStatus(*result.status);
  EXPECT_EQ(result.output.find('\x1b'), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find('\r'), std::string::npos) << result.output;
  // The last line is ended, as a text file's is.
  EXPECT_TRUE(result.output.ends_with('\n')) << result.output;
  const std::vector<std::string> lines = outputLines(result.output);
  auto next = lines.begin();
  for (const std::string& line : run.lines) {
    next = std::find(next, lines.end(), line);
    ASSERT_NE(next, lines.end()) << "no line \"" << line << "\" in its place:\n" << result.output;
    ++next;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, NoTerminal,
    ::testing::Values(DetachedCase{"PagesToAPipe", {"glyphs"}, std::nullopt,
                                   {"0123456789:;<=>?", "@ABCDEFGHIJKLMNO", "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"}},
                      DetachedCase{"APromptWithNothingToRead", {"prompt"}, std::nullopt, {P}},
                      DetachedCase{"APromptAnsweredByAScript", {"prompt"}, "7\r", {P + "7", "reply 7"}},
                      DetachedCase{"AScriptsLineFeedIsEnter", {"prompt"}, "12\n", {P + "12", "reply 12"}},
                      DetachedCase{"AScriptThatEndsBeforeEnter", {"prompt"}, "7", {P + "7"}}),
    CaseName());

}  // namespace
}  // namespace herd::terminal

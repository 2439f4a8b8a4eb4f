// TERM=dumb: a terminal that cannot address its cursor gets the console as
// plain text (the no-terminal road's stream, with CR LF line ends, as the
// terminal is in raw mode), never an escape sequence. The keys are still
// read in raw mode: a reply is echoed as typed, Backspace erases, Enter
// ends it, and the terminal's modes come back at the end. A module handed
// the terminal goes on with the stream.
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "harness/ExpectedPages.hpp"
#include "platform/protocol/Glyphs.hpp"
#include "terminal/DemoScreens.hpp"
#include "terminal/PlayerTest.hpp"
#include "terminal/ScratchDirectory.hpp"

namespace herd::terminal {
namespace {

const std::string kHerdan = HERD_PROGRAM_herdan;
const std::string kHerdnote = HERD_PROGRAM_herdnote;
const std::string P = "Key ENTER to continue";

PtyOptions dumbTerminal() {
  PtyOptions options;
  options.environment = {"TERM=dumb"};
  options.shellText = "$ run\r\n";
  return options;
}

// What a terminal that only knows characters, CR and LF needs: no ESC, and
// every LF after a CR, so each line starts in column 1.
void expectPlainStream(const std::string& output) {
  EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
  for (std::size_t at = output.find('\n'); at != std::string::npos; at = output.find('\n', at + 1))
    EXPECT_TRUE(at > 0 && output[at - 1] == '\r') << "a line feed without a carriage return at byte " << at;
  EXPECT_TRUE(output.ends_with("\r\n")) << "the last line is not ended";
}

// The stream's lines, each without its trailing blanks.
std::vector<std::string> streamLines(std::string_view output) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < output.size();) {
    const std::size_t end = std::min(output.find("\r\n", start), output.size());
    lines.emplace_back(withoutTrailingBlanks(output.substr(start, end - start)));
    start = end + 2;
  }
  return lines;
}

class DumbTerminal : public PlayerTest {};

TEST_F(DumbTerminal, AReplyIsEchoedAndEditedAsTyped) {
  play({"prompt"}, dumbTerminal());
  ASSERT_TRUE(term().pump([&] { return term().screenShows(P); })) << term().screenDump();
  term().writeKeys("12\x7f");
  ASSERT_TRUE(awaitScreen({"$ run", P + "1"}, {2, 23}));
  term().writeKeys("3\r");
  ASSERT_TRUE(expectCleanEnd());
  // The shell's next line starts in column 1 below the reply's line.
  awaitScreen({"$ run", P + "13", "reply 13"}, {4, 1});
  expectPlainStream(term().output());
}

// The module the front-end hands over to goes on with the line below the
// front-end's last one: the demo menu's rows, each once, in order.
TEST_F(DumbTerminal, AModuleHandedTheTerminalGoesOnBelow) {
  PtyOptions options = dumbTerminal();
  options.workingDirectory = HERD_RUN_DIRECTORY;
  play({"handover", "HRDN40MM.XMN"}, options);
  ASSERT_TRUE(term().pump([&] { return term().screenShows(P); })) << term().screenDump();
  term().writeKeys("1\r");
  const std::vector<std::string> menu = demo::menuRows("HRDN40MM.XMN", term().pid(), "none");
  ASSERT_TRUE(waitShown(menu.back()));
  term().writeKeys("0");
  ASSERT_TRUE(expectCleanEnd());
  expectPlainStream(term().output());
  // The menu's clear starts a fresh line; its rows follow in order.
  std::vector<std::string> expectedLines{P + "1", "reply 1", ""};
  expectedLines.insert(expectedLines.end(), menu.begin(), menu.end());
  const std::vector<std::string> lines = streamLines(term().output());
  ASSERT_GE(lines.size(), expectedLines.size()) << term().output();
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(expectedLines.size())),
            expectedLines);
}

struct FrontEnd {
  const char* name;
  friend void PrintTo(const FrontEnd& c, std::ostream* out) { *out << c.name; }
  const std::string& program;
  std::vector<expected::PageTable> (*pages)();
  const char* missingModuleReport;
};

class DumbTerminalPages : public TerminalTest, public ::testing::WithParamInterface<FrontEnd> {};

// Every page's rows come one line after another, in the order they stand on
// the page, and the report of the missing module after the last.
TEST_P(DumbTerminalPages, ComeAsLinesInOrder) {
  ScratchDirectory empty;
  PtyOptions options = dumbTerminal();
  options.workingDirectory = empty.path().string();
  launch(GetParam().program, {}, options);
  const std::vector<expected::PageTable> pages = GetParam().pages();
  std::vector<std::string> expectedLines;
  for (std::size_t page = 0; page < pages.size(); ++page) {
    for (const std::string& row : expected::expectedScreen(pages[page])) {
      std::string shown;
      for (const char byte : withoutTrailingBlanks(row)) shown += glyphBytes(GlyphSet::Utf8, static_cast<std::uint8_t>(byte));
      if (!shown.empty()) expectedLines.push_back(shown);
    }
    // The page waits at its prompt, the last line of the stream so far.
    const std::string& prompt = expectedLines.back();
    ASSERT_TRUE(term().pump([&] {
      const std::vector<std::string> lines = streamLines(term().output());
      return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), prompt)) >
             static_cast<std::size_t>(std::count(expectedLines.begin(), expectedLines.end() - 1, prompt));
    })) << "page " << page + 1 << " never waited:\n" << term().output();
    term().writeKeys("\r");
  }
  expectedLines.emplace_back(GetParam().missingModuleReport);
  ASSERT_TRUE(expectCleanEnd());
  expectPlainStream(term().output());
  const std::vector<std::string> lines = streamLines(term().output());
  auto next = lines.begin();
  for (const std::string& line : expectedLines) {
    next = std::find(next, lines.end(), line);
    ASSERT_NE(next, lines.end()) << "no line \"" << line << "\" in its place:\n" << term().output();
    ++next;
  }
  EXPECT_EQ(term().cursor().column, 1);
}

INSTANTIATE_TEST_SUITE_P(Programs, DumbTerminalPages,
                         ::testing::Values(FrontEnd{"herdan", kHerdan, expected::herdanPages, "Error 53  at pgm-ctr: 1106"},
                                           FrontEnd{"herdnote", kHerdnote, expected::herdnotePages,
                                                    "Error 53  at pgm-ctr: 1402"}),
                         CaseName());

}  // namespace
}  // namespace herd::terminal

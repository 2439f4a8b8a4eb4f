// Terminals other than a 25 x 80 one that answers: one that never reports
// the cursor, small ones, 40 to 79 columns wide (the 40-column console), and
// one resized while the program waits.
#include <ostream>
#include <string>
#include <vector>

#include "terminal/PlayerTest.hpp"

namespace herd::terminal {
namespace {

const std::string S = "$ console_player prompt";
const std::string P = "Key ENTER to continue";
const std::string L = std::string(57, ' ') + P;

class TerminalSizeTest : public PlayerTest {
 protected:
  // The prompt waits for a key: the cursor is shown and `shown` (what fits
  // of the prompt) is on the screen.
  bool promptShown(const std::string& shown = P) {
    return term().pump([&] { return term().cursorVisible() && term().screenShows(shown); });
  }
};

struct SilentCase {
  const char* name;
  friend void PrintTo(const SilentCase& c, std::ostream* out) { *out << c.name; }
  QueryAnswers answers;
  int rows;
  std::vector<std::string> screen;  // after the reply 5
  ScreenPosition end;
};

class SilentTerminal : public TerminalSizeTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentTerminal, TheProgramStartsAtColumn1OfTheLastRow) {
  PtyOptions options;
  options.rows = GetParam().rows;
  options.answers = GetParam().answers;
  options.shellText = S + "\r\n";
  play({"prompt"}, options);
  // The program waits for the cursor report only for a bounded time.
  ASSERT_TRUE(promptShown()) << term().screenDump();
  expectCursor(GetParam().rows, 22);
  term().writeKeys("5\r");
  ASSERT_TRUE(expectCleanEnd());
  // The reply's line end scrolled the window once: the shell's line is gone.
  awaitScreen(GetParam().screen, GetParam().end);
}

std::vector<std::string> bottomRows(std::vector<std::string> last, int rowsAbove) {
  std::vector<std::string> screen(static_cast<std::size_t>(rowsAbove), "");
  screen.insert(screen.end(), last.begin(), last.end());
  return screen;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SilentTerminal,
    ::testing::Values(
        // On 25 rows the prompt is on row 25, which never scrolls until the
        // end's fresh line below it scrolls the terminal.
        SilentCase{.name = "NeverAnswers", .answers = QueryAnswers::None, .rows = 25,
                   .screen = bottomRows({"reply 5", P + "5"}, 22), .end = {25, 1}},
        SilentCase{.name = "AnswersOnlyTheDeviceAttributes", .answers = QueryAnswers::DeviceAttributesOnly, .rows = 25,
                   .screen = bottomRows({"reply 5", P + "5"}, 22), .end = {25, 1}},
        // On 24 rows the last row is the window's own; the end's fresh line
        // below it scrolls the terminal.
        SilentCase{.name = "NeverAnswersOn24Rows", .answers = QueryAnswers::None, .rows = 24,
                   .screen = bottomRows({P + "5", "reply 5"}, 21), .end = {24, 1}}),
    CaseName());

TEST_F(TerminalSizeTest, ASmallTerminalShowsWhatFits) {
  PtyOptions options;
  options.rows = 10;
  options.columns = 20;
  play({"fit"}, options);
  ASSERT_TRUE(expectCleanEnd());
  // The view follows the cursor: the console's rows 15-24, columns 1-20 of
  // the fit scenario's last screen, moved up one row by the end's fresh line.
  expectRows(1, {"", "", "", "", "", "", "", std::string(20, 'r'), "         s", ""});
  expectCursor(10, 1);
}

TEST_F(TerminalSizeTest, ASmallTerminalKeepsThePromptWorking) {
  PtyOptions options;
  options.rows = 10;
  options.columns = 20;
  options.shellText = "$ prompt\r\n";
  play({"prompt"}, options);
  ASSERT_TRUE(promptShown(P.substr(0, 20))) << term().screenDump();
  // The reply is typed beyond the terminal's last column: nothing of it shows.
  term().writeKeys("4\r");
  ASSERT_TRUE(expectCleanEnd());
  awaitScreen({"$ prompt", P.substr(0, 20), "reply 4"}, {4, 1});
}

struct WidthCase {
  const char* name;
  friend void PrintTo(const WidthCase& c, std::ostream* out) { *out << c.name; }
  int columns;
  std::vector<std::string> screen;  // after the reply 12
  ScreenPosition cursor;
};

class TerminalWidth : public TerminalSizeTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(TerminalWidth, TheConsoleIs40ColumnsWideBelow80) {
  PtyOptions options;
  options.columns = GetParam().columns;
  options.shellText = S + "\r\n";
  play({"prompt", "57"}, options);
  ASSERT_TRUE(promptShown()) << term().screenDump();
  term().writeKeys("12\r");
  ASSERT_TRUE(expectCleanEnd());
  awaitScreen(GetParam().screen, GetParam().cursor);
}

// The 78-character prompt: on 40 columns its 57 blanks fill row 2 and 17 of
// row 3, the words end in column 38; a reply that ends in the last column
// leaves a blank row before the reply line.
const std::vector<std::string> k40ColumnScreen{S, "", std::string(17, ' ') + P + "12", "", "reply 12"};
const std::vector<std::string> k80ColumnScreen{S, L + "12", "", "reply 12"};

INSTANTIATE_TEST_SUITE_P(Widths, TerminalWidth,
                         ::testing::Values(WidthCase{"Columns40", 40, k40ColumnScreen, {6, 1}},
                                           WidthCase{"Columns60", 60, k40ColumnScreen, {6, 1}},
                                           WidthCase{"Columns79", 79, k40ColumnScreen, {6, 1}},
                                           WidthCase{"Columns80", 80, k80ColumnScreen, {5, 1}},
                                           WidthCase{"Columns100", 100, k80ColumnScreen, {5, 1}}),
                         CaseName());

TEST_F(TerminalSizeTest, AResizeRepaintsTheWholeConsole) {
  PtyOptions options;
  options.shellText = S + "\r\n";
  play({"prompt"}, options);
  ASSERT_TRUE(promptShown()) << term().screenDump();
  term().writeKeys("3");
  ASSERT_TRUE(awaitScreen({S, P + "3"}, {2, 23}));
  // A terminal window made larger, which lost what it showed.
  term().resize(30, 100);
  term().feedEmulator("\x1b[H\x1b[2J");
  // Everything comes from the console: its row 1 was never written, so the
  // shell's line is not drawn again.
  ASSERT_TRUE(awaitScreen({"", P + "3"}, {2, 23}));
  EXPECT_TRUE(term().cursorVisible());
  term().writeKeys("\r");
  ASSERT_TRUE(expectCleanEnd());
  awaitScreen({"", P + "3", "reply 3"}, {4, 1});
}

}  // namespace
}  // namespace herd::terminal

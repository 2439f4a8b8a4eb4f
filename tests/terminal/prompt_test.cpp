// The "Key ENTER" prompt on a real terminal: typed keys echoed at the right
// cells with the cursor after them, erasing, the 255-character cap, control
// keys, the break key while it waits, replies that do not convert, keys
// typed before the prompt appears and a large paste.
#include <ostream>
#include <string>
#include <vector>

#include "terminal/PlayerTest.hpp"

namespace herd::terminal {
namespace {

const std::string kShellLine = "$ console_player prompt";
const std::string kPrompt = "Key ENTER to continue";
// A 78-character prompt: the reply starts in column 79 and wraps after one more.
const std::string kLongPrompt = std::string(57, ' ') + kPrompt;
// The shell's text on the prompt's row: a cell the console writes shows the
// console's character, every other keeps the shell's, so right of the
// prompt's 21 characters 19 of the shell's are left.
const std::string kShellRow(40, 'x');
const std::string kShellRest(19, 'x');

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

struct Step {
  std::string keys;
  std::vector<std::string> rows;  // from row 1, every row after them blank
  ScreenPosition cursor;
};

struct ReplyCase {
  const char* name;
  friend void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.name; }
  int indent;  // blanks before the prompt's words
  std::string shellRowText;  // shown on the prompt's row before the program starts
  std::vector<Step> steps;
  // After Enter: the screen the program ends with.
  std::vector<std::string> rows;
  ScreenPosition cursor;
};

class PromptTest : public PlayerTest {
 protected:
  // The prompt scenario on row 2, below the shell's command line; returns
  // once the prompt waits for a key.
  bool startPrompt(int indent = 0, const std::string& shellRowText = "") {
    PtyOptions options;
    options.shellText = kShellLine + "\r\n" + shellRowText + "\r";
    play({"prompt", std::to_string(indent)}, options);
    return term().pump([&] { return term().cursorVisible() && term().screenShows(kPrompt); });
  }
};

class TypedReply : public PromptTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(TypedReply, EchoesAtTheCursorAndReadsTheReply) {
  const ReplyCase& reply = GetParam();
  ASSERT_TRUE(startPrompt(reply.indent, reply.shellRowText)) << term().screenDump();
  for (const Step& step : reply.steps) {
    term().writeKeys(step.keys);
    ASSERT_TRUE(awaitScreen(step.rows, step.cursor));
    EXPECT_TRUE(term().cursorVisible()) << "while a reply is typed";
  }
  term().writeKeys("\r");
  ASSERT_TRUE(expectCleanEnd());
  awaitScreen(reply.rows, reply.cursor);
  // Hidden from the start, shown while typing, hidden again at Enter (the
  // reply line is shown so), given back visible at the end.
  EXPECT_EQ(term().cursorVisibilityChanges(), (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(term().keysLeftUnread(), 0u);
}

const std::string P = kPrompt;
const std::string S = kShellLine;
const std::string L = kLongPrompt;

INSTANTIATE_TEST_SUITE_P(
    Replies, TypedReply,
    ::testing::Values(
        ReplyCase{"Digits", 0, "", {{"42", {S, P + "42"}, {2, 24}}}, {S, P + "42", "reply 42"}, {4, 1}},
        ReplyCase{"Delete",
                  0,
                  "",
                  {{"12\x7f", {S, P + "1"}, {2, 23}}, {"3", {S, P + "13"}, {2, 24}}},
                  {S, P + "13", "reply 13"},
                  {4, 1}},
        ReplyCase{"CtrlH",
                  0,
                  "",
                  {{"12\x08", {S, P + "1"}, {2, 23}}, {"3", {S, P + "13"}, {2, 24}}},
                  {S, P + "13", "reply 13"},
                  {4, 1}},
        ReplyCase{"LeftArrow",
                  0,
                  "",
                  {{"12\x1b[D", {S, P + "1"}, {2, 23}}, {"3", {S, P + "13"}, {2, 24}}},
                  {S, P + "13", "reply 13"},
                  {4, 1}},
        ReplyCase{"LeftArrowOfTheKeypadMode",
                  0,
                  "",
                  {{"12\x1bOD", {S, P + "1"}, {2, 23}}, {"3", {S, P + "13"}, {2, 24}}},
                  {S, P + "13", "reply 13"},
                  {4, 1}},
        ReplyCase{"ErasingAnEmptyReplyDoesNothing",
                  0,
                  "",
                  {{"\x7f\x1b[D\x08", {S, P}, {2, 22}}, {"7", {S, P + "7"}, {2, 23}}},
                  {S, P + "7", "reply 7"},
                  {4, 1}},
        ReplyCase{"EscErasesTheWholeReply",
                  0,
                  "",
                  {{"123", {S, P + "123"}, {2, 25}}, {"\x1b", {S, P}, {2, 22}}, {"4", {S, P + "4"}, {2, 23}}},
                  {S, P + "4", "reply 4"},
                  {4, 1}},
        ReplyCase{"EraseCrossesAWrappedRow",
                  57,
                  "",
                  {{"123", {S, L + "12", "3"}, {3, 2}},
                   {"\x7f\x7f", {S, L + "1"}, {2, 80}},
                   {"9", {S, L + "19"}, {3, 1}}},
                  // A reply that ends in the last column leaves a blank row.
                  {S, L + "19", "", "reply 19"},
                  {5, 1}},
        ReplyCase{"TabMovesToTheNextStopAndErasesOneCell",
                  0,
                  "",
                  {{"\t1", {S, P + "   1"}, {2, 26}}, {"\x7f\x7f", {S, P}, {2, 24}}, {"2", {S, P + "  2"}, {2, 25}}},
                  {S, P + "  2", "reply 2"},
                  {4, 1}},
        ReplyCase{"ARightArrowShowsAnEmptyCell",
                  0,
                  kShellRow,
                  {{"", {S, P + kShellRest}, {2, 22}}, {"5\x1b[C7", {S, P + "5 7" + kShellRest.substr(3)}, {2, 25}}},
                  {S, P + "5 7" + kShellRest.substr(3), "reply 5"},
                  {4, 1}},
        ReplyCase{"KeysWithoutACharacterReadAsZero",
                  0,
                  kShellRow,
                  {{"\x1bOP\x1b[H\x1b[3~\x1b[1;5C" "8", {S, P + "    8" + kShellRest.substr(5)}, {2, 27}}},
                  {S, P + "    8" + kShellRest.substr(5), "reply 0"},
                  {4, 1}},
        ReplyCase{"CtrlLClearsTheScreen",
                  0,
                  "",
                  {{"5\x0c", {}, {1, 1}}, {"6", {"6"}, {1, 2}}},
                  {"6", "reply 5"},
                  {3, 1}},
        ReplyCase{"ControlKeysAreCharacters",
                  0,
                  "",
                  {{"\x03\x1a\x13\x11\x16", {S, P + "♥→‼◄▬"}, {2, 27}}},
                  {S, P + "♥→‼◄▬", "reply 0"},
                  {4, 1}},
        ReplyCase{"TypedUnicodeShowsItsGlyph",
                  0,
                  "",
                  {{"é▓", {S, P + "é▓"}, {2, 24}}},
                  {S, P + "é▓", "reply 0"},
                  {4, 1}},
        // 59 cells on row 2, 80 on rows 3 and 4, the rest on row 5.
        ReplyCase{"TheReplyHoldsAt255Characters",
                  0,
                  "",
                  {{blanks(253) + "795", {S, P, "", "", blanks(34) + "79"}, {5, 37}},
                   {"\x7f" "4", {S, P, "", "", blanks(34) + "74"}, {5, 37}}},
                  {S, P, "", "", blanks(34) + "74", "reply 74"},
                  {7, 1}}),
    CaseName());

struct FailingReply {
  const char* name;
  friend void PrintTo(const FailingReply& c, std::ostream* out) { *out << c.name; }
  const char* reply;
  const char* report;
};

class ReplyThatDoesNotConvert : public PromptTest, public ::testing::WithParamInterface<FailingReply> {};

TEST_P(ReplyThatDoesNotConvert, EndsTheRunWithError6BelowAnEmptyLine) {
  ASSERT_TRUE(startPrompt()) << term().screenDump();
  term().writeKeys(std::string(GetParam().reply) + "\r");
  ASSERT_TRUE(expectCleanEnd());
  const std::string report = GetParam().report;
  awaitScreen({S, P + GetParam().reply, "", report}, {5, 1});
}

INSTANTIATE_TEST_SUITE_P(Overflows, ReplyThatDoesNotConvert,
                         ::testing::Values(FailingReply{"OutOfTheIntegerRange", "40000", "Error 6  at pgm-ctr: 200"},
                                           FailingReply{"BelowTheIntegerRange", "-32769", "Error 6  at pgm-ctr: 200"},
                                           FailingReply{"BeyondSinglePrecision", "1E39", "Error 6  at pgm-ctr: 100"}),
                         CaseName());

TEST_F(PromptTest, TheBreakKeyWhileWaitingEndsAtOnceAndDiscardsTypeAhead) {
  ASSERT_TRUE(startPrompt()) << term().screenDump();
  term().writeKeys("12");
  ASSERT_TRUE(awaitScreen({S, P + "12"}, {2, 24}));
  // Keys typed right after the break key are type-ahead the break throws away.
  term().writeKeys("\x1c" "34\r");
  ASSERT_TRUE(expectCleanEnd());
  // Nothing more is written: no echo, no reply line, no report.
  awaitScreen({S, P + "12"}, {3, 1});
  EXPECT_EQ(term().keysLeftUnread(), 0u);
}

TEST_F(PromptTest, KeysTypedBeforeTheProgramStartsAreTheReply) {
  PtyOptions options;
  options.shellText = kShellLine + "\r\n";
  // Echoed by the terminal while the shell still has it, as a user typing ahead sees it.
  options.keysTypedBeforeStart = "8\r";
  play({"prompt"}, options);
  ASSERT_TRUE(expectCleanEnd());
  awaitScreen({S, "8", P + "8", "reply 8"}, {5, 1});
}

TEST_F(PromptTest, KeysTypedWhileTheProgramWorksAreTheReply) {
  PtyOptions options;
  options.shellText = kShellLine + "\r\n";
  play({"prompt-after-typing"}, options);
  ASSERT_TRUE(waitShown("type now"));
  // The program reads no key until its prompt is shown.
  term().writeKeys("9\r");
  ASSERT_TRUE(expectCleanEnd());
  awaitScreen({S, "type now", P + "9", "reply 9"}, {5, 1});
}

TEST_F(PromptTest, AOneMebibytePasteIsReadToItsEnd) {
  ASSERT_TRUE(startPrompt()) << term().screenDump();
  const std::string piece = "paste é▓\x1b[C\x1bOP ";
  std::string paste = "7 ";
  while (paste.size() < (1u << 20)) paste += piece;
  term().writeKeys(paste + "\r");
  ASSERT_TRUE(expectCleanEnd(std::chrono::seconds(60)));
  EXPECT_EQ(term().row(2).substr(0, P.size() + 13), P + "7 paste é▓") << term().screenDump();
  EXPECT_TRUE(term().screenShows("reply 7")) << term().screenDump();
}

}  // namespace
}  // namespace herd::terminal

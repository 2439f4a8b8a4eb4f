#include "console/TextConsole.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "unit/FakePlatform.hpp"

namespace herd {
namespace {

using testing::RecordingDisplay;

// Thrown where a pending break would have ended the run.
struct BreakHonoured {};
// Thrown where a run-time error would have been reported.
struct ErrorRaised {
  std::uint16_t error;
  std::uint32_t position;
};

class FakeHooks final : public ConsoleHooks {
 public:
  void honourBreak() override {
    ++breakChecks;
    if (breakPending) {
      breakPending = false;
      throw BreakHonoured{};
    }
  }
  [[noreturn]] void raiseError(std::uint16_t error, std::uint32_t position) override {
    throw ErrorRaised{error, position};
  }
  void raiseNumericError(std::uint16_t) override {}
  void statementEndCheck(std::uint32_t) override {}

  bool breakPending = false;
  int breakChecks = 0;
};

class ConsoleFixture {
 protected:
  int countEvents(const std::string& prefix) const {
    return static_cast<int>(std::count_if(display.events.begin(), display.events.end(),
                                          [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
  }
  // The characters of a row, columns 1 to W, without trailing blanks.
  std::string rowText(int row) const {
    std::string text;
    for (int c = 1; c <= console.width(); ++c) text.push_back(static_cast<char>(console.cell(row, c).character));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  // Nothing lies outside rows 1-25 and columns 1-W: the cells past W stay
  // blank in attribute 7 and cell() refuses every position outside.
  void expectNothingOutsideTheGrid() const {
    const int w = console.width();
    for (int r = 1; r <= kRows; ++r)
      for (int c = w + 1; c <= kMaxColumns; ++c)
        EXPECT_EQ(console.state().cells[r - 1][c - 1], Cell{}) << "row " << r << " column " << c;
    for (auto [r, c] : {std::pair{0, 1}, {kRows + 1, 1}, {1, 0}, {1, w + 1}, {kRows, w + 1}, {-1, -1}})
      EXPECT_THROW(console.cell(r, c), std::out_of_range) << "row " << r << " column " << c;
    EXPECT_NO_THROW(console.cell(kRows, w));
  }

  RecordingDisplay display;
  FakeHooks hooks;
  TextConsole console{display, hooks};
};

std::string repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }
// The bytes first..last in order.
std::string byteRun(int first, int last) {
  std::string s;
  for (int b = first; b <= last; ++b) s.push_back(static_cast<char>(b));
  return s;
}
// `text` starting at column `from` of a row.
std::string at(int from, const std::string& text) { return repeat(' ', from - 1) + text; }

const std::string kBlock(1, static_cast<char>(kBlockCharacter));

// ---------------------------------------------------------------- the table

struct Operation {
  enum Kind { Write, Put, EndLine, MoveTo, Clear };
  Kind kind;
  std::string text{};
  int n = 0;
  int times = 1;
};
Operation write(std::string text) { return {Operation::Write, std::move(text)}; }
Operation put(std::string text) { return {Operation::Put, std::move(text)}; }
Operation endLine(int times = 1) { return {Operation::EndLine, {}, 0, times}; }
Operation moveTo(int n) { return {Operation::MoveTo, {}, n}; }
Operation clear() { return {Operation::Clear}; }

struct ScreenCase {
  const char* name;
  int width;
  int startRow;
  int startColumn;
  std::vector<Operation> operations;
  // Row number and its characters from column 1; every row not listed is blank.
  std::vector<std::pair<int, std::string>> rows;
  int row;
  int column;
  bool deferred = false;
  int scrolls = 0;
  int clears = 0;
  int tones = 0;
};

class ScreenTest : public ConsoleFixture, public ::testing::TestWithParam<ScreenCase> {
 protected:
  void play(const Operation& op) {
    for (int i = 0; i < op.times; ++i) {
      switch (op.kind) {
        case Operation::Write: console.writeText(op.text); break;
        case Operation::Put: console.putText(op.text); break;
        case Operation::EndLine: console.endLine(); break;
        case Operation::MoveTo: console.moveToColumn(static_cast<std::int16_t>(op.n)); break;
        case Operation::Clear: console.clearScreen(); break;
      }
    }
  }
};

TEST_P(ScreenTest, LeavesTheScreenCursorAndScrollAsTheRulesSay) {
  const ScreenCase& c = GetParam();
  console.open(c.width, c.startRow, c.startColumn, {});
  for (const Operation& op : c.operations) play(op);

  for (int r = 1; r <= kRows; ++r) {
    auto listed = std::find_if(c.rows.begin(), c.rows.end(), [r](const auto& row) { return row.first == r; });
    EXPECT_EQ(rowText(r), listed == c.rows.end() ? std::string{} : listed->second) << "row " << r;
  }
  EXPECT_EQ(console.row(), c.row);
  EXPECT_EQ(console.column(), c.column);
  EXPECT_EQ(console.deferredScroll(), c.deferred);
  EXPECT_EQ(countEvents("scroll"), c.scrolls);
  EXPECT_EQ(countEvents("clear"), c.clears);
  EXPECT_EQ(countEvents("tone"), c.tones);
  expectNothingOutsideTheGrid();
}

// Every byte value once: 0-6 glyphs, 7 a tone, 8 a glyph, 9 a tab to column
// 17, 10 down a row, 11 home, 12 a clear, 13 down to row 2, 14-27 glyphs,
// 28-31 right, left, up, down back to row 2 column 15, then 32-255 glyphs.
const std::string kEveryByte = byteRun(0, 255);
// 32,767 bytes: every byte value 127 times and then 0-254; each round
// clears the screen, and the last one leaves what one round leaves but 255.
std::string everyByteRepeated() {
  std::string s;
  while (s.size() < kMaxTextLength) s += kEveryByte;
  s.resize(kMaxTextLength);
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScreenTest,
    ::testing::Values(
        // line ends and scrolling
        ScreenCase{"LineEndsAfterAClearStopOnRow24", 80, 10, 30, {write("old"), clear(), endLine(23)}, {}, 24, 1,
                   false, 0, 1},
        ScreenCase{"The24thLineEndScrollsOnce", 80, 1, 1,
                   {clear(), endLine(), write("second"), endLine(22), write("last"), endLine()},
                   {{1, "second"}, {23, "last"}}, 24, 1, false, 1, 1},
        ScreenCase{"FullRowThenLineEndLeavesOneBlankRow", 80, 5, 1, {write(repeat('a', 80)), endLine()},
                   {{5, repeat('a', 80)}}, 7, 1},
        ScreenCase{"FullRow24ThenLineEndScrollsTwice", 80, 24, 1, {write(repeat('a', 80)), endLine()},
                   {{22, repeat('a', 80)}}, 24, 1, false, 2},
        ScreenCase{"LineEndOnRow24KeepsRow25", 80, 25, 1, {write("status"), put("\x1e"), write("x"), endLine()},
                   {{23, at(7, "x")}, {25, "status"}}, 24, 1, false, 1},
        ScreenCase{"LineFeedFromRow25ScrollsTheWindow", 80, 25, 1, {write("s"), put("\n")}, {{25, "s"}}, 24, 1,
                   false, 1},
        ScreenCase{"CarriageReturnMidRow", 80, 5, 10, {write("\r")}, {}, 6, 1},
        // the fit rule
        ScreenCase{"RowWidthTextAtColumn2StartsANewRow", 80, 5, 2, {write(repeat('a', 80))}, {{6, repeat('a', 80)}},
                   7, 1},
        ScreenCase{"Text79AtColumn2EndsInColumn80AndWraps", 80, 5, 2, {write(repeat('a', 79))},
                   {{5, at(2, repeat('a', 79))}}, 6, 1},
        ScreenCase{"TextLongerThanARowWrapsWithoutALineEnd", 80, 5, 40,
                   {write(repeat('a', 41) + repeat('b', 59))}, {{5, at(40, repeat('a', 41))}, {6, repeat('b', 59)}}, 6,
                   60},
        ScreenCase{"BlockAtColumn80Fits", 80, 5, 80, {write(kBlock)}, {{5, at(80, kBlock)}}, 6, 1},
        ScreenCase{"BlockAtColumn80OfRow24OwesAScroll", 80, 24, 80, {write(kBlock)}, {{24, at(80, kBlock)}}, 24, 80,
                   true},
        ScreenCase{"OwedScrollIsCarriedOutByTheNextText", 80, 24, 80, {write(kBlock), write("next")},
                   {{23, at(80, kBlock)}, {24, "next"}}, 24, 5, false, 1},
        ScreenCase{"RowWidthTextWhileAScrollIsOwedGetsNoLineEnd", 80, 24, 1,
                   {write(repeat('a', 80)), write(repeat('b', 80))}, {{23, repeat('a', 80)}, {24, repeat('b', 80)}},
                   24, 80, true, 1},
        ScreenCase{"EmptyTextAtColumn80WritesNothing", 80, 5, 80, {write("")}, {}, 5, 80},
        ScreenCase{"EmptyTextsKeepAnOwedScroll", 80, 24, 1, {write(repeat('a', 80)), write(""), put("")},
                   {{24, repeat('a', 80)}}, 24, 80, true},
        ScreenCase{"PutTextHasNoFitRule", 80, 5, 75, {put(repeat('a', 10))}, {{5, at(75, repeat('a', 6))}, {6, "aaaa"}},
                   6, 5},
        ScreenCase{"PutTextPastRow24ScrollsAtOnce", 80, 24, 79, {put("abc")}, {{23, at(79, "ab")}, {24, "c"}}, 24, 2,
                   false, 1},
        // row 25
        ScreenCase{"TextEndingInColumn80OfRow25OwesAScrollOnRow24", 80, 25, 79, {write("ab")}, {{25, at(79, "ab")}},
                   24, 80, true},
        ScreenCase{"OwedScrollFromRow25KeepsRow25", 80, 25, 79, {write("ab"), write("c")},
                   {{24, "c"}, {25, at(79, "ab")}}, 24, 2, false, 1},
        ScreenCase{"PutTextOnRow25WrapsIntoRow24", 80, 25, 75, {put("abcdefghij")},
                   {{24, "ghij"}, {25, at(75, "abcdef")}}, 24, 5, false, 1},
        ScreenCase{"FitRuleOnRow25ScrollsToRow24", 80, 25, 75, {write("abcdefghij")}, {{24, "abcdefghij"}}, 24, 11,
                   false, 1},
        ScreenCase{"CursorDownNeverReachesRow25", 80, 23, 5, {write("\x1f\x1f\x1fx")}, {{24, at(5, "x")}}, 24, 6},
        // moveToColumn
        ScreenCase{"MoveTo78FromColumn79StartsANewRow", 80, 5, 1, {write(repeat('x', 78)), moveTo(78)},
                   {{5, repeat('x', 78)}}, 6, 78},
        ScreenCase{"MoveToTheCursorColumnStartsANewRow", 80, 5, 1, {write("abcd"), moveTo(5)}, {{5, "abcd"}}, 6, 5},
        ScreenCase{"MoveTo1AtColumn1LeavesAnEmptyRow", 80, 5, 1, {moveTo(1), write("x")}, {{6, "x"}}, 6, 2},
        ScreenCase{"MoveToWithAnOwedScrollScrollsOnceAndNoLineEnd", 80, 24, 1, {write(repeat('a', 80)), moveTo(10)},
                   {{23, repeat('a', 80)}}, 24, 10, false, 1},
        ScreenCase{"MoveToOnRow24StartsTheNewRowByScrolling", 80, 24, 1, {write("abc"), moveTo(2), write("x")},
                   {{23, "abc"}, {24, at(2, "x")}}, 24, 3, false, 1},
        // clearScreen
        ScreenCase{"ClearBlanksAll25Rows", 80, 25, 1, {write("status"), put("\x0b"), write("top"), clear()}, {}, 1, 1,
                   false, 0, 1},
        ScreenCase{"ClearDropsAnOwedScroll", 80, 24, 1, {write(repeat('a', 80)), clear()}, {}, 1, 1, false, 0, 1},
        // tabs
        ScreenCase{"TabAtColumn1WritesEightSpaces", 80, 5, 1, {write("\tx")}, {{5, at(9, "x")}}, 5, 10},
        ScreenCase{"TabAtColumn75MovesToTheNextRow", 80, 5, 75, {write("\tx")}, {{6, "x"}}, 6, 2},
        ScreenCase{"TabRunEndingOnRow24OwesAScroll", 80, 24, 75, {write("\t")}, {}, 24, 80, true},
        ScreenCase{"TabStopOnRow24ScrollsBeforeTheNextByteOfTheText", 80, 24, 1, {write(repeat('p', 74) + "\ty")},
                   {{23, repeat('p', 74)}, {24, "y"}}, 24, 2, false, 1},
        ScreenCase{"TabRunEndingOnRow25OwesAScrollOnRow24", 80, 25, 75, {write("\t")}, {}, 24, 80, true},
        // the other control bytes, and bytes that are only glyphs
        ScreenCase{"BackspaceAndEscapeAreGlyphs", 80, 5, 1, {write("a\x08" "b\x1b")}, {{5, "a\x08" "b\x1b"}}, 5, 5},
        ScreenCase{"ToneKeepsTheCursorAndWritesNothing", 80, 5, 5, {write("\x07")}, {}, 5, 5, false, 0, 0, 1},
        ScreenCase{"HomeFromAnywhere", 80, 20, 30, {write("\x0b")}, {}, 1, 1},
        ScreenCase{"FormFeedClearsAndGoesOnAtHome", 80, 10, 10, {write("abc\x0c" "d")}, {{1, "d"}}, 1, 2, false, 0, 1},
        ScreenCase{"RightMidRow", 80, 5, 10, {write("\x1c")}, {}, 5, 11},
        ScreenCase{"RightFromColumn80GoesToTheNextRow", 80, 5, 80, {write("\x1c")}, {}, 6, 1},
        ScreenCase{"RightAtColumn80OfRow24Stays", 80, 24, 80, {write("\x1c")}, {}, 24, 80},
        ScreenCase{"RightAtColumn80OfRow25Stays", 80, 25, 80, {write("\x1c")}, {}, 25, 80},
        ScreenCase{"LeftAtHomeStays", 80, 1, 1, {write("\x1d")}, {}, 1, 1},
        ScreenCase{"LeftFromColumn1GoesToTheEndOfTheRowAbove", 80, 5, 1, {write("\x1d")}, {}, 4, 80},
        ScreenCase{"LeftFromColumn1OfRow25GoesToRow24", 80, 25, 1, {write("\x1d")}, {}, 24, 80},
        ScreenCase{"UpOnRow1Stays", 80, 1, 5, {write("\x1e")}, {}, 1, 5},
        ScreenCase{"UpFromRow25", 80, 25, 5, {write("\x1e")}, {}, 24, 5},
        ScreenCase{"DownOnRow24Stays", 80, 24, 5, {write("\x1f")}, {}, 24, 5},
        ScreenCase{"DownOnRow25Stays", 80, 25, 5, {write("\x1f")}, {}, 25, 5},
        ScreenCase{"ControlByteCarriesOutAnOwedScrollFirst", 80, 24, 1, {write(repeat('a', 80)), put("\x0b")},
                   {{23, repeat('a', 80)}}, 1, 1, false, 1},
        ScreenCase{"EveryByteValue", 80, 1, 1, {write(kEveryByte)},
                   {{2, byteRun(14, 27) + byteRun(32, 97)}, {3, byteRun(98, 177)}, {4, byteRun(178, 255)}}, 4, 79,
                   false, 0, 1, 1},
        ScreenCase{"EveryByteValueOn40Columns", 40, 1, 1, {write(kEveryByte)},
                   {{2, byteRun(14, 27) + byteRun(32, 57)},
                    {3, byteRun(58, 97)},
                    {4, byteRun(98, 137)},
                    {5, byteRun(138, 177)},
                    {6, byteRun(178, 217)},
                    {7, byteRun(218, 255)}},
                   7, 39, false, 0, 1, 1},
        ScreenCase{"LongestTextOfEveryByteValue", 80, 1, 1, {write(everyByteRepeated())},
                   {{2, byteRun(14, 27) + byteRun(32, 97)}, {3, byteRun(98, 177)}, {4, byteRun(178, 254)}}, 4, 78,
                   false, 0, 128, 128},
        // 40 columns
        ScreenCase{"Text50On40ColumnsNeverGetsALineEnd", 40, 5, 10, {write(repeat('a', 31) + repeat('b', 19))},
                   {{5, at(10, repeat('a', 31))}, {6, repeat('b', 19)}}, 6, 20},
        ScreenCase{"RowWidthTextAtColumn2On40Columns", 40, 5, 2, {write(repeat('a', 40))}, {{6, repeat('a', 40)}}, 7,
                   1},
        ScreenCase{"FullRow24On40ColumnsOwesAScroll", 40, 24, 1, {write(repeat('a', 40))}, {{24, repeat('a', 40)}},
                   24, 40, true},
        ScreenCase{"TabAtColumn33On40ColumnsMovesToTheNextRow", 40, 5, 33, {write("\tx")}, {{6, "x"}}, 6, 2},
        ScreenCase{"LeftFromColumn1On40Columns", 40, 5, 1, {write("\x1d")}, {}, 4, 40},
        ScreenCase{"RightFromColumn40GoesToTheNextRow", 40, 5, 40, {write("\x1c")}, {}, 6, 1},
        // open takes the cursor into the grid
        ScreenCase{"OpenClampsACursorAboveTheGrid", 80, 0, 0, {}, {}, 1, 1},
        ScreenCase{"OpenClampsACursorBelowTheGrid", 80, 30, 100, {}, {}, 25, 80},
        ScreenCase{"OpenClampsTheColumnTo40", 40, 3, 60, {}, {}, 3, 40}),
    [](const ::testing::TestParamInfo<ScreenCase>& param) { return std::string(param.param.name); });

// ------------------------------------------------------- long glyph texts

struct LongTextCase {
  int width;
  int length;
  int scrolls;
  int row;
  int column;
  bool deferred;
};

// A byte of no control meaning, different for neighbouring positions.
char glyphAt(int i) { return static_cast<char>(32 + i % 223); }

class LongTextTest : public ConsoleFixture, public ::testing::TestWithParam<LongTextCase> {};

TEST_P(LongTextTest, WrapsAndScrollsSoTheLastRowsOfTheTextStay) {
  const LongTextCase& c = GetParam();
  std::string text;
  for (int i = 0; i < c.length; ++i) text.push_back(glyphAt(i));
  console.open(c.width, 1, 1, {});
  console.writeText(text);

  // Rows of the text, W bytes each; the screen shows the last 24 of them.
  const int textRows = (c.length + c.width - 1) / c.width;
  const int firstShown = std::max(0, textRows - kScrollRows);
  for (int r = 1; r <= kScrollRows; ++r) {
    const int textRow = firstShown + r - 1;
    for (int col = 1; col <= c.width; ++col) {
      const int i = textRow * c.width + col - 1;
      const char expected = i < c.length ? glyphAt(i) : ' ';
      ASSERT_EQ(static_cast<char>(console.cell(r, col).character), expected) << "row " << r << " column " << col;
    }
  }
  EXPECT_EQ(rowText(kRows), "");
  EXPECT_EQ(countEvents("scroll"), c.scrolls);
  EXPECT_EQ(console.row(), c.row);
  EXPECT_EQ(console.column(), c.column);
  EXPECT_EQ(console.deferredScroll(), c.deferred);
  expectNothingOutsideTheGrid();
}

INSTANTIATE_TEST_SUITE_P(Table, LongTextTest,
                         ::testing::Values(LongTextCase{80, 24 * 80, 0, 24, 80, true},
                                           LongTextCase{80, 24 * 80 + 1, 1, 24, 2, false},
                                           LongTextCase{80, 32767, 386, 24, 48, false},
                                           LongTextCase{40, 24 * 40, 0, 24, 40, true},
                                           LongTextCase{40, 32767, 796, 24, 8, false}));

// ------------------------------------------------------- moveToColumn targets

struct MoveCase {
  int width;
  int n;
  int fromColumn;
  bool newRow;
  int column;
};

class MoveToColumnTest : public ConsoleFixture, public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveToColumnTest, WritesSpacesUpToTheTargetColumn) {
  const MoveCase& c = GetParam();
  console.open(c.width, 5, c.fromColumn, {});
  // The spaces take the current attribute, which shows exactly which cells
  // they went to.
  constexpr std::uint8_t kMarked = 0x1F;
  console.setAttribute(kMarked);
  console.moveToColumn(static_cast<std::int16_t>(c.n));

  const int row = c.newRow ? 6 : 5;
  const int firstSpace = c.newRow ? 1 : c.fromColumn;
  EXPECT_EQ(console.row(), row);
  EXPECT_EQ(console.column(), c.column);
  for (int r : {5, 6})
    for (int col = 1; col <= c.width; ++col) {
      const bool space = r == row && col >= firstSpace && col < c.column;
      EXPECT_EQ(console.cell(r, col).attribute, space ? kMarked : kDefaultAttribute) << "row " << r << " column " << col;
    }
  EXPECT_TRUE(display.events.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, MoveToColumnTest,
                         ::testing::Values(MoveCase{80, 78, 1, false, 78}, MoveCase{80, 80, 1, false, 80},
                                           MoveCase{80, 81, 1, true, 1}, MoveCase{80, 85, 1, false, 5},
                                           MoveCase{80, 85, 5, true, 5}, MoveCase{80, 256, 1, false, 16},
                                           MoveCase{80, 257, 3, true, 1}, MoveCase{80, 0, 3, true, 1},
                                           MoveCase{80, -3, 3, true, 1}, MoveCase{80, 300, 3, true, 1},
                                           MoveCase{80, -32768, 3, true, 1}, MoveCase{80, 32767, 3, true, 1},
                                           MoveCase{80, 78, 79, true, 78}, MoveCase{80, 10, 4, false, 10},
                                           MoveCase{40, 78, 1, false, 38}, MoveCase{40, 40, 1, false, 40},
                                           MoveCase{40, 41, 2, true, 1}, MoveCase{40, 256, 1, false, 16}));

// ------------------------------------------------------------- charText

struct CharTextCase {
  int code;
  bool makesText;
};

class CharTextTest : public ConsoleFixture, public ::testing::TestWithParam<CharTextCase> {};

TEST_P(CharTextTest, MakesTheOneByteTextOrRaisesError5) {
  const CharTextCase& c = GetParam();
  const auto code = static_cast<std::int16_t>(c.code);
  if (c.makesText) {
    const Text text = console.charText(code);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(byteAt(text, 0), c.code);
    // The text stays valid after later calls.
    console.charText(static_cast<std::int16_t>(255 - c.code));
    EXPECT_EQ(byteAt(text, 0), c.code);
    return;
  }
  for (std::uint32_t position : {kCharTextPosition, 4321u}) {
    try {
      console.charText(code, position);
      ADD_FAILURE() << "charText(" << c.code << ") made a text";
    } catch (const ErrorRaised& e) {
      EXPECT_EQ(e.error, 5);
      EXPECT_EQ(e.position, position);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CharTextTest,
                         ::testing::Values(CharTextCase{178, true}, CharTextCase{0, true}, CharTextCase{255, true},
                                           CharTextCase{256, false}, CharTextCase{-1, false},
                                           CharTextCase{-32768, false}, CharTextCase{32767, false}));

// ---------------------------------------------------------- the break check

class BreakTest : public ConsoleFixture, public ::testing::Test {};

TEST_F(BreakTest, WriteTextHonoursAPendingBreakBeforeWritingAnything) {
  console.open(kMaxColumns, 24, 1, {});
  console.writeText(repeat('a', 80));  // leaves a scroll owed
  const ConsoleState before = console.state();
  const auto eventsBefore = display.events;

  for (const char* text : {"", "x", "\x0c", "\t"}) {
    hooks.breakPending = true;
    EXPECT_THROW(console.writeText(text), BreakHonoured) << "text " << ::testing::PrintToString(text);
    EXPECT_EQ(console.state(), before);
    EXPECT_EQ(display.events, eventsBefore);
  }
}

TEST_F(BreakTest, OnlyWriteTextLooksForABreak) {
  console.open(kMaxColumns, 5, 1, {});
  hooks.breakPending = true;
  console.putText("abc");
  console.endLine();
  console.moveToColumn(5);
  console.clearScreen();
  console.charText(65);
  EXPECT_EQ(hooks.breakChecks, 0);
  EXPECT_THROW(console.writeText(""), BreakHonoured);
  EXPECT_EQ(hooks.breakChecks, 1);
}

// ------------------------------------------------------ attribute and events

class AttributeTest : public ConsoleFixture, public ::testing::Test {};

TEST_F(AttributeTest, EveryCellPutOrBlankedTakesTheCurrentAttribute) {
  constexpr std::uint8_t kBlue = 0x1E;
  console.open(kMaxColumns, 23, 1, {});
  console.writeText("old");
  console.setAttribute(kBlue);
  console.writeText("new\t");
  console.moveToColumn(20);
  console.endLine();  // row 24
  console.endLine();  // scrolls: row 24 blanked in the new attribute

  EXPECT_EQ(console.cell(22, 1), (Cell{'o', kDefaultAttribute}));
  EXPECT_EQ(console.cell(22, 4), (Cell{'n', kBlue}));
  EXPECT_EQ(console.cell(22, 8), (Cell{' ', kBlue}));   // tab space
  EXPECT_EQ(console.cell(22, 19), (Cell{' ', kBlue}));  // moveToColumn space
  EXPECT_EQ(console.cell(22, 20), (Cell{' ', kDefaultAttribute}));
  EXPECT_EQ(console.cell(23, 1), (Cell{' ', kDefaultAttribute}));
  for (int col = 1; col <= kMaxColumns; ++col) EXPECT_EQ(console.cell(24, col), (Cell{' ', kBlue})) << col;
  EXPECT_EQ(console.cell(25, 1), (Cell{' ', kDefaultAttribute}));
  EXPECT_EQ(display.events, (std::vector<std::string>{"scroll 30"}));
}

TEST_F(AttributeTest, AClearOn40ColumnsBlanksOnlyTheGridInTheCurrentAttribute) {
  constexpr std::uint8_t kRed = 0x4F;
  console.open(40, 1, 1, {});
  console.setAttribute(kRed);
  console.clearScreen();
  for (int r = 1; r <= kRows; ++r) EXPECT_EQ(console.cell(r, 40), (Cell{' ', kRed})) << r;
  EXPECT_EQ(display.events, (std::vector<std::string>{"clear 79"}));
  expectNothingOutsideTheGrid();
}

TEST_F(AttributeTest, TheDisplayHearsScrollsClearsAndTonesInTheOrderMade) {
  console.open(kMaxColumns, 24, 1, {});
  console.writeText(repeat('a', 80));
  console.putText("\x07\x0c\x07");
  console.setAttribute(0x70);
  console.endLine();
  console.moveToColumn(1);
  console.putText("\x0c");
  EXPECT_EQ(display.events, (std::vector<std::string>{"scroll 7", "tone", "clear 7", "tone", "clear 112"}));
}

// ------------------------------------------------------------ open and adopt

class LifecycleTest : public ConsoleFixture, public ::testing::Test {};

TEST_F(LifecycleTest, OpenKeepsTheScreenAndResetsEverythingElse) {
  const AdapterSettings settings{Switch::Yes, Switch::No, Switch::NotSet};
  console.open(kMaxColumns, 24, 1, {});
  console.writeText(repeat('a', 80));
  console.setAttribute(0x1F);
  console.setCursorShown(true);
  console.close();
  EXPECT_FALSE(console.isOpen());
  EXPECT_EQ(rowText(24), repeat('a', 80));

  console.open(kMaxColumns, 3, 4, settings);
  EXPECT_TRUE(console.isOpen());
  EXPECT_EQ(rowText(24), repeat('a', 80));
  EXPECT_EQ(console.row(), 3);
  EXPECT_EQ(console.column(), 4);
  EXPECT_FALSE(console.deferredScroll());
  EXPECT_FALSE(console.cursorShown());
  EXPECT_EQ(console.state().attribute, kDefaultAttribute);
  EXPECT_EQ(console.adapterSettings().cgaSnowCheck, Switch::Yes);
  EXPECT_EQ(console.adapterSettings().hercules, Switch::No);
  EXPECT_TRUE(display.events.empty());
}

TEST_F(LifecycleTest, AnAdoptedConsoleGoesOnExactlyAsTheOneHandedOver) {
  console.open(40, 24, 1, {});
  console.setAttribute(0x2A);
  console.setCursorShown(true);
  console.writeText(repeat('a', 40));  // leaves a scroll owed

  RecordingDisplay moduleDisplay;
  FakeHooks moduleHooks;
  TextConsole module(moduleDisplay, moduleHooks);
  const AdapterSettings settings{Switch::No, Switch::Yes, Switch::Yes};
  module.adopt(console.state(), settings);
  EXPECT_TRUE(module.isOpen());
  EXPECT_EQ(module.state(), console.state());
  EXPECT_EQ(module.adapterSettings().herculesInColor, Switch::Yes);

  console.writeText("go on");
  module.writeText("go on");
  EXPECT_EQ(module.state(), console.state());
  EXPECT_EQ(moduleDisplay.events, (std::vector<std::string>{"scroll 42"}));
}

TEST_F(LifecycleTest, AdoptKeepsAStateThatBreaksTheGridInsideIt) {
  ConsoleState handed;
  handed.width = 40;
  handed.row = 40;
  handed.column = 0;
  handed.cells[0][60] = Cell{'x', 0x1F};
  console.adopt(handed, {});
  EXPECT_EQ(console.row(), 25);
  EXPECT_EQ(console.column(), 1);
  expectNothingOutsideTheGrid();

  handed.row = 3;
  handed.column = 7;
  handed.deferredScroll = true;
  console.adopt(handed, {});
  EXPECT_EQ(console.row(), 24);
  EXPECT_EQ(console.column(), 40);
}

}  // namespace
}  // namespace herd

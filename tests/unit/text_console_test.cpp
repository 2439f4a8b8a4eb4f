/*
 * Drives a TextConsole through its operations and compares the cells, the cursor, the owed scroll
 * and the events its display heard with tables of expected results. A fixture wires each console
 * to a recording display and to hooks that throw where a run would have ended, so a test can look
 * at the state left behind. A case opens or adopts a console first, since that sets the width and
 * the cursor, and then plays its steps in order. An owed scroll, left when a text ends in the last
 * column of row 24 or 25, is the state that most often carries over from one step to the next.
 */
#include "console/TextConsole.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "CaseNames.hpp"
#include "unit/FakePlatform.hpp"
#include "unit/ShownConsole.hpp"

namespace herd {
namespace {

using testing::RecordingDisplay;

// Thrown where a pending break would have ended the run.
struct BreakHonoured {};
// Thrown where a run-time error would have been reported.
struct ErrorRaised {
  std::uint16_t error;
  // The position exactly as the console passed it on, so a test can check that the caller's value
  // came through.
  std::uint32_t position;
};

// Turns the console's callbacks into C++ exceptions. Control leaves the console at the very point
// where the run would have stopped, and the test goes on to examine what had been changed by then.
class FakeHooks final : public ConsoleHooks {
 public:
  // The check is counted even when no break is pending, which lets a test prove that an operation
  // made none. The flag is cleared before the throw, so one pending break is honoured once and a
  // test must set it again for the next.
  void honourBreak() override {
    ++breakChecks;
    if (breakPending) {
      breakPending = false;
      throw BreakHonoured{};
    }
  }
  // Fails a test that gets here, as the exception is caught by none of them.
  [[noreturn]] void endOfInput() override { throw std::logic_error("the console never waits for a key"); }
  // Throwing also keeps the promise not to return, so the code after a raised error in the console
  // is never reached.
  [[noreturn]] void raiseError(std::uint16_t error, std::uint32_t position) override {
    throw ErrorRaised{error, position};
  }
  // These two do nothing and record nothing, so no test here can tell whether they were called.
  void raiseNumericError(std::uint16_t) override {}
  void statementEndCheck(std::uint32_t) override {}

  bool breakPending = false;
  int breakChecks = 0;
};

// Has no test base class of its own, so it can be combined with a plain test as well as with a
// test for any parameter type.
class ConsoleFixture {
 protected:
  // An event may carry an attribute after its name, as in "scroll 30", so only the beginning is
  // compared. Searching backwards from position 0 can match nowhere but at the start.
  int countEvents(const std::string& prefix) const {
    return static_cast<int>(std::count_if(display.events.begin(), display.events.end(),
                                          [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
  }
  // The characters of a row, columns 1 to W, without trailing blanks.
  std::string rowText(int row) const {
    std::string text;
    for (int c = 1; c <= console.width(); ++c) text.push_back(static_cast<char>(console.cell(row, c).character));
    // In a blank row nothing is found, and npos + 1 wraps to 0, so the whole text is erased and
    // the result is empty. Spaces written at the end of a row are lost here too; tests that care
    // about them look at the cells' attributes.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  // Nothing lies outside rows 1-25 and columns 1-W: the cells past W stay
  // blank in attribute 7 and cell() refuses every position outside.
  void expectNothingOutsideTheGrid() const {
    const int w = console.width();
    // Reads the stored cells with indexes from 0, because cell() refuses columns past W. On a
    // console of full width the inner loop has nothing to visit.
    for (int r = 1; r <= kRows; ++r)
      for (int c = w + 1; c <= kMaxColumns; ++c)
        EXPECT_EQ(console.state().cells[r - 1][c - 1], Cell{}) << "row " << r << " column " << c;
    // One position beyond each edge, then two where both coordinates matter. The last corner,
    // checked after the loop, has to be accepted, so a limit that is one too strict is noticed as
    // well.
    for (auto [r, c] : {std::pair{0, 1}, {kRows + 1, 1}, {1, 0}, {1, w + 1}, {kRows, w + 1}, {-1, -1}})
      EXPECT_THROW(console.cell(r, c), std::out_of_range) << "row " << r << " column " << c;
    EXPECT_NO_THROW(console.cell(kRows, w));
  }

  // Declared before the console, together with the hooks, because members are built in the order
  // of declaration and the console is made from both.
  RecordingDisplay display;
  FakeHooks hooks;
  TextConsole console = test::consoleShownOn(display, hooks);
};

// The count must not be negative: the cast would turn it into a huge size.
std::string repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }
// The bytes first..last in order.
std::string byteRun(int first, int last) {
  std::string s;
  // The counter is an int so that a run up to 255 ends; a byte would wrap to 0 and never pass it.
  for (int b = first; b <= last; ++b) s.push_back(static_cast<char>(b));
  return s;
}
// `text` starting at column `from` of a row.
std::string at(int from, const std::string& text) { return repeat(' ', from - 1) + text; }

const std::string kBlock(1, static_cast<char>(kBlockCharacter));

// ---------------------------------------------------------------- the table

struct Operation {
  // Write and Put are kept apart because writeText checks for a break and starts a new row for a
  // text that doesn't fit, while putText does neither.
  enum Kind { Write, Put, EndLine, MoveTo, Clear, Attribute };
  Kind kind;
  std::string text{};
  // The target column for MoveTo and the attribute for Attribute; the other kinds ignore it.
  int n = 0;
  // How often the step is played, so that 23 line ends need one entry.
  int times = 1;
};
Operation write(std::string text) { return {Operation::Write, std::move(text)}; }
Operation put(std::string text) { return {Operation::Put, std::move(text)}; }
Operation endLine(int times = 1) { return {Operation::EndLine, {}, 0, times}; }
Operation moveTo(int n) { return {Operation::MoveTo, {}, n}; }
Operation clear() { return {Operation::Clear}; }
Operation attribute(int a) { return {Operation::Attribute, {}, a}; }

// What is expected after the last step, with the place the console is opened at. The fields from
// deferred on have defaults, so a case that leaves them out still asserts that no scroll is owed
// and that no scroll, clear or tone took place. The cases name their fields, which has to be done
// in the order of declaration.
struct ScreenCase {
  const char* name;
  int width;
  int startRow;
  // Row and column may lie outside the grid; the last cases use this to show that open brings them
  // back to the nearest edge.
  int startColumn;
  std::vector<Operation> operations;
  // Row number and its characters from column 1; every row not listed is blank.
  std::vector<std::pair<int, std::string>> rows;
  int row;
  // With an owed scroll this is the last column, where the cursor waits, and not column 1 of the
  // next row.
  int column;
  bool deferred = false;
  int scrolls = 0;
  int clears = 0;
  int tones = 0;
};

// Stands outside the fixture because the tests of an awaited position play the same step on two
// consoles.
void play(TextConsole& console, const Operation& op) {
  for (int i = 0; i < op.times; ++i) {
    switch (op.kind) {
      case Operation::Write: console.writeText(op.text); break;
      case Operation::Put: console.putText(op.text); break;
      case Operation::EndLine: console.endLine(); break;
      case Operation::MoveTo: console.moveToColumn(static_cast<std::int16_t>(op.n)); break;
      case Operation::Clear: console.clearScreen(); break;
      case Operation::Attribute: console.setAttribute(static_cast<std::uint8_t>(op.n)); break;
    }
  }
}

class ScreenTest : public ConsoleFixture, public ::testing::TestWithParam<ScreenCase> {
 protected:
  // Qualified, because inside the class this member hides the free function of the same name.
  void play(const Operation& op) { herd::play(console, op); }
};

TEST_P(ScreenTest, LeavesTheScreenCursorAndScrollAsTheRulesSay) {
  const ScreenCase& c = GetParam();
  console.open(c.width, c.startRow, c.startColumn, {});
  for (const Operation& op : c.operations) play(op);

  // Goes over all rows and not just the listed ones, so a character left on a row that should be
  // blank fails the case.
  for (int r = 1; r <= kRows; ++r) {
    auto listed = std::find_if(c.rows.begin(), c.rows.end(), [r](const auto& row) { return row.first == r; });
    EXPECT_EQ(rowText(r), listed == c.rows.end() ? std::string{} : listed->second) << "row " << r;
  }
  EXPECT_EQ(console.row(), c.row);
  EXPECT_EQ(console.column(), c.column);
  EXPECT_EQ(console.deferredScroll(), c.deferred);
  // The events are counted over the whole case. They catch a scroll or clear that leaves the same
  // screen behind, such as scrolling rows that are blank anyway.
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
  // The loop stops at 128 copies, 32,768 bytes, and the resize cuts off the last one, a 255. Bytes
  // 7 and 12 come early in a round, so the cut one still has both, and the case expects 128 tones
  // and 128 clears.
  std::string s;
  while (s.size() < kMaxTextLength) s += kEveryByte;
  s.resize(kMaxTextLength);
  return s;
}

// Two traces help in reading the table. 80 characters at column 2 don't fit the 79 cells left, so
// row 5 stays blank, they fill row 6 and the cursor wraps to row 7; 100 characters at column 40
// can fit no row, so 41 go on row 5 and 59 on row 6, ending at column 60. A full row 24 owes a
// scroll; a line end then carries that out and scrolls once more for itself, so the text ends on
// row 22.
INSTANTIATE_TEST_SUITE_P(
    Table, ScreenTest,
    ::testing::Values(
        // line ends and scrolling
        ScreenCase{.name = "LineEndsAfterAClearStopOnRow24", .width = 80, .startRow = 10, .startColumn = 30,
                   .operations = {write("old"), clear(), endLine(23)}, .rows = {}, .row = 24, .column = 1,
                   .deferred = false, .scrolls = 0, .clears = 1},
        ScreenCase{.name = "The24thLineEndScrollsOnce", .width = 80, .startRow = 1, .startColumn = 1,
                   .operations = {clear(), endLine(), write("second"), endLine(22), write("last"), endLine()},
                   .rows = {{1, "second"}, {23, "last"}}, .row = 24, .column = 1, .deferred = false, .scrolls = 1,
                   .clears = 1},
        ScreenCase{.name = "FullRowThenLineEndLeavesOneBlankRow", .width = 80, .startRow = 5, .startColumn = 1,
                   .operations = {write(repeat('a', 80)), endLine()},
                   .rows = {{5, repeat('a', 80)}}, .row = 7, .column = 1},
        ScreenCase{.name = "FullRow24ThenLineEndScrollsTwice", .width = 80, .startRow = 24, .startColumn = 1,
                   .operations = {write(repeat('a', 80)), endLine()},
                   .rows = {{22, repeat('a', 80)}}, .row = 24, .column = 1, .deferred = false, .scrolls = 2},
        ScreenCase{.name = "LineEndOnRow24KeepsRow25", .width = 80, .startRow = 25, .startColumn = 1,
                   .operations = {write("status"), put("\x1e"), write("x"), endLine()},
                   .rows = {{23, at(7, "x")}, {25, "status"}}, .row = 24, .column = 1, .deferred = false, .scrolls = 1},
        ScreenCase{.name = "LineFeedFromRow25ScrollsTheWindow", .width = 80, .startRow = 25, .startColumn = 1,
                   .operations = {write("s"), put("\n")}, .rows = {{25, "s"}}, .row = 24, .column = 1,
                   .deferred = false, .scrolls = 1},
        ScreenCase{.name = "CarriageReturnMidRow", .width = 80, .startRow = 5, .startColumn = 10,
                   .operations = {write("\r")}, .rows = {}, .row = 6, .column = 1},
        // the fit rule
        ScreenCase{.name = "RowWidthTextAtColumn2StartsANewRow", .width = 80, .startRow = 5, .startColumn = 2,
                   .operations = {write(repeat('a', 80))}, .rows = {{6, repeat('a', 80)}},
                   .row = 7, .column = 1},
        ScreenCase{.name = "Text79AtColumn2EndsInColumn80AndWraps", .width = 80, .startRow = 5, .startColumn = 2,
                   .operations = {write(repeat('a', 79))},
                   .rows = {{5, at(2, repeat('a', 79))}}, .row = 6, .column = 1},
        ScreenCase{.name = "TextLongerThanARowWrapsWithoutALineEnd", .width = 80, .startRow = 5, .startColumn = 40,
                   .operations = {write(repeat('a', 41) + repeat('b', 59))},
                   .rows = {{5, at(40, repeat('a', 41))}, {6, repeat('b', 59)}}, .row = 6,
                   .column = 60},
        ScreenCase{.name = "BlockAtColumn80Fits", .width = 80, .startRow = 5, .startColumn = 80,
                   .operations = {write(kBlock)}, .rows = {{5, at(80, kBlock)}}, .row = 6, .column = 1},
        ScreenCase{.name = "BlockAtColumn80OfRow24OwesAScroll", .width = 80, .startRow = 24, .startColumn = 80,
                   .operations = {write(kBlock)}, .rows = {{24, at(80, kBlock)}}, .row = 24, .column = 80,
                   .deferred = true},
        ScreenCase{.name = "OwedScrollIsCarriedOutByTheNextText", .width = 80, .startRow = 24, .startColumn = 80,
                   .operations = {write(kBlock), write("next")},
                   .rows = {{23, at(80, kBlock)}, {24, "next"}}, .row = 24, .column = 5, .deferred = false,
                   .scrolls = 1},
        ScreenCase{.name = "RowWidthTextWhileAScrollIsOwedGetsNoLineEnd", .width = 80, .startRow = 24, .startColumn = 1,
                   .operations = {write(repeat('a', 80)), write(repeat('b', 80))},
                   .rows = {{23, repeat('a', 80)}, {24, repeat('b', 80)}},
                   .row = 24, .column = 80, .deferred = true, .scrolls = 1},
        ScreenCase{.name = "EmptyTextAtColumn80WritesNothing", .width = 80, .startRow = 5, .startColumn = 80,
                   .operations = {write("")}, .rows = {}, .row = 5, .column = 80},
        ScreenCase{.name = "EmptyTextsKeepAnOwedScroll", .width = 80, .startRow = 24, .startColumn = 1,
                   .operations = {write(repeat('a', 80)), write(""), put("")},
                   .rows = {{24, repeat('a', 80)}}, .row = 24, .column = 80, .deferred = true},
        ScreenCase{.name = "PutTextHasNoFitRule", .width = 80, .startRow = 5, .startColumn = 75,
                   .operations = {put(repeat('a', 10))}, .rows = {{5, at(75, repeat('a', 6))}, {6, "aaaa"}},
                   .row = 6, .column = 5},
        ScreenCase{.name = "PutTextPastRow24ScrollsAtOnce", .width = 80, .startRow = 24, .startColumn = 79,
                   .operations = {put("abc")}, .rows = {{23, at(79, "ab")}, {24, "c"}}, .row = 24, .column = 2,
                   .deferred = false, .scrolls = 1},
        // row 25
        ScreenCase{.name = "TextEndingInColumn80OfRow25OwesAScrollOnRow24", .width = 80, .startRow = 25,
                   .startColumn = 79, .operations = {write("ab")}, .rows = {{25, at(79, "ab")}},
                   .row = 24, .column = 80, .deferred = true},
        ScreenCase{.name = "OwedScrollFromRow25KeepsRow25", .width = 80, .startRow = 25, .startColumn = 79,
                   .operations = {write("ab"), write("c")},
                   .rows = {{24, "c"}, {25, at(79, "ab")}}, .row = 24, .column = 2, .deferred = false, .scrolls = 1},
        ScreenCase{.name = "PutTextOnRow25WrapsIntoRow24", .width = 80, .startRow = 25, .startColumn = 75,
                   .operations = {put("abcdefghij")},
                   .rows = {{24, "ghij"}, {25, at(75, "abcdef")}}, .row = 24, .column = 5, .deferred = false,
                   .scrolls = 1},
        ScreenCase{.name = "FitRuleOnRow25ScrollsToRow24", .width = 80, .startRow = 25, .startColumn = 75,
                   .operations = {write("abcdefghij")}, .rows = {{24, "abcdefghij"}}, .row = 24, .column = 11,
                   .deferred = false, .scrolls = 1},
        ScreenCase{.name = "CursorDownNeverReachesRow25", .width = 80, .startRow = 23, .startColumn = 5,
                   .operations = {write("\x1f\x1f\x1fx")}, .rows = {{24, at(5, "x")}}, .row = 24, .column = 6},
        // moveToColumn
        ScreenCase{.name = "MoveTo78FromColumn79StartsANewRow", .width = 80, .startRow = 5, .startColumn = 1,
                   .operations = {write(repeat('x', 78)), moveTo(78)},
                   .rows = {{5, repeat('x', 78)}}, .row = 6, .column = 78},
        ScreenCase{.name = "MoveToTheCursorColumnStartsANewRow", .width = 80, .startRow = 5, .startColumn = 1,
                   .operations = {write("abcd"), moveTo(5)}, .rows = {{5, "abcd"}}, .row = 6, .column = 5},
        ScreenCase{.name = "MoveTo1AtColumn1LeavesAnEmptyRow", .width = 80, .startRow = 5, .startColumn = 1,
                   .operations = {moveTo(1), write("x")}, .rows = {{6, "x"}}, .row = 6, .column = 2},
        ScreenCase{.name = "MoveToWithAnOwedScrollScrollsOnceAndNoLineEnd", .width = 80, .startRow = 24,
                   .startColumn = 1, .operations = {write(repeat('a', 80)), moveTo(10)},
                   .rows = {{23, repeat('a', 80)}}, .row = 24, .column = 10, .deferred = false, .scrolls = 1},
        ScreenCase{.name = "MoveToOnRow24StartsTheNewRowByScrolling", .width = 80, .startRow = 24, .startColumn = 1,
                   .operations = {write("abc"), moveTo(2), write("x")},
                   .rows = {{23, "abc"}, {24, at(2, "x")}}, .row = 24, .column = 3, .deferred = false, .scrolls = 1},
        // clearScreen
        ScreenCase{.name = "ClearBlanksAll25Rows", .width = 80, .startRow = 25, .startColumn = 1,
                   .operations = {write("status"), put("\x0b"), write("top"), clear()}, .rows = {}, .row = 1,
                   .column = 1,
                   .deferred = false, .scrolls = 0, .clears = 1},
        ScreenCase{.name = "ClearDropsAnOwedScroll", .width = 80, .startRow = 24, .startColumn = 1,
                   .operations = {write(repeat('a', 80)), clear()}, .rows = {}, .row = 1, .column = 1,
                   .deferred = false, .scrolls = 0, .clears = 1},
        // tabs
        ScreenCase{.name = "TabAtColumn1WritesEightSpaces", .width = 80, .startRow = 5, .startColumn = 1,
                   .operations = {write("\tx")}, .rows = {{5, at(9, "x")}}, .row = 5, .column = 10},
        ScreenCase{.name = "TabAtColumn75MovesToTheNextRow", .width = 80, .startRow = 5, .startColumn = 75,
                   .operations = {write("\tx")}, .rows = {{6, "x"}}, .row = 6, .column = 2},
        ScreenCase{.name = "TabRunEndingOnRow24OwesAScroll", .width = 80, .startRow = 24, .startColumn = 75,
                   .operations = {write("\t")}, .rows = {}, .row = 24, .column = 80, .deferred = true},
        ScreenCase{.name = "TabStopOnRow24ScrollsBeforeTheNextByteOfTheText", .width = 80, .startRow = 24,
                   .startColumn = 1, .operations = {write(repeat('p', 74) + "\ty")},
                   .rows = {{23, repeat('p', 74)}, {24, "y"}}, .row = 24, .column = 2, .deferred = false, .scrolls = 1},
        ScreenCase{.name = "TabRunEndingOnRow25OwesAScrollOnRow24", .width = 80, .startRow = 25, .startColumn = 75,
                   .operations = {write("\t")}, .rows = {}, .row = 24, .column = 80, .deferred = true},
        // the other control bytes, and bytes that are only glyphs
        ScreenCase{.name = "BackspaceAndEscapeAreGlyphs", .width = 80, .startRow = 5, .startColumn = 1,
                   .operations = {write("a\x08" "b\x1b")}, .rows = {{5, "a\x08" "b\x1b"}}, .row = 5, .column = 5},
        ScreenCase{.name = "ToneKeepsTheCursorAndWritesNothing", .width = 80, .startRow = 5, .startColumn = 5,
                   .operations = {write("\x07")}, .rows = {}, .row = 5, .column = 5, .deferred = false, .scrolls = 0,
                   .clears = 0, .tones = 1},
        ScreenCase{.name = "HomeFromAnywhere", .width = 80, .startRow = 20, .startColumn = 30,
                   .operations = {write("\x0b")}, .rows = {}, .row = 1, .column = 1},
        ScreenCase{.name = "FormFeedClearsAndGoesOnAtHome", .width = 80, .startRow = 10, .startColumn = 10,
                   .operations = {write("abc\x0c" "d")}, .rows = {{1, "d"}}, .row = 1, .column = 2, .deferred = false,
                   .scrolls = 0, .clears = 1},
        ScreenCase{.name = "RightMidRow", .width = 80, .startRow = 5, .startColumn = 10, .operations = {write("\x1c")},
                   .rows = {}, .row = 5, .column = 11},
        ScreenCase{.name = "RightFromColumn80GoesToTheNextRow", .width = 80, .startRow = 5, .startColumn = 80,
                   .operations = {write("\x1c")}, .rows = {}, .row = 6, .column = 1},
        ScreenCase{.name = "RightAtColumn80OfRow24Stays", .width = 80, .startRow = 24, .startColumn = 80,
                   .operations = {write("\x1c")}, .rows = {}, .row = 24, .column = 80},
        ScreenCase{.name = "RightAtColumn80OfRow25Stays", .width = 80, .startRow = 25, .startColumn = 80,
                   .operations = {write("\x1c")}, .rows = {}, .row = 25, .column = 80},
        ScreenCase{.name = "LeftAtHomeStays", .width = 80, .startRow = 1, .startColumn = 1,
                   .operations = {write("\x1d")}, .rows = {}, .row = 1, .column = 1},
        ScreenCase{.name = "LeftFromColumn1GoesToTheEndOfTheRowAbove", .width = 80, .startRow = 5, .startColumn = 1,
                   .operations = {write("\x1d")}, .rows = {}, .row = 4, .column = 80},
        ScreenCase{.name = "LeftFromColumn1OfRow25GoesToRow24", .width = 80, .startRow = 25, .startColumn = 1,
                   .operations = {write("\x1d")}, .rows = {}, .row = 24, .column = 80},
        ScreenCase{.name = "UpOnRow1Stays", .width = 80, .startRow = 1, .startColumn = 5,
                   .operations = {write("\x1e")}, .rows = {}, .row = 1, .column = 5},
        ScreenCase{.name = "UpFromRow25", .width = 80, .startRow = 25, .startColumn = 5, .operations = {write("\x1e")},
                   .rows = {}, .row = 24, .column = 5},
        ScreenCase{.name = "DownOnRow24Stays", .width = 80, .startRow = 24, .startColumn = 5,
                   .operations = {write("\x1f")}, .rows = {}, .row = 24, .column = 5},
        ScreenCase{.name = "DownOnRow25Stays", .width = 80, .startRow = 25, .startColumn = 5,
                   .operations = {write("\x1f")}, .rows = {}, .row = 25, .column = 5},
        ScreenCase{.name = "ControlByteCarriesOutAnOwedScrollFirst", .width = 80, .startRow = 24, .startColumn = 1,
                   .operations = {write(repeat('a', 80)), put("\x0b")},
                   .rows = {{23, repeat('a', 80)}}, .row = 1, .column = 1, .deferred = false, .scrolls = 1},
        ScreenCase{.name = "EveryByteValue", .width = 80, .startRow = 1, .startColumn = 1,
                   .operations = {write(kEveryByte)},
                   .rows = {{2, byteRun(14, 27) + byteRun(32, 97)}, {3, byteRun(98, 177)}, {4, byteRun(178, 255)}},
                   .row = 4, .column = 79,
                   .deferred = false, .scrolls = 0, .clears = 1, .tones = 1},
        ScreenCase{.name = "EveryByteValueOn40Columns", .width = 40, .startRow = 1, .startColumn = 1,
                   .operations = {write(kEveryByte)},
                   .rows = {{2, byteRun(14, 27) + byteRun(32, 57)},
                    {3, byteRun(58, 97)},
                    {4, byteRun(98, 137)},
                    {5, byteRun(138, 177)},
                    {6, byteRun(178, 217)},
                    {7, byteRun(218, 255)}},
                   .row = 7, .column = 39, .deferred = false, .scrolls = 0, .clears = 1, .tones = 1},
        ScreenCase{.name = "LongestTextOfEveryByteValue", .width = 80, .startRow = 1, .startColumn = 1,
                   .operations = {write(everyByteRepeated())},
                   .rows = {{2, byteRun(14, 27) + byteRun(32, 97)}, {3, byteRun(98, 177)}, {4, byteRun(178, 254)}},
                   .row = 4, .column = 78,
                   .deferred = false, .scrolls = 0, .clears = 128, .tones = 128},
        // 40 columns
        ScreenCase{.name = "Text50On40ColumnsNeverGetsALineEnd", .width = 40, .startRow = 5, .startColumn = 10,
                   .operations = {write(repeat('a', 31) + repeat('b', 19))},
                   .rows = {{5, at(10, repeat('a', 31))}, {6, repeat('b', 19)}}, .row = 6, .column = 20},
        ScreenCase{.name = "RowWidthTextAtColumn2On40Columns", .width = 40, .startRow = 5, .startColumn = 2,
                   .operations = {write(repeat('a', 40))}, .rows = {{6, repeat('a', 40)}}, .row = 7,
                   .column = 1},
        ScreenCase{.name = "FullRow24On40ColumnsOwesAScroll", .width = 40, .startRow = 24, .startColumn = 1,
                   .operations = {write(repeat('a', 40))}, .rows = {{24, repeat('a', 40)}},
                   .row = 24, .column = 40, .deferred = true},
        ScreenCase{.name = "TabAtColumn33On40ColumnsMovesToTheNextRow", .width = 40, .startRow = 5, .startColumn = 33,
                   .operations = {write("\tx")}, .rows = {{6, "x"}}, .row = 6, .column = 2},
        ScreenCase{.name = "LeftFromColumn1On40Columns", .width = 40, .startRow = 5, .startColumn = 1,
                   .operations = {write("\x1d")}, .rows = {}, .row = 4, .column = 40},
        ScreenCase{.name = "RightFromColumn40GoesToTheNextRow", .width = 40, .startRow = 5, .startColumn = 40,
                   .operations = {write("\x1c")}, .rows = {}, .row = 6, .column = 1},
        // open takes the cursor into the grid
        ScreenCase{.name = "OpenClampsACursorAboveTheGrid", .width = 80, .startRow = 0, .startColumn = 0,
                   .operations = {}, .rows = {}, .row = 1, .column = 1},
        ScreenCase{.name = "OpenClampsACursorBelowTheGrid", .width = 80, .startRow = 30, .startColumn = 100,
                   .operations = {}, .rows = {}, .row = 25, .column = 80},
        ScreenCase{.name = "OpenClampsTheColumnTo40", .width = 40, .startRow = 3, .startColumn = 60, .operations = {},
                   .rows = {}, .row = 3, .column = 40}),
    [](const ::testing::TestParamInfo<ScreenCase>& param) { return std::string(param.param.name); });

// ------------------------------------------------------- long glyph texts

struct LongTextCase {
  int width;
  int length;
  // Scrolls carried out; one still owed at the end is not counted.
  int scrolls;
  int row;
  int column;
  bool deferred;
};

// A byte of no control meaning, different for neighbouring positions.
char glyphAt(int i) { return static_cast<char>(32 + i % 223); }

class LongTextTest : public ConsoleFixture, public ::testing::TestWithParam<LongTextCase> {};

// Starts at home, so the rows of the text line up with the rows of the screen and the expected
// cell can be computed from its index alone.
TEST_P(LongTextTest, WrapsAndScrollsSoTheLastRowsOfTheTextStay) {
  const LongTextCase& c = GetParam();
  std::string text;
  for (int i = 0; i < c.length; ++i) text.push_back(glyphAt(i));
  console.open(c.width, 1, 1, {});
  console.writeText(text);

  // Rows of the text, W bytes each; the screen shows the last 24 of them.
  const int textRows = (c.length + c.width - 1) / c.width;
  // Also the number of scrolls carried out. 32,767 bytes on 80 columns make 410 rows, so the first
  // 386 are gone; the last row holds 47 bytes and leaves the cursor in column 48. For a text of 24
  // rows or fewer it is 0.
  const int firstShown = std::max(0, textRows - kScrollRows);
  for (int r = 1; r <= kScrollRows; ++r) {
    const int textRow = firstShown + r - 1;
    for (int col = 1; col <= c.width; ++col) {
      // Text rows count from 0 and columns from 1, hence the - 1.
      const int i = textRow * c.width + col - 1;
      // Past the end of the text the rest of its last row must be blank, with nothing left from
      // the rows that scrolled through.
      const char expected = i < c.length ? glyphAt(i) : ' ';
      // Stops at the first wrong cell; a text off by one would otherwise report nearly all 1,920
      // of them.
      ASSERT_EQ(static_cast<char>(console.cell(r, col).character), expected) << "row " << r << " column " << col;
    }
  }
  // Row 25 takes no part in scrolling, however long the text is.
  EXPECT_EQ(rowText(kRows), "");
  EXPECT_EQ(countEvents("scroll"), c.scrolls);
  EXPECT_EQ(console.row(), c.row);
  EXPECT_EQ(console.column(), c.column);
  EXPECT_EQ(console.deferredScroll(), c.deferred);
  expectNothingOutsideTheGrid();
}

// A text of exactly 24 rows leaves its scroll owed, with the cursor in the last column. One byte
// more carries the scroll out and ends in column 2.
INSTANTIATE_TEST_SUITE_P(Table, LongTextTest,
                         ::testing::Values(LongTextCase{.width = 80, .length = 24 * 80, .scrolls = 0, .row = 24,
                         .column = 80, .deferred = true},
                                           LongTextCase{.width = 80, .length = 24 * 80 + 1, .scrolls = 1, .row = 24,
                                                        .column = 2, .deferred = false},
                                           LongTextCase{.width = 80, .length = 32767, .scrolls = 386, .row = 24,
                                                        .column = 48, .deferred = false},
                                           LongTextCase{.width = 40, .length = 24 * 40, .scrolls = 0, .row = 24,
                                                        .column = 40, .deferred = true},
                                           LongTextCase{.width = 40, .length = 32767, .scrolls = 796, .row = 24,
                                                        .column = 8, .deferred = false}));

// ------------------------------------------------------- moveToColumn targets

struct MoveCase {
  int width;
  // The column asked for, before it is brought into the width; it may be zero, negative or far too
  // large.
  int n;
  int fromColumn;
  // Whether a line end comes before the spaces, which is so when the target is not to the right of
  // the cursor.
  bool newRow;
  int column;
};

class MoveToColumnTest : public ConsoleFixture, public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveToColumnTest, WritesSpacesUpToTheTargetColumn) {
  const MoveCase& c = GetParam();
  // Row 5 is far enough from row 24 that a new row needs no scroll.
  console.open(c.width, 5, c.fromColumn, {});
  // The spaces take the current attribute, which shows exactly which cells
  // they went to.
  constexpr std::uint8_t kMarked = 0x1F;
  // Set after open, because open resets the attribute to the default.
  console.setAttribute(kMarked);
  console.moveToColumn(static_cast<std::int16_t>(c.n));

  const int row = c.newRow ? 6 : 5;
  // After a line end the spaces begin at column 1; otherwise they begin under the cursor.
  const int firstSpace = c.newRow ? 1 : c.fromColumn;
  EXPECT_EQ(console.row(), row);
  EXPECT_EQ(console.column(), c.column);
  for (int r : {5, 6})
    for (int col = 1; col <= c.width; ++col) {
      // The target column itself is not written: the cursor stops on it. With target 1 on a new
      // row there are no spaces at all.
      const bool space = r == row && col >= firstSpace && col < c.column;
      // Checks the unmarked cells of both rows too, so a space too many is found as well as one
      // missing.
      EXPECT_EQ(console.cell(r, col).attribute, space ? kMarked : kDefaultAttribute) << "row " << r << " column " << col;
    }
  EXPECT_TRUE(display.events.empty());
}

// From 1 to 256 the target is (n - 1) mod W + 1: 85 on 80 columns gives 5, and 256 gives 16 on
// either width. Zero, negative values and values above 256 give column 1, so 300 does not become
// 60. The comparison with the cursor uses the reduced column: 85 stays on the row when coming from
// column 1, but starts a new one from column 5.
INSTANTIATE_TEST_SUITE_P(Table, MoveToColumnTest,
                         ::testing::Values(MoveCase{.width = 80, .n = 78, .fromColumn = 1, .newRow = false,
                         .column = 78}, MoveCase{.width = 80, .n = 80, .fromColumn = 1, .newRow = false, .column = 80},
                                           MoveCase{.width = 80, .n = 81, .fromColumn = 1, .newRow = true,
                                                    .column = 1}, MoveCase{.width = 80, .n = 85, .fromColumn = 1,
                                                    .newRow = false, .column = 5},
                                           MoveCase{.width = 80, .n = 85, .fromColumn = 5, .newRow = true,
                                                    .column = 5}, MoveCase{.width = 80, .n = 256, .fromColumn = 1,
                                                    .newRow = false, .column = 16},
                                           MoveCase{.width = 80, .n = 257, .fromColumn = 3, .newRow = true,
                                                    .column = 1}, MoveCase{.width = 80, .n = 0, .fromColumn = 3,
                                                    .newRow = true, .column = 1},
                                           MoveCase{.width = 80, .n = -3, .fromColumn = 3, .newRow = true,
                                                    .column = 1}, MoveCase{.width = 80, .n = 300, .fromColumn = 3,
                                                    .newRow = true, .column = 1},
                                           MoveCase{.width = 80, .n = -32768, .fromColumn = 3, .newRow = true,
                                                    .column = 1}, MoveCase{.width = 80, .n = 32767, .fromColumn = 3,
                                                    .newRow = true, .column = 1},
                                           MoveCase{.width = 80, .n = 78, .fromColumn = 79, .newRow = true,
                                                    .column = 78}, MoveCase{.width = 80, .n = 10, .fromColumn = 4,
                                                    .newRow = false, .column = 10},
                                           MoveCase{.width = 40, .n = 78, .fromColumn = 1, .newRow = false,
                                                    .column = 38}, MoveCase{.width = 40, .n = 40, .fromColumn = 1,
                                                    .newRow = false, .column = 40},
                                           MoveCase{.width = 40, .n = 41, .fromColumn = 2, .newRow = true,
                                                    .column = 1}, MoveCase{.width = 40, .n = 256, .fromColumn = 1,
                                                    .newRow = false, .column = 16}));

// ------------------------------------------------------------- charText

struct CharTextCase {
  int code;
  // False when the code lies outside 0 to 255 and error 5 is expected.
  bool makesText;
};

class CharTextTest : public ConsoleFixture, public ::testing::TestWithParam<CharTextCase> {};

TEST_P(CharTextTest, MakesTheOneByteTextOrRaisesError5) {
  const CharTextCase& c = GetParam();
  // The table holds ints; its values include both ends of the 16-bit range, and each of them fits.
  const auto code = static_cast<std::int16_t>(c.code);
  if (c.makesText) {
    const Text text = console.charText(code);
    ASSERT_EQ(text.size(), 1u);
    // Compared as a number, so 178 and 255 must not come back as negative characters.
    EXPECT_EQ(byteAt(text, 0), c.code);
    // The text stays valid after later calls.
    console.charText(static_cast<std::int16_t>(255 - c.code));
    // The call in between makes another byte, as 255 - c can't equal c for a whole number: 178 is
    // followed by 77. A buffer shared by all calls would show 77 here.
    EXPECT_EQ(byteAt(text, 0), c.code);
    return;
  }
  // Two different positions show that the error carries the one passed in and not a fixed one.
  for (std::uint32_t position : {kCharTextPosition, 4321u}) {
    try {
      console.charText(code, position);
      // Reached only when nothing was thrown; without it, a text made from a bad code would pass
      // unnoticed.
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

// ---------------------------------------------------------------- moveTo

struct PlaceCase {
  int width;
  int row;
  int column;
  // Judged against the case's own width: column 41 is off a screen of 40 columns, though it would
  // be on one of 80.
  bool onScreen;
};

class MoveToTest : public ConsoleFixture, public ::testing::TestWithParam<PlaceCase> {};

TEST_P(MoveToTest, PlacesTheCursorOnTheScreenOrRaisesError5) {
  const PlaceCase& c = GetParam();
  // Row 24 is the starting point because filling it leaves a scroll owed, and the refused moves
  // can then be shown to keep it.
  console.open(c.width, 24, 1, {});
  // A scroll owed when the cursor is placed is dropped, not carried out.
  console.writeText(std::string(static_cast<std::size_t>(c.width), 'x'));
  ASSERT_TRUE(console.deferredScroll());
  // A copy of the whole state, taken for both outcomes: a good move may change the cursor and the
  // owed scroll but no cell, and a refused one nothing.
  const ConsoleState before = console.state();
  try {
    console.moveTo(c.row, c.column, 4321);
    // Guards against a move that should have been refused but returned.
    ASSERT_TRUE(c.onScreen) << "row " << c.row << " column " << c.column << " is off the screen";
    EXPECT_EQ(console.row(), c.row);
    EXPECT_EQ(console.column(), c.column);
    EXPECT_FALSE(console.deferredScroll());
    EXPECT_EQ(console.state().cells, before.cells) << "nothing is written";
    // Shows that the next text really starts at the new place. A scroll still owed would be
    // carried out first and move the rows of the scrolling area.
    console.writeText("A");
    EXPECT_EQ(console.cell(c.row, c.column).character, 'A');
  } catch (const ErrorRaised& e) {
    EXPECT_FALSE(c.onScreen);
    EXPECT_EQ(e.error, 5);
    EXPECT_EQ(e.position, 4321u);
    // Compares everything, so the position must be checked before the owed scroll is dropped.
    EXPECT_EQ(console.state(), before) << "the cursor stays";
  }
}

// Takes the corners of the grid and the first position beyond each edge. Row 25 can be reached
// this way, unlike by moving down from row 24.
INSTANTIATE_TEST_SUITE_P(Table, MoveToTest,
                         ::testing::Values(PlaceCase{80, 1, 1, true}, PlaceCase{80, 25, 80, true},
                                           PlaceCase{80, 12, 40, true}, PlaceCase{40, 25, 40, true},
                                           PlaceCase{80, 0, 1, false}, PlaceCase{80, 26, 1, false},
                                           PlaceCase{80, 1, 0, false}, PlaceCase{80, 1, 81, false},
                                           PlaceCase{40, 1, 41, false}, PlaceCase{80, -1, -1, false}));

// ---------------------------------------------------------- the break check

class BreakTest : public ConsoleFixture, public ::testing::Test {};

// A scroll is left owed beforehand so that even the start of writing would show: carrying it out
// would change the state and send an event.
TEST_F(BreakTest, WriteTextHonoursAPendingBreakBeforeWritingAnything) {
  console.open(kMaxColumns, 24, 1, {});
  console.writeText(repeat('a', 80));  // leaves a scroll owed
  const ConsoleState before = console.state();
  const auto eventsBefore = display.events;

  // An empty text, a glyph, a clear and a tab would each take a different path, and the check has
  // to come before all of them.
  for (const char* text : {"", "x", "\x0c", "\t"}) {
    // Set in each round, as honouring the break clears it.
    hooks.breakPending = true;
    EXPECT_THROW(console.writeText(text), BreakHonoured) << "text " << ::testing::PrintToString(text);
    EXPECT_EQ(console.state(), before);
    EXPECT_EQ(display.events, eventsBefore);
  }
}

// The break stays pending through all the calls. A check made by one of them would throw and end
// the test there, and the count of 0 confirms that none was made.
TEST_F(BreakTest, OnlyWriteTextLooksForABreak) {
  console.open(kMaxColumns, 5, 1, {});
  hooks.breakPending = true;
  console.putText("abc");
  console.endLine();
  console.moveToColumn(5);
  console.clearScreen();
  console.charText(65);
  EXPECT_EQ(hooks.breakChecks, 0);
  // Even an empty text makes the check, though it writes nothing.
  EXPECT_THROW(console.writeText(""), BreakHonoured);
  EXPECT_EQ(hooks.breakChecks, 1);
}

// ------------------------------------------------------ attribute and events

class AttributeTest : public ConsoleFixture, public ::testing::Test {};

// "old" takes columns 1 to 3 of row 23 in the default attribute. After the change "new" takes 4 to
// 6, the tab 7 and 8, and the move to column 20 fills 9 to 19. The scroll then lifts all this to
// row 22, where the cells are checked.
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
  // The cursor stood here when the line ended. Its cell keeps the old attribute, so a line end
  // does not blank the rest of the row.
  EXPECT_EQ(console.cell(22, 20), (Cell{' ', kDefaultAttribute}));
  // This was row 24 before the scroll; moving onto it wrote nothing.
  EXPECT_EQ(console.cell(23, 1), (Cell{' ', kDefaultAttribute}));
  // The whole row, as a scroll blanks its new row across the full width.
  for (int col = 1; col <= kMaxColumns; ++col) EXPECT_EQ(console.cell(24, col), (Cell{' ', kBlue})) << col;
  EXPECT_EQ(console.cell(25, 1), (Cell{' ', kDefaultAttribute}));
  // The display is told the attribute in decimal: 0x1E is 30. The first line end moved down
  // without scrolling, so there is one event.
  EXPECT_EQ(display.events, (std::vector<std::string>{"scroll 30"}));
}

// The columns past 40 must keep the default attribute although the clear uses another one; 0x4F
// appears as 79 in the event.
TEST_F(AttributeTest, AClearOn40ColumnsBlanksOnlyTheGridInTheCurrentAttribute) {
  constexpr std::uint8_t kRed = 0x4F;
  console.open(40, 1, 1, {});
  console.setAttribute(kRed);
  console.clearScreen();
  for (int r = 1; r <= kRows; ++r) EXPECT_EQ(console.cell(r, 40), (Cell{' ', kRed})) << r;
  EXPECT_EQ(display.events, (std::vector<std::string>{"clear 79"}));
  expectNothingOutsideTheGrid();
}

// The full row 24 owes a scroll, which the first control byte carries out before its own tone, so
// "scroll 7" comes first. The line end and the move after the clear only go down from row 1 and
// send nothing. 0x70 is 112, so the last clear shows that the new attribute is passed on.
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

// ------------------------------------- a start position the terminal tells later

// The position the terminal reports, and how often it was asked for.
class CountingSource final : public StartPositionSource {
 public:
  // Has to be the place at which the test opens the console it compares with. Row 24 near the
  // right edge makes short texts wrap and scroll, so a wrong start would show.
  CursorPosition startPosition() override {
    ++asked;
    return {24, 70};
  }
  int asked = 0;
};

struct AwaitedCase {
  const char* name;
  // Lets a failure print the case's name; the test library finds this function through the type of
  // its argument.
  friend void PrintTo(const AwaitedCase& c, std::ostream* out) { *out << c.name; }
  std::vector<Operation> operations;
  // The steps asked for the position before anything read the console.
  bool askedAtOnce;
  // A clear dropped the steps kept for it: they never reached the display.
  bool dropped;
};

class AwaitedPositionTest : public ::testing::TestWithParam<AwaitedCase> {};

// The same steps on a console opened where the terminal's cursor stands,
// and on one whose start position comes later: once settled, the second is
// the first, cell for cell, and its display heard the same (after the clear
// only, where a clear dropped what came before it).
TEST_P(AwaitedPositionTest, EndsAsAConsoleOpenedAtThePosition) {
  // Each console has a display and hooks of its own, so the events of the two can't mix.
  const AwaitedCase& c = GetParam();
  RecordingDisplay knownDisplay;
  FakeHooks knownHooks;
  TextConsole known = test::consoleShownOn(knownDisplay, knownHooks);
  known.open(kMaxColumns, 24, 70, {});
  RecordingDisplay laterDisplay;
  FakeHooks laterHooks;
  TextConsole later = test::consoleShownOn(laterDisplay, laterHooks);
  CountingSource source;
  later.openAwaitingPosition(kMaxColumns, source, {});
  for (const Operation& op : c.operations) {
    play(known, op);
    play(later, op);
  }
  // Comes before the states are compared, because reading the later console can itself ask for the
  // position.
  EXPECT_EQ(source.asked, c.askedAtOnce ? 1 : 0);
  // Two things end the waiting: the position was asked for, or a clear made it irrelevant, since
  // the cursor is then at home wherever it began.
  EXPECT_EQ(later.awaitingStartPosition(), !c.askedAtOnce && !c.dropped);
  // Plays the kept steps from the reported position. When nothing is awaited any more it must
  // change nothing and ask nothing.
  later.settleStartPosition();
  EXPECT_EQ(source.asked, c.askedAtOnce || !c.dropped ? 1 : 0) << "asked once at most, and never after a clear";
  EXPECT_FALSE(later.awaitingStartPosition());
  EXPECT_EQ(later.state(), known.state());
  std::vector<std::string> heard = knownDisplay.events;
  // In the first case the known console heard two scrolls before the clear: one because 20
  // characters don't fit the 11 cells from column 70, one for the line end after them. The later
  // console never sent those, so they are taken off and the clear is kept.
  if (c.dropped) heard.erase(heard.begin(), std::find(heard.begin(), heard.end(), "clear 7"));
  EXPECT_EQ(laterDisplay.events, heard);
  later.close();
  // Closing must not ask for a position that has been settled or is no longer needed.
  EXPECT_EQ(source.asked, c.askedAtOnce || !c.dropped ? 1 : 0);
}

// A tone, a clear inside a text and a very long output each ask at once, so in those cases the
// events must agree from the beginning even if a clear follows. In the attribute case the 20
// characters g wrap after 7 and scroll in attribute 7, although 0x4E is set by the time the steps
// are played; a replay in the last attribute would report "scroll 78".
INSTANTIATE_TEST_SUITE_P(
    Table, AwaitedPositionTest,
    ::testing::Values(
        // The front-ends' start: the identity line at the cursor (which
        // wraps and scrolls from row 24, column 70), then the first page.
        AwaitedCase{"the_identity_line_then_the_first_clear",
                    {write("HERDAN  Version 4.0a"), endLine(), clear(), write("page 1"), endLine()}, false, true},
        AwaitedCase{"steps_kept_until_the_position_is_known",
                    {write("abc"), moveTo(40), write(repeat('x', 60)), endLine(2), put("yz"), moveTo(3)}, false,
                    false},
        AwaitedCase{"each_kept_step_in_the_attribute_it_was_made_in",
                    {attribute(0x1F), write("blue"), attribute(0x07), put(repeat('g', 20)), attribute(0x4E)}, false,
                    false},
        AwaitedCase{"a_tone_is_sounded_as_it_comes", {write("a"), put("b\x07" "c"), clear()}, true, false},
        AwaitedCase{"a_clear_inside_a_text_is_sent_as_it_comes", {write("a"), put("b\x0c" "c")}, true, false},
        AwaitedCase{"a_long_output_before_the_clear_is_not_held",
                    {write(repeat('k', 30000)), clear(), write("after")}, true, false}),
    test::CaseNamedBy<&AwaitedCase::name>());

class LifecycleTest : public ConsoleFixture, public ::testing::Test {};

// Before closing, each thing that open has to reset is given another value: a scroll is owed, the
// attribute is changed and the cursor is shown.
TEST_F(LifecycleTest, OpenKeepsTheScreenAndResetsEverythingElse) {
  const AdapterSettings settings{Switch::Yes, Switch::No, Switch::NotSet};
  console.open(kMaxColumns, 24, 1, {});
  console.writeText(repeat('a', 80));
  console.setAttribute(0x1F);
  console.setCursorShown(true);
  console.close();
  EXPECT_FALSE(console.isOpen());
  // The cells can still be read while the console is closed.
  EXPECT_EQ(rowText(24), repeat('a', 80));

  console.open(kMaxColumns, 3, 4, settings);
  EXPECT_TRUE(console.isOpen());
  EXPECT_EQ(rowText(24), repeat('a', 80));
  EXPECT_EQ(console.row(), 3);
  EXPECT_EQ(console.column(), 4);
  // The owed scroll is dropped and not carried out, so the full row is still on row 24 and the
  // display has heard nothing at the end.
  EXPECT_FALSE(console.deferredScroll());
  EXPECT_FALSE(console.cursorShown());
  EXPECT_EQ(console.state().attribute, kDefaultAttribute);
  EXPECT_EQ(console.adapterSettings().cgaSnowCheck, Switch::Yes);
  EXPECT_EQ(console.adapterSettings().hercules, Switch::No);
  EXPECT_TRUE(display.events.empty());
}

// The state is taken over in the middle of an owed scroll, on 40 columns and in an attribute other
// than the default, so a part that is not carried over shows in the comparison or in the text
// written next.
TEST_F(LifecycleTest, AnAdoptedConsoleGoesOnExactlyAsTheOneHandedOver) {
  console.open(40, 24, 1, {});
  console.setAttribute(0x2A);
  console.setCursorShown(true);
  console.writeText(repeat('a', 40));  // leaves a scroll owed

  RecordingDisplay moduleDisplay;
  FakeHooks moduleHooks;
  TextConsole module = test::consoleShownOn(moduleDisplay, moduleHooks);
  const AdapterSettings settings{Switch::No, Switch::Yes, Switch::Yes};
  // The adapter settings are no part of the state and are handed over beside it.
  module.adopt(console.state(), settings);
  EXPECT_TRUE(module.isOpen());
  EXPECT_EQ(module.state(), console.state());
  EXPECT_EQ(module.adapterSettings().herculesInColor, Switch::Yes);

  // Writing the same text on both carries out the owed scroll on each. The states must still
  // agree, and the new display hears just that one scroll in 0x2A, which is 42; adopting sent it
  // nothing.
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
  // Indexes count from 0, so this is row 1, column 61, past the width of 40. Adopting must blank
  // it, which the check of the grid confirms.
  handed.cells[0][60] = Cell{'x', 0x1F};
  console.adopt(handed, {});
  // Row 40 comes down to the last row and column 0 up to the first: each is taken to the nearest
  // edge by itself.
  EXPECT_EQ(console.row(), 25);
  EXPECT_EQ(console.column(), 1);
  expectNothingOutsideTheGrid();

  handed.row = 3;
  handed.column = 7;
  // Row 3, column 7 is inside the grid but no place where a scroll can be owed. The cursor is
  // expected at the end of row 24, the place where an owed scroll leaves it.
  handed.deferredScroll = true;
  console.adopt(handed, {});
  EXPECT_EQ(console.row(), 24);
  EXPECT_EQ(console.column(), 40);
}

}  // namespace
}  // namespace herd

// The display writer's bytes: only changed cells, one colour change per
// change, scrolls sent as scrolls, clears, the cursor, and clipping to a
// terminal smaller than the console. A small model of a terminal that
// knows exactly the sequences the writer may send replays the bytes, so a
// test can compare what a terminal would show with what the console holds.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "console/TextConsole.hpp"
#include "platform/protocol/DisplayWriter.hpp"
#include "platform/protocol/Glyphs.hpp"
#include "unit/QuietHooks.hpp"
#include "unit/ShownConsole.hpp"

namespace herd {
namespace {

class RecordingOutput final : public TerminalOutput {
 public:
  void write(std::string_view bytes) override { writes.emplace_back(bytes); }
  // Everything written since the last call, and how many writes it took.
  std::string take() {
    std::string all;
    for (const auto& w : writes) all += w;
    writes.clear();
    return all;
  }
  std::vector<std::string> writes;
};

// A terminal that understands only what the writer is allowed to send:
// anything else fails the test. Auto-wrap is off, as the writer asks.
class ModelTerminal {
 public:
  ModelTerminal(int rows, int columns, std::string fill = " ")
      : rows_(rows), columns_(columns), cells_(rows, std::vector<std::string>(columns, fill)), bottom_(rows) {}

  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        i = escape(bytes, i);
      } else if (b == '\n') {
        lineFeed();
        ++i;
      } else if (b == '\r') {
        cursorColumn = 1;
        pastEdge_ = false;
        ++i;
      } else if (b == '\b') {
        if (cursorColumn > 1) --cursorColumn;
        pastEdge_ = false;
        ++i;
      } else if (b == '\a') {
        ++bells;
        ++i;
      } else {
        ASSERT_GE(b, 0x20u) << "control byte " << unsigned{b} << " sent";
        const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        put(std::string(bytes.substr(i, length)));
        i += length;
      }
    }
  }

  std::string row(int r) const {
    std::string s;
    for (const auto& c : cells_[r - 1]) s += c;
    return s;
  }
  int cursorRow = 1;
  int cursorColumn = 1;
  bool cursorVisible = true;
  bool autoWrap = true;
  int bells = 0;
  int writesPastEdge = 0;

 private:
  std::size_t escape(std::string_view bytes, std::size_t at) {
    if (at + 1 < bytes.size() && bytes[at + 1] == 'M') {
      if (cursorRow == top_) {
        for (int r = bottom_; r > top_; --r) cells_[r - 1] = cells_[r - 2];
        std::fill(cells_[top_ - 1].begin(), cells_[top_ - 1].end(), " ");
      } else if (cursorRow > 1) {
        --cursorRow;
      }
      return at + 2;
    }
    if (at + 1 >= bytes.size() || bytes[at + 1] != '[') {
      ADD_FAILURE() << "not a CSI sequence";
      return bytes.size();
    }
    std::size_t i = at + 2;
    const bool privateMode = i < bytes.size() && bytes[i] == '?';
    if (privateMode) ++i;
    std::vector<int> params{0};
    bool given = false;
    while (i < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == ';')) {
      if (bytes[i] == ';') {
        params.push_back(0);
      } else {
        params.back() = params.back() * 10 + (bytes[i] - '0');
        given = true;
      }
      ++i;
    }
    const char final = bytes[i];
    const std::string seq(bytes.substr(at, i + 1 - at));
    if (privateMode && (final == 'l' || final == 'h')) {
      const bool on = final == 'h';
      if (params[0] == 7)
        autoWrap = on;
      else if (params[0] == 25)
        cursorVisible = on;
      else
        ADD_FAILURE() << "unexpected mode in " << seq.substr(1);
    } else if (!privateMode && final == 'H') {
      const int r = params.size() > 0 && params[0] > 0 ? params[0] : 1;
      const int c = params.size() > 1 && params[1] > 0 ? params[1] : 1;
      EXPECT_LE(r, rows_) << "cursor moved below the terminal";
      EXPECT_LE(c, columns_) << "cursor moved beyond the terminal";
      cursorRow = std::min(r, rows_);
      cursorColumn = std::min(c, columns_);
      pastEdge_ = false;
    } else if (!privateMode && (final == 'A' || final == 'B' || final == 'C' || final == 'G')) {
      const int n = params[0] > 0 ? params[0] : 1;
      if (final == 'A') cursorRow = std::max(cursorRow - n, 1);
      if (final == 'B') cursorRow = std::min(cursorRow + n, rows_);
      if (final == 'C') cursorColumn = std::min(cursorColumn + n, columns_);
      if (final == 'G') {
        EXPECT_LE(n, columns_) << "cursor moved beyond the terminal";
        cursorColumn = std::min(n, columns_);
      }
      pastEdge_ = false;
    } else if (!privateMode && final == 'J' && params[0] == 2) {
      for (auto& r : cells_) std::fill(r.begin(), r.end(), " ");
    } else if (!privateMode && final == 'm') {
      sgr.push_back(seq.substr(1));
    } else if (!privateMode && final == 'r') {
      top_ = given ? params[0] : 1;
      bottom_ = given && params.size() > 1 ? params[1] : rows_;
      cursorRow = cursorColumn = 1;
    } else {
      ADD_FAILURE() << "unexpected sequence ESC" << seq.substr(1);
    }
    return i + 1;
  }

  void lineFeed() {
    if (cursorRow == bottom_) {
      for (int r = top_; r < bottom_; ++r) cells_[r - 1] = cells_[r];
      std::fill(cells_[bottom_ - 1].begin(), cells_[bottom_ - 1].end(), " ");
    } else if (cursorRow < rows_) {
      ++cursorRow;
    }
  }

  void put(std::string glyph) {
    EXPECT_FALSE(autoWrap) << "a glyph sent with auto-wrap on";
    if (pastEdge_) ++writesPastEdge;
    cells_[cursorRow - 1][cursorColumn - 1] = std::move(glyph);
    if (cursorColumn < columns_)
      ++cursorColumn;
    else
      pastEdge_ = true;
  }

  int rows_;
  int columns_;
  std::vector<std::vector<std::string>> cells_;
  int top_ = 1;
  int bottom_;
  bool pastEdge_ = false;

 public:
  std::vector<std::string> sgr;
};

// What a terminal of `columns` shows of the console's row `r`.
std::string consoleRow(const TextConsole& console, int r, int columns, GlyphSet set = GlyphSet::Utf8) {
  std::string s;
  for (int c = 1; c <= std::min(columns, console.width()); ++c) s += glyphBytes(set, console.cell(r, c).character);
  return s;
}

class DisplayWriterTest : public ::testing::Test {
 protected:
  void openOn(TerminalSize size, int row = 1, int column = 1) {
    size_ = size;
    writer.open(console, size);
    writer.send();
    console.open(80, row, column, AdapterSettings{});
    terminal.feed(output.take());
  }
  // Flushes, feeds the model, and gives the bytes of that flush.
  std::string flush() {
    writer.flush();
    EXPECT_LE(output.writes.size(), 1u) << "a flush takes one write";
    std::string bytes = output.take();
    terminal.feed(bytes);
    return bytes;
  }
  // Terminal rows 1..rows show the console's rows from `top` on.
  void expectTerminalShowsConsole(int rows, int top = 1) {
    for (int r = 1; r <= rows; ++r)
      EXPECT_EQ(terminal.row(r), consoleRow(console, r + top - 1, size_.columns)) << "row " << r;
  }

  RecordingOutput output;
  QuietHooks hooks;
  DisplayWriter writer{output, GlyphSet::Utf8};
  TextConsole console = test::consoleShownOn(writer, hooks);
  TerminalSize size_{25, 80};
  ModelTerminal terminal{25, 80};
};

TEST_F(DisplayWriterTest, OpenTurnsAutoWrapOffAndHidesTheCursorInTheNextWrite) {
  writer.open(console, {25, 80});
  EXPECT_TRUE(output.writes.empty()) << "the opening waits for its undo to be armed";
  writer.send();
  ASSERT_EQ(output.writes.size(), 1u);
  EXPECT_EQ(output.writes[0], "\x1b[?7l\x1b[?25l");
}

TEST_F(DisplayWriterTest, NothingIsWrittenWhenNothingChanged) {
  openOn({25, 80});
  EXPECT_EQ(flush(), "");
  console.writeText("AB");
  flush();
  EXPECT_EQ(flush(), "");
  EXPECT_TRUE(output.writes.empty());
}

TEST_F(DisplayWriterTest, ConsecutiveCellsGoOutAsOneRunAfterOneMove) {
  openOn({25, 80});
  console.writeText("ABC");
  EXPECT_EQ(flush(), "\x1b[H\x1b[0mABC");
}

TEST_F(DisplayWriterTest, OnlyChangedCellsAreSent) {
  openOn({25, 80});
  console.writeText("ABCDEFGH");
  flush();
  // Byte 11 puts the cursor home; the first four cells are written again,
  // only the third with another character. A carriage return and the two
  // cells before it cost fewer bytes than a placement; so does the cell
  // after it on the way to the cursor.
  console.putText("\x0b" "ABxD");
  EXPECT_EQ(flush(), "\rABxD");
  expectTerminalShowsConsole(25);
}

TEST_F(DisplayWriterTest, AGapOfUnchangedCellsGoesTheShorterWay) {
  openOn({25, 80});
  console.clearScreen();
  flush();
  // Three blanks cost fewer bytes than a move; the next row's first cell is
  // a carriage return and line feed away; twenty blanks are one column move.
  console.writeText("A");
  console.moveToColumn(5);
  console.writeText("B");
  console.endLine();
  console.writeText("C");
  console.moveToColumn(23);
  console.writeText("D");
  EXPECT_EQ(flush(), "A   B\r\nC\x1b[23GD");
  expectTerminalShowsConsole(25);
}

TEST_F(DisplayWriterTest, AGapIsNotWrittenOverTextTheConsoleNeverWrote) {
  // Before the first clear the terminal shows the shell's text; cells the
  // console has not written are jumped over, never sent as blanks.
  openOn({25, 80});
  console.putText("A");
  console.putText("\x1c\x1c");
  console.putText("B");
  EXPECT_EQ(flush(), "\x1b[H\x1b[0mA\x1b[4GB");
}

TEST_F(DisplayWriterTest, TheColourIsSentOnlyWhenItChanges) {
  openOn({25, 80});
  console.setAttribute(0x1E);
  console.writeText("ab");
  console.writeText("cd");
  console.setAttribute(7);
  console.writeText("e");
  EXPECT_EQ(flush(), "\x1b[H\x1b[0;93;44mabcd\x1b[0me");
  console.setAttribute(7);
  console.writeText("f");
  EXPECT_EQ(flush(), "f");
}

struct AttributeCase {
  std::uint8_t attribute;
  const char* sgr;
};

class AttributeColours : public DisplayWriterTest, public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(AttributeColours, MapToTheSixteenStandardColours) {
  openOn({25, 80});
  console.setAttribute(GetParam().attribute);
  console.writeText("x");
  EXPECT_EQ(flush(), std::string("\x1b[H") + GetParam().sgr + "x");
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, AttributeColours,
    ::testing::Values(AttributeCase{0x07, "\x1b[0m"},           // the terminal's own colours
                      AttributeCase{0x01, "\x1b[0;34;40m"},     // PC blue is the terminal's 4
                      AttributeCase{0x04, "\x1b[0;31;40m"},     // PC red is the terminal's 1
                      AttributeCase{0x0F, "\x1b[0;97;40m"},     // bright white
                      AttributeCase{0x70, "\x1b[0;30;47m"},     // black on light grey
                      AttributeCase{0x36, "\x1b[0;33;46m"},     // brown on cyan
                      AttributeCase{0x87, "\x1b[0;37;40;5m"},   // blink is never the default
                      AttributeCase{0xCE, "\x1b[0;93;41;5m"}));

TEST_F(DisplayWriterTest, AScrollIsSentAsAScrollAndMovedRowsAreNotSentAgain) {
  openOn({25, 80});
  console.clearScreen();
  for (int r = 1; r <= 24; ++r) {
    console.writeText("row " + std::to_string(r));
    if (r < 24) console.endLine();
  }
  flush();
  console.endLine();  // from row 24: the window scrolls
  // The region reset homes the cursor: the hidden cursor goes back to the
  // console's, at the start of row 24.
  EXPECT_EQ(flush(), "\x1b[1;24r\x1b[24H\n\x1b[r\x1b[24H");
  expectTerminalShowsConsole(25);
  EXPECT_EQ(terminal.row(1).substr(0, 5), "row 2");
}

TEST_F(DisplayWriterTest, ScrollsBetweenFlushesShareOneScrollRegion) {
  openOn({25, 80});
  console.clearScreen();
  console.putText("\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f");
  console.writeText("bottom");
  flush();
  console.endLine();
  console.endLine();
  console.endLine();
  console.writeText("new");
  EXPECT_EQ(flush(), "\x1b[1;24r\x1b[24H\n\n\n\x1b[r\x1b[24Hnew");
  expectTerminalShowsConsole(25);
}

TEST_F(DisplayWriterTest, RowTwentyFiveStaysThroughAScroll) {
  openOn({25, 80}, 25, 1);
  console.writeText("status");
  flush();
  console.putText("\x0b");  // home, then to the bottom of the window
  for (int r = 1; r < 24; ++r) console.putText("\x1f");
  console.writeText("last");
  console.endLine();
  flush();
  EXPECT_EQ(terminal.row(25).substr(0, 6), "status");
  expectTerminalShowsConsole(25);
}

TEST_F(DisplayWriterTest, TheFirstClearClearsTheWholeTerminal) {
  openOn({25, 80});
  console.clearScreen();
  EXPECT_EQ(flush(), "\x1b[0m\x1b[H\x1b[2J");
}

TEST_F(DisplayWriterTest, AClearBlanksTheShadowSoOnlyTextIsSentAfterIt) {
  openOn({25, 80});
  console.writeText("before");
  flush();
  console.clearScreen();
  console.writeText("          after");
  EXPECT_EQ(flush(), "\x1b[H\x1b[2J\x1b[11Gafter");
  expectTerminalShowsConsole(25);
}

class OverShellText : public DisplayWriterTest {
 protected:
  void SetUp() override {
    terminal = ModelTerminal{25, 80, "z"};
    openOn({25, 80});
  }
  // What the console does for every byte and blank it puts.
  void put(std::string_view text) {
    const int row = console.row();
    const int column = console.column();
    console.putText(text);
    writer.stored(row, column, static_cast<int>(text.size()));
  }
};

TEST_F(OverShellText, ABlankPutBeforeTheFirstClearCoversTheTerminalsText) {
  put("ab c");
  flush();
  EXPECT_EQ(terminal.row(1), "ab c" + std::string(76, 'z'));
  EXPECT_EQ(terminal.row(2), std::string(80, 'z')) << "cells never written keep the terminal's text";
}

TEST_F(OverShellText, CoveredCellsAreNotSentAgain) {
  put("  ");
  flush();
  console.putText("\x0b");
  put("  ");
  EXPECT_EQ(flush(), "");
}

TEST_F(OverShellText, AfterTheFirstClearABlankOverABlankSendsNothing) {
  console.clearScreen();
  flush();
  put("x         y");
  EXPECT_EQ(flush(), "x\x1b[9Cy");
}

TEST_F(OverShellText, TheTerminalsTextMovesUpWithAScroll) {
  console.putText("\x0b");
  for (int r = 1; r < 24; ++r) console.putText("\x1f");
  console.endLine();  // the window scrolls: row 2's text is now on row 1
  put(" ");
  flush();
  EXPECT_EQ(terminal.row(1), std::string(80, 'z'));
  EXPECT_EQ(terminal.row(24), std::string(80, ' '));
}

TEST_F(DisplayWriterTest, ToneIsTheBell) {
  openOn({25, 80});
  console.putText("\x07");
  EXPECT_EQ(flush(), "\a");
}

TEST_F(DisplayWriterTest, TheCursorIsShownAtTheConsoleCursorAndHiddenAgain) {
  openOn({25, 80});
  console.clearScreen();
  flush();
  console.writeText("Key ENTER");
  console.setCursorShown(true);
  EXPECT_EQ(flush(), "Key ENTER\x1b[?25h");
  EXPECT_EQ(terminal.cursorColumn, 10);
  console.writeText("1");
  EXPECT_EQ(flush(), "1");
  console.setCursorShown(false);
  EXPECT_EQ(flush(), "\x1b[?25l");
}

TEST_F(DisplayWriterTest, WhileAScrollIsOwedTheCursorStandsAtTheEndOfRow24) {
  openOn({25, 80}, 24, 1);
  console.writeText(std::string(80, 'x'));
  ASSERT_TRUE(console.deferredScroll());
  console.setCursorShown(true);
  flush();
  EXPECT_EQ(terminal.cursorRow, 24);
  EXPECT_EQ(terminal.cursorColumn, 80);
  EXPECT_EQ(terminal.writesPastEdge, 0);
}

TEST_F(DisplayWriterTest, FinishPlacesTheCursorAndGivesBackTheDefaultColours) {
  openOn({25, 80}, 3, 1);
  console.setAttribute(0x1F);
  console.writeText("end");
  writer.finish();
  EXPECT_EQ(output.take(), "\x1b[3H\x1b[0;97;44mend\x1b[0m");
  writer.endCursorHidden();
  writer.endScrollRegion();
  writer.endAutoWrapOff();
  // The region reset homes the cursor: it is placed at the start of the
  // line below the last one drawn.
  EXPECT_EQ(output.take(), "\x1b[?25h\x1b[r\x1b[3H\n\x1b[?7h");
}

// The fatal-signal road writes bytes made before the signal: after each
// flush they end where the orderly end would, below the lowest row drawn.
TEST_F(DisplayWriterTest, TheFatalSignalRoadEndsWhereTheOrderlyEndWould) {
  openOn({25, 80}, 3, 1);
  // Nothing drawn yet: the cursor stays where the shell left it.
  EXPECT_EQ(writer.emergencyUndoAsDrawn(), "\x1b[0m\x1b[?25h\x1b[?7h");
  writer.setFoundModes({.cursorVisible = true, .autoWrap = false});
  console.writeText("drawn on rows 3 and 4");
  console.endLine();
  console.writeText("x");
  console.setCursorShown(true);
  flush();
  console.setCursorShown(false);
  console.writeText("y");
  console.moveToColumn(1);
  flush();
  const std::string emergency = writer.emergencyUndoAsDrawn();
  writer.finish();
  output.take();
  writer.endCursorHidden();
  writer.endScrollRegion();
  writer.endAutoWrapOff();
  EXPECT_EQ(emergency, "\x1b[0m" + output.take());
  EXPECT_EQ(emergency, "\x1b[0m\x1b[?25h\x1b[r\x1b[4H\n");
}

class SmallTerminal : public DisplayWriterTest {
 protected:
  void SetUp() override {
    terminal = ModelTerminal{10, 20, "~"};
    openOn({10, 20});
  }
};

TEST_F(SmallTerminal, OnlyTheCellsThatFitAreDrawn) {
  console.clearScreen();
  for (int r = 1; r <= 14; ++r) {
    console.writeText(std::string(30, static_cast<char>('a' + r)));
    console.endLine();
  }
  flush();
  // The cursor stands on row 15: the view shows rows 6-15.
  expectTerminalShowsConsole(10, 6);
  EXPECT_EQ(terminal.writesPastEdge, 0);
}

TEST_F(SmallTerminal, AScrollIsRedrawnInsteadOfUsingAScrollRegion) {
  console.clearScreen();
  for (int r = 1; r <= 23; ++r) {
    console.writeText(std::string(5, static_cast<char>('A' + r)));
    console.endLine();
  }
  flush();
  console.writeText("scrolls");
  console.endLine();
  EXPECT_EQ(flush().find("\x1b[1;24r"), std::string::npos);
  expectTerminalShowsConsole(10, 15);
}

TEST_F(SmallTerminal, TheCursorIsKeptOnTheTerminal) {
  console.clearScreen();
  console.putText("\x0b");
  for (int r = 1; r < 24; ++r) console.putText("\x1f");
  console.moveToColumn(60);
  console.setCursorShown(true);
  flush();
  EXPECT_EQ(terminal.cursorRow, 10);
  EXPECT_EQ(terminal.cursorColumn, 20);
}

TEST_F(SmallTerminal, TheViewFollowsTheCursorDownAndUpAgain) {
  console.clearScreen();
  for (int r = 1; r <= 20; ++r) {
    console.writeText("line " + std::to_string(r));
    if (r < 20) console.endLine();
  }
  console.setCursorShown(true);
  // Down: the terminal scrolls its rows along, only the new ones are drawn.
  const std::string down = flush();
  expectTerminalShowsConsole(10, 11);
  EXPECT_EQ(terminal.cursorRow, 10);
  EXPECT_EQ(down.find("line 5"), std::string::npos) << "rows out of view are not sent";
  // Up: back home, the view moves so that row 1 is its first.
  console.putText("\x0b");
  flush();
  expectTerminalShowsConsole(10, 1);
  EXPECT_EQ(terminal.cursorRow, 1);
  EXPECT_EQ(terminal.cursorColumn, 1);
}

TEST_F(DisplayWriterTest, AResizeRepaintsEveryCellFromTheConsole) {
  openOn({25, 80});
  console.clearScreen();
  console.writeText("kept through a resize");
  flush();
  ModelTerminal resized{30, 100, "?"};
  resized.feed("\x1b[?7l");  // a terminal keeps its modes through a resize
  writer.resize({30, 100});
  writer.flush();
  resized.feed(output.take());
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(resized.row(r).substr(0, 80), consoleRow(console, r, 80)) << "row " << r;
  // What the terminal kept of its cells is not known: it is cleared first.
  EXPECT_EQ(resized.row(1).substr(80), std::string(20, ' '));
}

TEST_F(DisplayWriterTest, AnAdoptedScreenIsNotRedrawn) {
  openOn({25, 80});
  console.writeText("handed over");
  console.setCursorShown(true);
  flush();
  DisplayWriter next{output, GlyphSet::Utf8};
  next.adopt(console, {25, 80});
  next.flush();
  // No cell and no mode: only the cursor, whose place the new writer cannot know.
  EXPECT_EQ(output.take(), "\x1b[;12H");
  console.writeText("!");
  next.flush();
  EXPECT_EQ(output.take(), "\x1b[0m!");
}

TEST_F(DisplayWriterTest, APageOfTextShowsWhatTheConsoleHolds) {
  openOn({25, 80}, 12, 1);
  console.writeText("identity line");
  flush();
  console.clearScreen();
  for (int line = 0; line < 40; ++line) {
    console.moveToColumn(static_cast<std::int16_t>(line % 7 + 3));
    console.writeText("line " + std::to_string(line) + std::string(static_cast<std::size_t>(line % 5), '\xb2'));
    console.writeText("\xb2");
    if (line % 9 == 0) flush();
  }
  console.writeText(std::string(100, 'w'));
  flush();
  expectTerminalShowsConsole(25);
  EXPECT_EQ(terminal.writesPastEdge, 0);
}

struct GlyphSetCase {
  GlyphSet set;
  const char* block;
};

class WriterGlyphs : public ::testing::TestWithParam<GlyphSetCase> {};

TEST_P(WriterGlyphs, TheBlockCharacterGoesOutInTheLocalesGlyphs) {
  RecordingOutput out;
  QuietHooks hooks;
  DisplayWriter writer{out, GetParam().set};
  TextConsole console = test::consoleShownOn(writer, hooks);
  writer.open(console, {25, 80});
  writer.send();
  console.open(80, 1, 1, AdapterSettings{});
  out.take();
  console.writeText("\xb2");
  writer.flush();
  EXPECT_EQ(out.take(), std::string("\x1b[H\x1b[0m") + GetParam().block);
}

INSTANTIATE_TEST_SUITE_P(Sets, WriterGlyphs,
                         ::testing::Values(GlyphSetCase{GlyphSet::Utf8, "\xE2\x96\x93"},
                                           GlyphSetCase{GlyphSet::Cp437, "\xB2"},
                                           GlyphSetCase{GlyphSet::Ascii, "#"}));

}  // namespace
}  // namespace herd

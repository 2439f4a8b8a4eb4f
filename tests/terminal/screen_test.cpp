// The console's screen as a real terminal shows it: the player's scripted
// screens read cell for cell through an independent emulator, under a UTF-8
// locale (code-page-437 glyphs) and under the C locale (ASCII stand-ins).
#include <string>
#include <vector>

#include "terminal/PlayerTest.hpp"

namespace herd::terminal {
namespace {

// Every byte that is not a control byte, 16 codes a row (the player leaves
// out 7, 9-13 and 28-31, which act instead of showing).
const std::vector<std::string> kGlyphRows{
    " ☺☻♥♦♣♠◘♫☼",
    "►◄↕‼¶§▬↨↑↓→←",
    " !\"#$%&'()*+,-./",
    "0123456789:;<=>?",
    "@ABCDEFGHIJKLMNO",
    "PQRSTUVWXYZ[\\]^_",
    "`abcdefghijklmno",
    "pqrstuvwxyz{|}~⌂",
    "ÇüéâäàåçêëèïîìÄÅ",
    "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ",
    "áíóúñÑªº¿⌐¬½¼¡«»",
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧",
    "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",
    "αßΓπΣσµτΦΘΩδ∞φε∩",
    "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0",
};

// A shell's screen: text in every row, the prompt on the last one.
std::string fullShellScreen(int rows, int columns) {
  std::string text;
  for (int r = 1; r < rows; ++r) text += std::string(static_cast<std::size_t>(columns), '%') + "\r\n";
  return text + "$ ";
}

class ScreenTest : public PlayerTest {};

TEST_F(ScreenTest, EveryByteShowsItsGlyphUnderUtf8) {
  PtyOptions options;
  options.shellText = "$ console_player glyphs\r\n";
  play({"glyphs"}, options);
  ASSERT_TRUE(expectCleanEnd());
  expectRows(1, kGlyphRows);
  expectBlankFrom(17);
  expectCursor(17, 1);
  for (int r = 1; r <= 16; ++r)
    for (int c = 1; c <= 16; ++c) {
      EXPECT_TRUE(term().plainCell(r, c)) << "row " << r << ", column " << c;
    }
  EXPECT_EQ(term().cursorShapeChanges(), 0);
}

TEST_F(ScreenTest, UnderTheCLocaleEveryCellIsPrintableAscii) {
  PtyOptions options;
  options.locale = "C";
  play({"glyphs"}, options);
  ASSERT_TRUE(expectCleanEnd());
  // Bytes 32-126 are themselves; the rest stand for their glyphs.
  expectRows(3, {kGlyphRows[2], kGlyphRows[3], kGlyphRows[4], kGlyphRows[5], kGlyphRows[6]});
  EXPECT_EQ(term().row(8).substr(0, 15), "pqrstuvwxyz{|}~");
  EXPECT_EQ(term().row(12).substr(0, 3), "###") << "the shade blocks";
  for (int r = 1; r <= 16; ++r) {
    const std::string row = term().row(r);
    ASSERT_EQ(row.size(), 80u) << "row " << r << " holds a character that is not ASCII: " << row;
    // Rows 1 and 2 are shorter: they leave out the control bytes.
    const int glyphs = r == 1 ? 10 : r == 2 ? 12 : 16;
    for (int c = 1; c <= glyphs; ++c) {
      // Bytes 0, 32 and 255 are blanks.
      const bool blank = (r == 1 && c == 1) || (r == 3 && c == 1) || (r == 16 && c == 16);
      const char shown = row[static_cast<std::size_t>(c - 1)];
      if (!blank) {
        EXPECT_TRUE(shown > ' ' && shown < 127) << "row " << r << ", column " << c << ": " << row;
      }
    }
  }
  expectCursor(17, 1);
}

TEST_F(ScreenTest, TheFirstClearBlanksTheWholeTerminal) {
  PtyOptions options;
  options.rows = 30;
  options.columns = 100;
  options.shellText = fullShellScreen(30, 100);
  play({"glyphs"}, options);
  ASSERT_TRUE(expectCleanEnd());
  // Nothing of the shell's text is left beside or below the console.
  expectRows(1, kGlyphRows);
  expectBlankFrom(17);
  expectCursor(17, 1);
}

TEST_F(ScreenTest, ControlBytesMoveTheCursorTabClearAndRing) {
  PtyOptions options;
  options.shellText = "$ console_player controls\r\n";
  play({"controls"}, options);
  ASSERT_TRUE(expectCleanEnd());
  expectRows(1, {
                    "H       B",
                    "12345U7 |",
                    "ZXc Y",
                    "      D",
                    "◘←" + std::string(77, ' ') + "<",
                });
  expectBlankFrom(6);
  expectCursor(6, 1);
  EXPECT_EQ(term().bells(), 1);
}

TEST_F(ScreenTest, TheWindowScrollsAndRow25Stays) {
  PtyOptions options;
  for (int line = 1; line <= 24; ++line) options.shellText += "shell line " + std::to_string(line) + "\r\n";
  play({"scroll"}, options);
  ASSERT_TRUE(expectCleanEnd());
  // Two scrolls after the last numbered line: the full row of = owed one,
  // and its line end made the other. The end's fresh line below row 25
  // scrolled the whole terminal once more.
  for (int r = 1; r <= 20; ++r) expectRow(r, "line " + std::to_string(r + 10));
  expectRows(21, {std::string(80, '='), "", "end", "bottom row"});
  expectCursor(25, 1);
  // The terminal scrolls rows 1-24 itself: row 25 is drawn once, never again
  // after a scroll.
  const std::string& output = term().output();
  EXPECT_EQ(output.find("bottom"), output.rfind("bottom")) << "row 25 was drawn again";
  expectTerminalGivenBack();
}

TEST_F(ScreenTest, TheLongestTextWrapsAndScrolls) {
  play({"long-text"});
  ASSERT_TRUE(expectCleanEnd());
  // The text is A-Z repeated; 32,767 bytes fill 409 rows and 47 cells.
  auto textRow = [](int index, int length) {
    std::string row;
    for (int i = index * 80; i < index * 80 + length; ++i) row += static_cast<char>('A' + i % 26);
    return row;
  };
  for (int r = 1; r <= 23; ++r) expectRow(r, textRow(385 + r, 80));
  expectRow(24, textRow(409, 47));
  expectRow(25, "");
  expectCursor(25, 1);
}

TEST_F(ScreenTest, TheFitRuleAndColumnMoves) {
  play({"fit"});
  ASSERT_TRUE(expectCleanEnd());
  // The last column move carried out an owed scroll: row 1 ("x") is gone.
  expectRows(1, {
                    std::string(80, 'b'),
                    "y" + std::string(79, 'c'),
                    std::string(39, ' ') + std::string(41, 'd'),
                    std::string(59, 'd') + std::string(18, ' ') + "ab▓",
                    std::string(78, 'e'),
                    std::string(77, ' ') + "f",
                    "1234",
                    "    g",
                    "",
                    "h",
                    "i",
                    "j",
                    "k   l          m",
                    "n",
                });
  for (int r = 15; r <= 22; ++r) expectRow(r, "");
  expectRows(23, {std::string(80, 'r'), "         s", ""});
  expectCursor(25, 1);
}

TEST_F(ScreenTest, CharTextOutsideTheByteRangeReportsError5) {
  PtyOptions options;
  options.shellText = "$ console_player chartext256\r\n";
  play({"chartext256"}, options);
  ASSERT_TRUE(expectCleanEnd());
  expectRows(1, {"$ console_player chartext256", "block ▓", "Error 5  at pgm-ctr: 1"});
  expectBlankFrom(4);
  // The report ends with a blank, and the cursor stands after it.
  expectCursor(4, 1);
}

TEST_F(ScreenTest, BlanksWrittenBeforeTheFirstClearCoverTheShellsText) {
  PtyOptions options;
  options.shellText = "$ console_player chartext256\r\n" + std::string(12, 'z') + "\r";
  play({"chartext256"}, options);
  ASSERT_TRUE(expectCleanEnd());
  // "block " and the block character take columns 1-7; the shell's text
  // stays right of them.
  expectRow(2, "block ▓zzzzz");
  expectRow(3, "Error 5  at pgm-ctr: 1");
}

}  // namespace
}  // namespace herd::terminal

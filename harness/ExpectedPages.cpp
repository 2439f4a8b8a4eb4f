/*
 * Builds the tables that say what each page of the two front-ends must look like, and turns one
 * table into a full screen of padded rows. border, framed and at lay out single rows, counting
 * columns from 1; herdanPages and herdnotePages combine them with literal text and with lists from
 * the wording headers, some of which addRows appends once a table is made. expectedScreen places
 * rows by their number, so their order in a table matters only when two share a number. The
 * literals stand for exact screen content, blanks and odd spellings included.
 */
#include "harness/ExpectedPages.hpp"

#include <cstddef>

#include "console/Text.hpp"
#include "herdan/Wording.hpp"
#include "herdnote/Wording.hpp"

namespace herd::expected {
namespace {

// The cast keeps the byte even where char is signed: 178 becomes -78 with the same bits.
const std::string kBlock(1, static_cast<char>(kBlockCharacter));

// Brings a row to exactly kPageWidth bytes: a shorter text gets trailing blanks, while a longer
// one would lose its end without notice, so a table row has to fit in 80 columns.
std::string padded(std::string text) {
  text.resize(kPageWidth, ' ');
  return text;
}

// One row per text, from `firstRow` on, each from `column`.
template <std::size_t N>
void addRows(std::vector<Row>& rows, int firstRow, int column, const std::array<Text, N>& texts) {
  // Rows follow one another without a gap: three texts from row 15 on take rows 15, 16 and 17. N
  // comes from the array's type, so a longer wording list takes more rows by itself.
  for (std::size_t i = 0; i < N; ++i) rows.push_back({firstRow + static_cast<int>(i), at(column, texts[i])});
}

}  // namespace

std::string at(int column, std::string_view text) {
  // Column 1 adds no blanks and column 55 adds 54. A column below 1 would turn into a huge
  // unsigned count, so callers keep to 1 and up.
  return std::string(static_cast<std::size_t>(column - 1), ' ') + std::string(text);
}

std::string border() {
  std::string row = "  ";
  for (int i = 0; i < 76; ++i) row += kBlock;
  return row;
}

std::string framed(int column, std::string_view caption) {
  // Three bytes, 74 blanks and one block make 78 bytes, which puts the right edge in column 78,
  // under the end of border's row.
  std::string row = at(3, kBlock) + std::string(74, ' ') + kBlock;
  // The caption replaces as many blanks as it has bytes, so the right edge stays put: "version
  // 4.0a" at column 36 covers columns 36 to 47. A caption may reach column 77 at most. Column 0,
  // the default, leaves the box row empty.
  if (column > 0) row.replace(static_cast<std::size_t>(column - 1), caption.size(), caption);
  return row;
}

std::vector<PageTable> herdanPages() {
  // The cursor waits right behind the prompt: kContinue is 21 bytes long, so from column 55 it
  // ends in column 75 and the cursor stands in 76. Moving or rewording a prompt means changing
  // cursorColumn with it. The designated initialisers have to follow the order of the members in
  // PageTable.
  PageTable title{.cursorRow = 23,
                  .cursorColumn = 76,
                  .scrolls = 0,
                  .rows = {
                      {4, border()},
                      {5, framed()},
                      {6, framed(30, " H   E   R   D   A   N  ")},
                      {7, framed()},
                      {8, framed(36, "version 4.0a")},
                      {9, framed()},
                      {10, framed(29, herdan::wording::kAuthorCaption)},
                      {11, framed()},
                      {12, framed()},
                      {13, framed(16, "HERDAN is a software package of methods for animal")},
                      {14, framed(8, "p o p u l a t i o n   health / disease  analyses  and  programming")},
                      {15, framed()},
                      {16, border()},
                      {23, at(55, kContinue)},
                  }};
  PageTable instructions{.cursorRow = 24,
                         .cursorColumn = 76,
                         .scrolls = 0,
                         .rows = {
                             {1, "I N F O R M A T I O N   AND   I N S T R U C T I O N S :"},
                             {3, "a) The software contains methods for education, training, problem solutions"},
                             {4, "   and research related to animal population health analyses and programmes."},
                             {5, "b) Subprogrammes' selection and data inputs to be very  c a r e f u l  !"},
                             {6, "   A l l  operation  i n s t r u c t i o n s  must be  r e s p e c t e d !"},
                             {7, "c) All questions about numbers to be processed (true/real, reported, estimated"},
                             {8, "   or fictitious) and decision alternatives (s m a l l  letters in brackets)"},
                             {9, "   must be answered ! For decimal numbers points (not commas) to be used !"},
                             {10, "d) If more data asked on the same line separating  c o m m a s  to be used !"},
                             {11, "e) W a r n i n g  ! Extreme data inputs or omitting data may terminate"},
                             {12, "   the programme going back to the start or 'hang' computer action !"},
                             {13, "f) Corrections are possible on the same line or after completing imput part."},
                             {14, "g) When specifying health, disease or foci their forms/types (all, apparent,"},
                             {15, "   based on indirect diagnostic methods only, etc. ) should be identified."},
                             {16, "h) Results' interpretation to be  l o g i c a l  (biologically meaningful) !"},
                             {17, "   Quality depends mainly on input data reliability based on field/laboratory"},
                             {18, "   investigations and clear definitions, considering also influencing factors."},
                             {19, "i) For processing a larger amount of data or data requiring more sophisticated"},
                             {20, "   methods, storage, graphs or spreadsheets alternative software to be used."},
                             {21, "j) Detailed information on HERDAN, its methods - formulae and procedures -"},
                             {22, "   see in HERDNOTE (go out from HERDAN Main menu and use HERDNOTE.exe file)."},
                             {24, at(55, kContinue)},
                         }};
  // Shared by rows 7, 11 and 18 of the notes page. Row numbers there count from the top of the
  // window after scrolling, so with three lines gone, row 1 holds the fourth line since the clear.
  const std::string upperBar = " - Place cursor on the upper bar of HERDAN window and press right mouse button";
  // Two blank lines and "Notes:" have scrolled off the top.
  PageTable notes{.cursorRow = 24,
                  .cursorColumn = 79,
                  .scrolls = 3,
                  .rows = {
                      {1, " Printing of HERDAN window contents: under MS DOS using PRINT SCREEN key and"},
                      {2, "                                under MS WINDOWS a word processing software."},
                      {4, " Printing HERDAN window through MS WORD:"},
                      {6, " - Open a new blanc file in WORD"},
                      {7, upperBar},
                      {8, " - Select EDIT - MARK"},
                      {9, " - Place cursor in window left upper corner and pressing left mouse button"},
                      {10, "                                       highlight the contents to be printed"},
                      {11, upperBar},
                      {12, " - Select EDIT - COPY to Enter"},
                      {13, " - Open the WORD file and select EDIT-PASTE"},
                      {14, " - Select FILE-PRINT"},
                      {16, " Expanding HERDAN window in full screen:"},
                      {18, upperBar},
                      {19, " - Select PROPERTIES - DISPLAY OPTION - FULL SCREEN - OK - APPLY PROPERTIES-"},
                      {20, "   SAVE PROPERTIES for future windows with the same title - OK"},
                      {24, at(51, kMainMenu)},
                  }};
  return {title, instructions, notes};
}

// Works like herdanPages, except that wording lists are added to a table after its fixed rows. The
// fixed rows leave gaps for them, and a list has to fit its gap.
std::vector<PageTable> herdnotePages() {
  namespace wording = herdnote::wording;
  PageTable title{.cursorRow = 24,
                  .cursorColumn = 76,
                  .scrolls = 0,
                  .rows = {
                      {2, border()},
                      {3, framed()},
                      {4, framed(32, " H E R D N O T E  ")},
                      {5, framed()},
                      {6, framed(33, "(4.0a  version)")},
                      {7, framed()},
                      {8, framed(13, "HERDNOTE  contains information on methods used in HERDAN")},
                      {9, framed(6, "software package for animal population health analyses and programming")},
                      {10, framed()},
                      {11, border()},
                      {13, at(17, wording::kAuthorLine)},
                      {14, at(6, "Former:")},
                      {24, at(55, kContinue)},
                  }};
  addRows(title.rows, 15, 6, wording::kFormerPosts);

  PageTable instructions{.cursorRow = 24,
                         .cursorColumn = 75,
                         .scrolls = 0,
                         .rows = {
                             {2, "I N F O R M A T I O N   AND  I N S T R U C T I O N S:"},
                             {3, "a) HERDNOTE describes methods - formulae, their components and calculation "},
                             {4, "   procedures of indicators as well as results construction used in HERDAN"},
                             {5, "   software package for animal population health analyses and programming."},
                             {6, "b) For generally known basic statistical methods are only mentioned"},
                             {7, "   the references to literature sources."},
                             {8, "c) HERDNOTE explanatory structure and menus are compatible with HERDAN."},
                             {9, "d) Formulae symbols: capital letter = numeric variable; letter(s) following"},
                             {10, "   by '$' = variable in a form of text (string); variable following by '(I)'"},
                             {11, "   = loop component of a set of variables (sequence of instruction 'again and"},
                             {12, "   again') usually introduced by 'FOR I=1 TO N'."},
                             {13, "e) Arithmetic operators: + addition; - subtraction; * multiplication;"},
                             {14, "   / division; ^ exponentiation; SQR = square-root function."},
                             {15, "f) Questions about decision alternatives to be answered (small letters)."},
                             {16, "g) Abbreviation 'epi.' = epizootiological or epidemiological."},
                             {17, "i) More information on HERDAN see in " + std::string(wording::kWebAddress)},
                             {18, "   and in author's articles published in:"},
                             {24, at(54, kContinue)},
                         }};
  // Rows 19 to 23 are free before the prompt in row 24, which leaves room for five articles.
  addRows(instructions.rows, 19, 1, wording::kArticles);

  PageTable sources{.cursorRow = 24,
                    .cursorColumn = 75,
                    .scrolls = 0,
                    .rows = {
                        {1, "   Sources of HERDAN software methodology:"},
                        {2, "   ======================================="},
                        {3, "Majority of HERDAN methods are based on author's publications, mainly:"},
                        {11, "Other bibliographical sources (referred in the subprogrammes):"},
                        {24, at(54, kContinue)},
                    }};
  // The books have rows 4 to 10, seven at most, before the heading in row 11; a further one would
  // replace that heading, because expectedScreen lets the later entry win.
  addRows(sources.rows, 4, 1, wording::kBooks);
  addRows(sources.rows, 12, 1, wording::kBibliographyEntries1To6);

  // The prompt comes first in this table although it is lowest on the screen. kMainMenu has 28
  // bytes, so from column 51 the cursor ends up in 79.
  PageTable bibliography{.cursorRow = 24, .cursorColumn = 79, .scrolls = 0, .rows = {{24, at(51, kMainMenu)}}};
  addRows(bibliography.rows, 2, 1, wording::kBibliographyEntries7To16);
  return {title, instructions, sources, bibliography};
}

std::array<std::string, kRows> expectedScreen(const PageTable& page) {
  std::array<std::string, kRows> screen;
  // Rows a table does not list become full-width blanks rather than empty strings, so that they
  // equal a blank screen row.
  screen.fill(std::string(kPageWidth, ' '));
  // Table rows count from 1 and the array from 0, so row 24 goes to index 23. A row number has to
  // lie between 1 and kRows, since operator[] does no range check.
  for (const Row& row : page.rows) screen[static_cast<std::size_t>(row.row - 1)] = padded(row.text);
  return screen;
}

}  // namespace herd::expected

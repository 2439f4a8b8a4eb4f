#pragma once
// What every page of the two front-ends shows when its prompt first waits for
// a key: each row as code-page-437 bytes from column 1 (byte 178 is the
// block), where the cursor waits, and how often the window scrolled after the
// page's clear. A row the table does not list is blank, row 25 included.
// The page tests on the console model and the terminal tests of the real
// programs both compare with these tables; the bench knows each page by them.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/Cell.hpp"

namespace herd::expected {

inline constexpr int kPageWidth = 80;

inline const std::string kContinue = "Key ENTER to continue";
inline const std::string kMainMenu = "Key ENTER to go to Main Menu";

// `text` with its first character in `column`.
std::string at(int column, std::string_view text);
// The title box's top or bottom: 76 blocks from column 3.
std::string border();
// A row inside the title box: blocks in columns 3 and 78, and the caption
// (if any) from its column.
std::string framed(int column = 0, std::string_view caption = {});

struct Row {
  int row;
  std::string text;  // from column 1
};

struct PageTable {
  // Where the prompt waits.
  int cursorRow;
  int cursorColumn;
  int scrolls;  // between the page's clear and its prompt
  std::vector<Row> rows;
};

// The pages in the order they are shown, with the wording the programs are
// built with.
std::vector<PageTable> herdanPages();
std::vector<PageTable> herdnotePages();

// All 25 rows of a page, each padded with blanks to the page's width.
std::array<std::string, kRows> expectedScreen(const PageTable& page);

}  // namespace herd::expected

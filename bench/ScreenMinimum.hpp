#pragma once
// The fewest bytes a terminal must receive to show a screen, the floor the
// program's output is compared with: the UTF-8 bytes of every non-blank cell,
// a cursor placement (CUP in its shortest form) before the first non-blank
// cell of each row, and for each run of blanks between two non-blank cells of
// a row the cheaper of writing the blanks and one CUP. Clearing, modes and
// the cursor's visibility are not counted: every screen needs some, and the
// floor is meant to be one no writer can go under.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace herd::bench {

// Byte length of the shortest cursor placement to `row`, `column` (from 1):
// ESC [ H, ESC [ r H, ESC [ ; c H or ESC [ r ; c H.
std::size_t cursorPlacementLength(int row, int column);

// `rows` are the screen's rows from the top, each the UTF-8 text of its
// cells (one code point per cell, blank cells as spaces).
std::size_t minimumScreenBytes(const std::vector<std::string>& rows);

}  // namespace herd::bench

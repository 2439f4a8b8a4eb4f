#pragma once
// The fewest bytes a terminal must receive to show a screen, the floor the
// program's output is held against: the UTF-8 bytes of every non-blank cell,
// and the cheapest way to bring the cursor to each stretch of non-blank
// cells, row by row from the top, left to right. Clearing, modes and the
// cursor's visibility are not counted: every screen needs some, and the
// floor is meant to be one no writer can go under.
//
// The cursor's place is unknown before the first stretch, which takes a
// cursor placement (CUP in its shortest form). Each later stretch is reached
// with the cheapest of the moves allowed:
//   Moves::Placement  a CUP, or on the same row the blanks between
//   Moves::Relative   also CR and LFs down to a later row, then blanks, a
//                     cursor-forward (CUF) or a column move (CHA)
#include <cstddef>
#include <string>
#include <vector>

namespace herd::bench {

enum class Moves { Placement, Relative };

// Byte length of the shortest cursor placement to `row`, `column` (from 1):
// ESC [ H, ESC [ r H, ESC [ ; c H or ESC [ r ; c H.
std::size_t cursorPlacementLength(int row, int column);

// `rows` are the screen's rows from the top, each the UTF-8 text of its
// cells (one code point per cell, blank cells as spaces).
std::size_t minimumScreenBytes(const std::vector<std::string>& rows, Moves moves = Moves::Placement);

}  // namespace herd::bench

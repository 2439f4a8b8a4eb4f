#include "bench/ScreenMinimum.hpp"

#include <algorithm>
#include <string_view>

namespace herd::bench {
namespace {

std::size_t decimalDigits(int n) {
  std::size_t digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

// Length of the UTF-8 sequence that starts with `lead`.
std::size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;  // a stray continuation byte counts as a cell of its own
}

// A CSI sequence with one parameter that may be left out when it is 1:
// ESC [ n letter.
std::size_t oneParameterLength(int n) { return 3 + (n > 1 ? decimalDigits(n) : 0); }

// A stretch of non-blank cells: its row, its first column and the bytes of
// its cells.
struct Stretch {
  int row;
  int column;
  int cells;
  std::size_t bytes;
};

std::vector<Stretch> stretchesOf(const std::vector<std::string>& rows) {
  std::vector<Stretch> stretches;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::string_view row = rows[r];
    int column = 1;
    bool open = false;
    for (std::size_t i = 0; i < row.size(); ++column) {
      const std::size_t length = std::min(sequenceLength(static_cast<unsigned char>(row[i])), row.size() - i);
      const bool blank = length == 1 && row[i] == ' ';
      if (!blank && !open) stretches.push_back({static_cast<int>(r + 1), column, 0, 0});
      if (!blank) {
        stretches.back().cells += 1;
        stretches.back().bytes += length;
      }
      open = !blank;
      i += length;
    }
  }
  return stretches;
}

// From column `from` to a later column `to` of the same row.
std::size_t forwardLength(int from, int to, Moves moves) {
  const auto blanks = static_cast<std::size_t>(to - from);
  if (moves == Moves::Placement) return blanks;
  return std::min({blanks, oneParameterLength(to - from), oneParameterLength(to)});
}

// From (row, column) after a stretch to the start of `next`.
std::size_t moveLength(int row, int column, const Stretch& next, Moves moves) {
  std::size_t best = cursorPlacementLength(next.row, next.column);
  if (next.row == row) return std::min(best, forwardLength(column, next.column, moves));
  if (moves == Moves::Relative) {
    const std::size_t down = 1 + static_cast<std::size_t>(next.row - row);  // CR, then one LF a row
    best = std::min(best, down + (next.column > 1 ? forwardLength(1, next.column, moves) : 0));
  }
  return best;
}

}  // namespace

std::size_t cursorPlacementLength(int row, int column) {
  std::size_t length = 3;  // ESC [ ... H
  if (row > 1) length += decimalDigits(row);
  if (column > 1) length += 1 + decimalDigits(column);
  return length;
}

std::size_t minimumScreenBytes(const std::vector<std::string>& rows, Moves moves) {
  std::size_t bytes = 0;
  bool first = true;
  int row = 0;
  int column = 0;
  for (const Stretch& stretch : stretchesOf(rows)) {
    bytes += first ? cursorPlacementLength(stretch.row, stretch.column) : moveLength(row, column, stretch, moves);
    bytes += stretch.bytes;
    first = false;
    row = stretch.row;
    column = stretch.column + stretch.cells;
  }
  return bytes;
}

}  // namespace herd::bench

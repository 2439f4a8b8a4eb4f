#include "bench/ScreenMinimum.hpp"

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

std::size_t minimumRowBytes(std::string_view row, int rowNumber) {
  std::size_t bytes = 0;
  int column = 1;
  int blanksBefore = 0;       // blanks since the last non-blank cell
  bool anyNonBlank = false;
  for (std::size_t i = 0; i < row.size(); ++column) {
    std::size_t length = sequenceLength(static_cast<unsigned char>(row[i]));
    if (i + length > row.size()) length = row.size() - i;
    if (length == 1 && row[i] == ' ') {
      ++blanksBefore;
    } else {
      if (!anyNonBlank) {
        bytes += cursorPlacementLength(rowNumber, column);
      } else if (blanksBefore > 0) {
        const std::size_t placement = cursorPlacementLength(rowNumber, column);
        const auto blanks = static_cast<std::size_t>(blanksBefore);
        bytes += blanks < placement ? blanks : placement;
      }
      bytes += length;
      anyNonBlank = true;
      blanksBefore = 0;
    }
    i += length;
  }
  return bytes;
}

}  // namespace

std::size_t cursorPlacementLength(int row, int column) {
  std::size_t length = 3;  // ESC [ ... H
  if (row > 1) length += decimalDigits(row);
  if (column > 1) length += 1 + decimalDigits(column);
  return length;
}

std::size_t minimumScreenBytes(const std::vector<std::string>& rows) {
  std::size_t bytes = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) bytes += minimumRowBytes(rows[r], static_cast<int>(r + 1));
  return bytes;
}

}  // namespace herd::bench

#pragma once
#include <array>
#include <cstdint>

#include "console/Geometry.hpp"

namespace herd {

// Light grey on black: every cell the front-ends write.
inline constexpr std::uint8_t kDefaultAttribute = 7;

// One character cell: a code-page-437 byte and a PC text attribute
// (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = kDefaultAttribute;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Row r, column c (both from 1) is cells[r - 1][c - 1].
using CellGrid = std::array<std::array<Cell, kMaxColumns>, kRows>;

}  // namespace herd

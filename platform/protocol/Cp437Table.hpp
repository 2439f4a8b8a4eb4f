#pragma once
// The code-page-437 glyph table: one row per byte value.
#include <array>

namespace herd {

struct Cp437Glyph {
  char32_t unicode;  // the character shown for the byte
  char ascii;        // its printable ASCII stand-in
};

extern const std::array<Cp437Glyph, 256> kCp437Glyphs;

}  // namespace herd

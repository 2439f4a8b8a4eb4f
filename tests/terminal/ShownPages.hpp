#pragma once
// The page tables as a terminal on a UTF-8 locale shows them.
#include <cstdint>
#include <string>
#include <vector>

#include "harness/ExpectedPages.hpp"
#include "platform/protocol/Glyphs.hpp"

namespace herd::terminal {

// Every row of a page (row 25 included) as the terminal shows it.
inline std::vector<std::string> shownOnTerminal(const expected::PageTable& page) {
  std::vector<std::string> rows;
  for (const std::string& row : expected::expectedScreen(page)) {
    std::string shown;
    for (const char byte : row) shown += glyphBytes(GlyphSet::Utf8, static_cast<std::uint8_t>(byte));
    rows.push_back(shown);
  }
  return rows;
}

}  // namespace herd::terminal

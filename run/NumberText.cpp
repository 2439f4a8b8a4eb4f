#include "run/NumberText.hpp"

#include <algorithm>

namespace herd {

std::string numberText(std::int64_t value) {
  std::string text(1, value < 0 ? '-' : ' ');
  // The magnitude in unsigned arithmetic, so the most negative value has one.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const std::size_t firstDigit = text.size();
  do {
    text.push_back(static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  std::reverse(text.begin() + static_cast<std::ptrdiff_t>(firstDigit), text.end());
  text.push_back(' ');
  return text;
}

}  // namespace herd

#include "run/NumberText.hpp"

#include <string>

namespace herd {

std::string numberText(std::int64_t value) {
  // The magnitude in unsigned arithmetic, so the most negative value has one.
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string text(1, value < 0 ? '-' : ' ');
  text += std::to_string(magnitude);
  text += ' ';
  return text;
}

}  // namespace herd

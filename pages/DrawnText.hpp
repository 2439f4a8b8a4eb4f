#pragma once
// Page texts are given with the length and the leading spaces their page is
// drawn with; a text that differs from either does not compile, so a space
// lost or added in a literal cannot shift a page.
#include <cstddef>
#include <stdexcept>

#include "console/Text.hpp"

namespace herd {

constexpr std::size_t leadingSpaces(Text text) {
  std::size_t count = 0;
  while (count < text.size() && text[count] == ' ') ++count;
  return count;
}

consteval Text drawnText(Text text, std::size_t length, std::size_t lead) {
  if (text.size() != length) throw std::logic_error("the text's length differs from its layout");
  if (leadingSpaces(text) != lead) throw std::logic_error("the text's leading spaces differ from its layout");
  return text;
}

}  // namespace herd

#pragma once
// One line of a page: an ordered list of output items and whether a line end
// follows them. Lines are constant data, built at compile time; nothing is
// allocated when a page is written.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>

#include "console/Text.hpp"

namespace herd {

struct PageItem {
  enum class Kind : std::uint8_t {
    Write,   // write `text` at the cursor
    Column,  // move the cursor to column `number`
    Block,   // write the block character `number` times, one text each
  };
  Kind kind = Kind::Write;
  std::int16_t number = 0;
  Text text{};
};

constexpr PageItem textItem(Text text) { return {PageItem::Kind::Write, 0, text}; }
constexpr PageItem columnItem(std::int16_t column) { return {PageItem::Kind::Column, column, {}}; }
// A run of `count` block characters; each is its own write, so a break
// request is honoured between any two of them.
constexpr PageItem blockItem(std::int16_t count = 1) { return {PageItem::Kind::Block, count, {}}; }

class PageLine {
 public:
  // The most items a line holds: a framed row with a caption (column,
  // block, column, caption, column, block).
  static constexpr std::size_t kMaxItems = 6;

  // A blank line: no items, then a line end.
  constexpr PageLine() = default;
  // More than kMaxItems items do not compile.
  constexpr PageLine(std::initializer_list<PageItem> list, bool ends) : ends_(ends) {
    if (list.size() > kMaxItems) throw std::length_error("a page line holds at most six items");
    for (const PageItem& item : list) items_[count_++] = item;
  }

  constexpr std::span<const PageItem> items() const { return {items_.data(), count_}; }
  // True: a line end follows the items. False: the cursor stays where the
  // last item left it.
  constexpr bool ends() const { return ends_; }

 private:
  std::array<PageItem, kMaxItems> items_{};
  std::size_t count_ = 0;
  bool ends_ = true;
};

// One text, then a line end: from column 1 (the commonest line), or after a
// move to `column`.
constexpr PageLine textLine(Text text, std::int16_t column = 1) {
  return column == 1 ? PageLine{{textItem(text)}, true} : PageLine{{columnItem(column), textItem(text)}, true};
}
constexpr PageLine blankLine() { return PageLine{}; }

// One line per text: a move to `column` (none for column 1), the text, a
// line end.
template <std::size_t N>
constexpr std::array<PageLine, N> textLines(const std::array<Text, N>& texts, std::int16_t column = 1) {
  std::array<PageLine, N> lines{};
  for (std::size_t i = 0; i < N; ++i)
    lines[i] = textLine(texts[i], column);
  return lines;
}

// The lines of the parts, one after another.
template <std::size_t... N>
constexpr std::array<PageLine, (N + ...)> joinLines(const std::array<PageLine, N>&... parts) {
  std::array<PageLine, (N + ...)> lines{};
  std::size_t next = 0;
  ((std::copy(parts.begin(), parts.end(), lines.begin() + static_cast<std::ptrdiff_t>(next)), next += N), ...);
  return lines;
}

}  // namespace herd

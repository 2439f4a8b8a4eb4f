#pragma once
// A page's lines as the program keeps them: the items of every line in one
// array and the bytes of every text in another, each text an offset and a
// length into those bytes. The packed lines hold no pointer, so a
// position-independent program keeps them in its read-only data exactly as
// they are in its file, shared by every running copy. Lines of items with
// texts (a view each) would be relocated at each launch, a few KiB of
// private memory per page, and most of them empty room for six items.
//
// Pages are written as PageLine arrays and packed at compile time:
//
//   constexpr std::array kTitlePage{blankLine(), textLine(...), ...};
//   Page{packedLines<kTitlePage>, prompt, positions}
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "console/Text.hpp"
#include "pages/PageLine.hpp"

namespace herd {

struct PackedItem {
  PageItem::Kind kind = PageItem::Kind::Write;
  std::int16_t number = 0;
  std::uint16_t textOffset = 0;
  std::uint16_t textLength = 0;
};

struct PackedLine {
  std::uint16_t firstItem = 0;
  std::uint8_t itemCount = 0;
  bool ends = true;
};

// A view of packed lines; what a Page holds.
struct PackedLines {
  std::span<const char> bytes;
  std::span<const PackedItem> items;
  std::span<const PackedLine> lines;

  constexpr std::span<const PackedItem> itemsOf(const PackedLine& line) const {
    return items.subspan(line.firstItem, line.itemCount);
  }
  constexpr PageItem item(const PackedItem& packed) const {
    return {packed.kind, packed.number, Text(bytes.data() + packed.textOffset, packed.textLength)};
  }
};

template <std::size_t Lines, std::size_t Items, std::size_t Bytes>
struct PackedPage {
  // One element more than used: an empty std::array may give no data
  // pointer, and a page without texts still has its views point into it.
  std::array<char, Bytes + 1> bytes{};
  std::array<PackedItem, Items + 1> items{};
  std::array<PackedLine, Lines> lines{};

  // A page takes its packed lines as they are.
  constexpr operator PackedLines() const {
    return {std::span<const char>(bytes.data(), Bytes), std::span<const PackedItem>(items.data(), Items),
            std::span<const PackedLine>(lines)};
  }
};

template <std::size_t N>
constexpr std::size_t itemCount(const std::array<PageLine, N>& lines) {
  std::size_t count = 0;
  for (const PageLine& line : lines) count += line.items().size();
  return count;
}

template <std::size_t N>
constexpr std::size_t textBytes(const std::array<PageLine, N>& lines) {
  std::size_t count = 0;
  for (const PageLine& line : lines)
    for (const PageItem& item : line.items()) count += item.text.size();
  return count;
}

// A page whose items or bytes do not fit the packed numbers does not compile.
template <const auto& lines>
consteval auto packLines() {
  constexpr std::size_t kItems = itemCount(lines);
  constexpr std::size_t kBytes = textBytes(lines);
  static_assert(kItems <= std::numeric_limits<std::uint16_t>::max() &&
                    kBytes <= std::numeric_limits<std::uint16_t>::max(),
                "a page's items and text bytes are counted in 16 bits");
  PackedPage<lines.size(), kItems, kBytes> packed{};
  std::size_t item = 0;
  std::size_t byte = 0;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const PageLine& line = lines[l];
    packed.lines[l] = {static_cast<std::uint16_t>(item), static_cast<std::uint8_t>(line.items().size()), line.ends()};
    for (const PageItem& source : line.items()) {
      packed.items[item++] = {source.kind, source.number, static_cast<std::uint16_t>(byte),
                              static_cast<std::uint16_t>(source.text.size())};
      for (char c : source.text) packed.bytes[byte++] = c;
    }
  }
  return packed;
}

template <const auto& lines>
inline constexpr auto packedLines = packLines<lines>();

}  // namespace herd

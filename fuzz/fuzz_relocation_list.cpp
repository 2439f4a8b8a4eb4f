// herd-modpack's relocation file on any bytes. Checked against the words
// split out by hand at the C locale's white space: when every word is a
// place below 2^24 the list holds one 3-byte little-endian entry per word,
// in order, and zeros to the end of its last 16-byte unit; when one word is
// not, the file is refused with a PackFailure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modules/PackInput.hpp"
#include "run/ModuleHeader.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

std::optional<std::uint64_t> place(const std::string& word) {
  try {
    return herd::parsePackNumber(word, herd::kLargestRelocationPlace, "place");
  } catch (const herd::PackFailure&) {
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::uint64_t> places;
  bool allPlaces = true;
  for (std::size_t at = text.find_first_not_of(kWhiteSpace); at != std::string_view::npos;) {
    const std::size_t end = text.find_first_of(kWhiteSpace, at);
    const std::optional<std::uint64_t> p = place(std::string(text.substr(at, end - at)));
    if (p) places.push_back(*p);
    allPlaces = allPlaces && p.has_value();
    at = end == std::string_view::npos ? end : text.find_first_not_of(kWhiteSpace, end);
  }

  std::uint32_t count = 0;
  std::optional<std::vector<std::uint8_t>> list;
  try {
    list = herd::relocationList(text, count);
  } catch (const herd::PackFailure&) {
    list.reset();
  }
  require(list.has_value() == allPlaces);
  if (!list) return 0;
  require(count == places.size());
  require(list->size() == herd::relocationListBytes(count) && list->size() % herd::kRelocationUnitSize == 0);
  for (std::size_t i = 0; i < list->size(); ++i) {
    const std::size_t entry = i / herd::kRelocationEntrySize;
    const std::uint8_t expected =
        entry < places.size() ? static_cast<std::uint8_t>(places[entry] >> (8 * (i % herd::kRelocationEntrySize))) : 0;
    require((*list)[i] == expected);
  }
  return 0;
}

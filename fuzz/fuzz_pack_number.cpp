// herd-modpack's numbers on any bytes. The first byte picks the largest
// value allowed (those of --flags, --memory, a relocation place, and none);
// the rest is the text. Checked against a reference that reads the digits
// one by one: a number is accepted exactly when it is decimal digits, or
// hexadecimal digits after 0x or 0X, of a value up to the largest, and the
// value is the same; anything else is a PackFailure and nothing else.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "modules/PackInput.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr std::array<std::uint64_t, 4> kLargest{0xFFFF, std::numeric_limits<std::uint32_t>::max(),
                                                herd::kLargestRelocationPlace,
                                                std::numeric_limits<std::uint64_t>::max()};

std::optional<std::uint64_t> reference(const std::string& text) {
  unsigned base = 10;
  std::size_t at = 0;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    at = 2;
  }
  if (at == text.size()) return std::nullopt;
  unsigned __int128 value = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    unsigned digit = 16;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
    if (value > std::numeric_limits<std::uint64_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint64_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint64_t largest = kLargest[data[0] % kLargest.size()];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::optional<std::uint64_t> parsed;
  try {
    parsed = herd::parsePackNumber(text, largest, "n");
  } catch (const herd::PackFailure&) {
    parsed.reset();
  }
  std::optional<std::uint64_t> expected = reference(text);
  if (expected && *expected > largest) expected.reset();
  require(parsed == expected);
  return 0;
}

#include "platform/protocol/Cp437Text.hpp"

#include <cstdint>
#include <optional>

#include "platform/protocol/Glyphs.hpp"

namespace herd {
namespace {

struct Decoded {
  std::optional<char32_t> character;  // nullopt: no well-formed character here
  std::size_t length;                 // the bytes taken, at least 1
};

// The character at the start of `bytes`: only well-formed UTF-8 (no overlong
// form, no surrogate, nothing above U+10FFFF) is a character; otherwise the
// bytes up to the first that cannot continue it are taken as one fault.
Decoded decodeOne(std::string_view bytes) {
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  if (lead < 0x80) return {lead, 1};
  int more = 0;
  char32_t value = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    more = 1;
    value = lead & 0x1fu;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    more = 2;
    value = lead & 0x0fu;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    more = 3;
    value = lead & 0x07u;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return {std::nullopt, 1};
  }
  std::size_t at = 1;
  for (; more > 0; --more, ++at) {
    if (at >= bytes.size()) return {std::nullopt, at};
    const auto next = static_cast<std::uint8_t>(bytes[at]);
    if (next < low || next > high) return {std::nullopt, at};
    value = (value << 6) | (next & 0x3fu);
    low = 0x80;
    high = 0xbf;
  }
  return {value, at};
}

}  // namespace

std::string cp437FromUtf8(std::string_view utf8) {
  std::string text;
  text.reserve(utf8.size());
  while (!utf8.empty()) {
    const Decoded decoded = decodeOne(utf8);
    const std::optional<std::uint8_t> code =
        decoded.character ? cp437FromUnicode(*decoded.character) : std::nullopt;
    text.push_back(code ? static_cast<char>(*code) : kNoCp437Character);
    utf8.remove_prefix(decoded.length);
  }
  return text;
}

}  // namespace herd

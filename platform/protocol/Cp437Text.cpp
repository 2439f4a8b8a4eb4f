#include "platform/protocol/Cp437Text.hpp"

#include <cstdint>
#include <optional>

#include "platform/protocol/Glyphs.hpp"
#include "platform/protocol/Utf8Character.hpp"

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
  Utf8Character character;
  if (!character.start(lead)) return {std::nullopt, 1};
  std::size_t at = 1;
  for (; !character.complete(); ++at)
    if (at >= bytes.size() || !character.next(static_cast<std::uint8_t>(bytes[at]))) return {std::nullopt, at};
  return {character.value(), at};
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

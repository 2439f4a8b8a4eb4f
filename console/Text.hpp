#pragma once
// A text is a string of code-page-437 bytes, 0 to 32,767 bytes long, written
// to the screen byte for byte with no translation.
#include <cstdint>
#include <string>
#include <string_view>

namespace herd {

using Text = std::string_view;

inline constexpr std::size_t kMaxTextLength = 32767;

// The bytes below 32 that the console acts on instead of showing them;
// every other byte is stored and shown as its glyph.
namespace control {
enum Byte : std::uint8_t {
  kTone = 7,
  kTab = 9,
  kLineFeed = 10,
  kHome = 11,
  kClear = 12,
  kCarriageReturn = 13,
  kCursorRight = 28,
  kCursorLeft = 29,
  kCursorUp = 30,
  kCursorDown = 31,
};
}  // namespace control

// The dark shade block of the title boxes.
inline constexpr std::uint8_t kBlockCharacter = 178;

inline std::uint8_t byteAt(Text text, std::size_t i) { return static_cast<std::uint8_t>(text[i]); }

}  // namespace herd

#pragma once
// A text is a string of code-page-437 bytes, 0 to 32,767 bytes long, written
// to the screen byte for byte with no translation.
#include <cstdint>
#include <string>
#include <string_view>

namespace herd {

using Text = std::string_view;

inline constexpr std::size_t kMaxTextLength = 32767;

// The dark shade block of the title boxes.
inline constexpr std::uint8_t kBlockCharacter = 178;

inline std::uint8_t byteAt(Text text, std::size_t i) { return static_cast<std::uint8_t>(text[i]); }

}  // namespace herd

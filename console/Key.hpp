#pragma once
#include <cstdint>

namespace herd {

// One key press as the reply editor sees it.
enum class KeyKind : std::uint8_t {
  Character,  // `code` is its code-page-437 code; 0 for a key without a character
  Enter,      // code 13
  Backspace,  // code 8
  LeftArrow,  // code 0
  Escape,     // code 27
};

struct Key {
  KeyKind kind = KeyKind::Character;
  std::uint8_t code = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

inline constexpr Key kEnterKey{KeyKind::Enter, 13};
inline constexpr Key kBackspaceKey{KeyKind::Backspace, 8};
inline constexpr Key kLeftArrowKey{KeyKind::LeftArrow, 0};
inline constexpr Key kEscapeKey{KeyKind::Escape, 27};
inline constexpr Key characterKey(std::uint8_t code) { return Key{KeyKind::Character, code}; }

}  // namespace herd

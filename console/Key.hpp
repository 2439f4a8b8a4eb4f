#pragma once
#include <cstdint>

namespace herd {

// One key press. The reply editor knows Enter, Backspace, the Left arrow and
// Esc; every other kind is a key without a character to it. A module reading
// single keys sees every kind.
enum class KeyKind : std::uint8_t {
  Character,  // `code` is its code-page-437 code; 0 for a key without a character
  Enter,      // code 13
  Backspace,  // code 8
  LeftArrow,  // code 0
  Escape,     // code 27
  // The named keys, each of code 0.
  UpArrow,
  DownArrow,
  RightArrow,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};
inline constexpr KeyKind kLastKeyKind = KeyKind::F12;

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
inline constexpr Key namedKey(KeyKind kind) { return Key{kind, 0}; }
// F1 to F12 by number.
inline constexpr Key functionKey(int n) {
  return namedKey(static_cast<KeyKind>(static_cast<int>(KeyKind::F1) + n - 1));
}

}  // namespace herd

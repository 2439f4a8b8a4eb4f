#pragma once
// Texts written in UTF-8 (a module's sources) made into code-page-437 bytes.
#include <string>
#include <string_view>

namespace herd {

// What stands for a character code page 437 does not have, and for bytes
// that are not UTF-8 (each byte no character starts with, or a character
// cut short).
inline constexpr char kNoCp437Character = '?';

std::string cp437FromUtf8(std::string_view utf8);

}  // namespace herd

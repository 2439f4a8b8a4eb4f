#pragma once
// The module file name as the hand-over opens it.
#include <cstddef>
#include <string>

#include "console/Text.hpp"

namespace herd {

// A module name uses at most its first 255 bytes.
inline constexpr std::size_t kMaxModuleNameLength = 255;
inline constexpr Text kDefaultModuleExtension = ".TBC";

// Cuts the name to 255 bytes, then looks at its last min(length, 4) bytes
// from the last one backwards: a full stop ends the look and keeps the name
// as it is; a backslash ends the look. Without a full stop the name gets
// ".TBC". A slash is an ordinary byte here, and an empty name becomes ".TBC".
// No case change, no trimming.
std::string completeModuleName(Text name);

}  // namespace herd

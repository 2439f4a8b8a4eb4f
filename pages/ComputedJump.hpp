#pragma once
// The computed jump a reply integer takes: entry k of the table is selected
// by the integer k (from 1); any other integer (0, negative, past the last
// entry) selects none and the jump falls through.
#include <cstddef>
#include <cstdint>
#include <span>

namespace herd {

template <typename Target>
constexpr Target computedJump(std::int16_t selector, std::span<const Target> entries, Target fallThrough) {
  if (selector >= 1 && static_cast<std::size_t>(selector) <= entries.size())
    return entries[static_cast<std::size_t>(selector) - 1];
  return fallThrough;
}

}  // namespace herd

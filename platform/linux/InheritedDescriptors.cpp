/*
 * Checks the whole text first, so the digit-by-digit conversion after it cannot fail.
 */
#include "platform/linux/InheritedDescriptors.hpp"

#include <cstddef>

namespace herd {

std::optional<int> inheritedDescriptorNumber(std::string_view value) {
  // Nine digits give at most 999999999, so the int built below never overflows.
  constexpr std::size_t kMaxDigits = 9;
  if (value.empty() || value.size() > kMaxDigits || value.find_first_not_of("0123456789") != std::string_view::npos ||
      (value.size() > 1 && value[0] == '0'))
    return std::nullopt;
  int number = 0;
  for (char c : value) number = number * 10 + (c - '0');
  return number;
}

}  // namespace herd

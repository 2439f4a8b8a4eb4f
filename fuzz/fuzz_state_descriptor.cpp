// The value of a variable that names an inherited descriptor (the
// hand-over's state, the guardian's pipe).
// Checked against a reference built another way: a value is accepted exactly
// when it is the usual decimal text of a number from 0 to 999999999, and the
// number given is that number.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/linux/InheritedDescriptors.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr long long kLargestNumber = 999999999;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  const std::optional<int> number = herd::inheritedDescriptorNumber(value);

  long long reference = -1;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), reference);
  const bool canonical = error == std::errc{} && end == value.data() + value.size() && reference >= 0 &&
                         reference <= kLargestNumber && std::to_string(reference) == value;
  require(number.has_value() == canonical);
  if (number) require(*number == reference);
  return 0;
}

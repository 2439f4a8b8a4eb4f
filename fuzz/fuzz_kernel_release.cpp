// The version check's reading of a kernel release string, on any bytes.
// Checked against the leading run of digits read as a whole: up to 100000
// the number is exact; above it the result stays above 100000 (so such a
// kernel still passes the check) and below 1000010 (no overflow).
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/linux/ProcessServices.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr std::uint64_t kExactUpTo = 100000;
constexpr int kBound = 1000010;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view release(reinterpret_cast<const char*>(data), size);
  const int major = herd::majorVersionOf(release);

  std::string_view digits = release.substr(0, release.find_first_not_of("0123456789"));
  digits.remove_prefix(std::min(digits.size(), digits.find_first_not_of('0')));
  std::uint64_t leading = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), leading);
  const bool large = error == std::errc::result_out_of_range || leading > kExactUpTo;
  if (large) {
    require(major > static_cast<int>(kExactUpTo) && major < kBound);
  } else {
    require(end == digits.data() + digits.size());
    require(major == static_cast<int>(leading));
  }
  return 0;
}

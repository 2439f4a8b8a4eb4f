// The decoder of a handed-over state on any bytes: it refuses or accepts
// without a crash or an unbounded allocation, and what it accepts encodes
// back to exactly the same bytes (one encoding per state, nothing ignored).
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "run/InheritedState.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto state = herd::decodeInheritedState({data, size});
  if (!state) return 0;
  const std::vector<std::uint8_t> again = herd::encodeInheritedState(*state);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) __builtin_trap();
  return 0;
}

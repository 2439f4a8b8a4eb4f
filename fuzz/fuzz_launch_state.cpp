// The launch-state decoder on any bytes. Checked: it accepts exactly the
// bytes of the encoder's length that start with version 2 and a terminal
// flag of 0 or 1 and end with the two modes found, each 0, 1 or 2 (every
// termios field value is the terminal's own business, so none is refused),
// and what it accepts encodes back to the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/protocol/LaunchState.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::size_t encodedSize = herd::encodeLaunchState(herd::LaunchState{}).size();
  const auto state = herd::decodeLaunchState({data, size});
  const bool wellFormed =
      size == encodedSize && data[0] == 2 && data[1] <= 1 && data[size - 2] <= 2 && data[size - 1] <= 2;
  require(state.has_value() == wellFormed);
  if (!state) return 0;
  require(state->hadTerminal == (data[1] == 1));
  const std::vector<std::uint8_t> again = herd::encodeLaunchState(*state);
  require(again.size() == size && std::equal(again.begin(), again.end(), data));
  return 0;
}

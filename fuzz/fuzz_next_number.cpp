// Arbitrary replies through the number scanner and both roundings. Checked:
// the scan stays inside the reply and accounts for every character, the
// value is finite and within what 18 digits and an exponent of 306 can
// make, and a failing rounding is one the value's size explains.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "console/NumberScanner.hpp"
#include "console/ReplyBuffer.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  herd::ReplyBuffer reply;
  const std::size_t length = size < herd::ReplyBuffer::kCapacity ? size : herd::ReplyBuffer::kCapacity;
  for (std::size_t i = 0; i < length; ++i) reply.characters[i] = data[i];
  reply.characters[length] = 0;
  reply.length = length;
  reply.readPosition = 0;
  reply.remaining = length;

  // A reply of one item is read once; reading on must stay sane as well.
  for (int item = 0; item < 3; ++item) {
    const std::size_t before = reply.readPosition;
    const long double value = herd::nextNumber(reply);
    require(reply.readPosition >= before);
    require(reply.readPosition <= reply.length);
    require(reply.readPosition + reply.remaining == reply.length);
    require(std::isfinite(value));
    require(std::fabs(value) < 1e325L);

    float single = 0;
    const bool singleFits = herd::roundToSingle(value, single);
    require(singleFits == (std::fabs(value) < 0x1.ffffffp127L));
    if (!singleFits) continue;
    std::int16_t integer = 0;
    const bool integerFits = herd::roundToInteger(single, integer);
    require(integerFits == (single >= -32768.5f && single < 32767.5f));
    if (integerFits) require(std::fabs(static_cast<float>(integer) - single) <= 0.5f);
  }
  return 0;
}

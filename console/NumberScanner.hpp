#pragma once
// Reading a number out of a reply, and the two conversions of the prompt.
#include <cstdint>

#include "console/ReplyBuffer.hpp"

namespace herd {

// The next number at the buffer's read position, with at least a 64-bit
// significand; 0 when there is none or it breaks a rule. Moves the read
// position past the number, the blanks after it and one comma.
long double nextNumber(ReplyBuffer& buffer);

// Rounds to single precision, nearest with ties to even. Returns false when
// the magnitude rounds beyond the largest single-precision number (the
// arithmetic unit's overflow).
bool roundToSingle(long double value, float& result);

// Rounds to a 16-bit integer, nearest with ties to even. Returns false when
// the result lies outside -32768..32767 (the unit's invalid operation).
bool roundToInteger(float value, std::int16_t& result);

}  // namespace herd

#include "console/NumberScanner.hpp"

#include <array>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace herd {
namespace {

// A mantissa of more than this many digits reads as 0.
constexpr int kMaxMantissaDigits = 18;
// An exponent whose digits add up to more than this reads as 0.
constexpr int kMaxExponentDigitsValue = 324;
// With an exponent, a power of ten beyond this either way reads as 0.
constexpr int kMaxPowerOfTen = 306;

// 10^0 to 10^18, each exact in a 64-bit significand.
constexpr std::array<long double, kMaxMantissaDigits + 1> kExactPowersOfTen = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L};

// A radix number is held in 16 bits.
constexpr std::uint32_t kMaxRadixValue = 65535;

bool isBlank(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// The value of a digit of bases up to 16, or 16 for a byte that is none.
unsigned digitValue(std::uint8_t c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10u;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10u;
  return 16;
}

// 10^n for 0 <= n <= 324. Beyond 10^18 the exact powers are multiplied
// together, 10^18 at a time: each step rounds once in the 64-bit
// significand, so the result stays far inside the precision the single
// rounding that follows can see.
long double powerOfTen(int n) {
  long double power = 1.0L;
  while (n > kMaxMantissaDigits) {
    power *= kExactPowersOfTen[kMaxMantissaDigits];
    n -= kMaxMantissaDigits;
  }
  return power * kExactPowersOfTen[static_cast<std::size_t>(n)];
}

// The characters of the reply not yet read, consumed from the front.
class ReplyCursor {
 public:
  explicit ReplyCursor(ReplyBuffer& buffer) : buffer_(buffer) {}

  bool atEnd() const { return buffer_.remaining == 0; }
  // The next character, or 0 at the end (which is no blank, digit or sign,
  // so every rule stops there as at any foreign character).
  std::uint8_t peek() const { return atEnd() ? 0 : buffer_.characters[buffer_.readPosition]; }
  void advance() {
    ++buffer_.readPosition;
    --buffer_.remaining;
  }
  bool take(std::uint8_t c) {
    if (atEnd() || peek() != c) return false;
    advance();
    return true;
  }
  void skipBlanks() {
    while (!atEnd() && isBlank(peek())) advance();
  }

 private:
  ReplyBuffer& buffer_;
};

// After "&": the base letter (or a first octal digit), then digits below the
// base, accumulated in 16 bits and read back as two's complement.
long double readRadixNumber(ReplyCursor& in) {
  unsigned base = 8;
  switch (in.peek()) {
    case 'H': case 'h': base = 16; in.advance(); break;
    case 'O': case 'o': case 'Q': case 'q': base = 8; in.advance(); break;
    case 'B': case 'b': base = 2; in.advance(); break;
    default: break;  // base 8, and this character is the first digit
  }
  std::uint32_t value = 0;
  bool anyDigit = false;
  bool tooLarge = false;
  while (!in.atEnd() && digitValue(in.peek()) < base) {
    anyDigit = true;
    if (!tooLarge) {
      value = value * base + digitValue(in.peek());
      tooLarge = value > kMaxRadixValue;
    }
    in.advance();
  }
  if (!anyDigit || tooLarge) return 0.0L;
  return static_cast<long double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(value)));
}

long double readDecimalNumber(ReplyCursor& in) {
  bool negative = false;
  if (in.take('-')) {
    negative = true;
  } else {
    in.take('+');
  }

  // Every digit counts, leading zeros and those after the point included.
  std::uint64_t mantissa = 0;
  int digits = 0;
  int digitsAfterPoint = 0;
  bool seenPoint = false;
  for (;;) {
    std::uint8_t c = in.peek();
    if (isDigit(c)) {
      if (digits < kMaxMantissaDigits) mantissa = mantissa * 10 + (c - '0');
      ++digits;
      if (seenPoint) ++digitsAfterPoint;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
    in.advance();
  }
  if (digits == 0) return 0.0L;

  bool hasExponent = false;
  bool exponentValid = true;
  int exponent = 0;
  std::uint8_t letter = in.peek();
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    hasExponent = true;
    in.advance();
    bool exponentNegative = false;
    if (in.take('-')) {
      exponentNegative = true;
    } else {
      in.take('+');
    }
    bool anyDigit = false;
    while (isDigit(in.peek())) {
      anyDigit = true;
      if (exponent <= kMaxExponentDigitsValue) exponent = exponent * 10 + (in.peek() - '0');
      in.advance();
    }
    exponentValid = anyDigit && exponent <= kMaxExponentDigitsValue;
    if (exponentNegative) exponent = -exponent;
  }

  if (digits > kMaxMantissaDigits || !exponentValid) return 0.0L;
  int e = exponent - digitsAfterPoint;
  if (hasExponent && (e < -kMaxPowerOfTen || e > kMaxPowerOfTen)) return 0.0L;

  long double m = static_cast<long double>(mantissa);
  if (negative) m = -m;
  return e >= 0 ? m * powerOfTen(e) : m / powerOfTen(-e);
}

// Both roundings go to nearest with ties to even, whatever mode the caller
// left the unit in; the caller's mode is given back afterwards.
class NearestRounding {
 public:
  NearestRounding() : saved_(std::fegetround()) {
    if (saved_ != FE_TONEAREST) std::fesetround(FE_TONEAREST);
  }
  ~NearestRounding() {
    if (saved_ != FE_TONEAREST) std::fesetround(saved_);
  }
  NearestRounding(const NearestRounding&) = delete;
  NearestRounding& operator=(const NearestRounding&) = delete;

 private:
  int saved_;
};

// What the unit stores for a whole number that does not fit in 16 bits.
constexpr std::int16_t kIntegerIndefinite = -32768;

}  // namespace

long double nextNumber(ReplyBuffer& buffer) {
  ReplyCursor in(buffer);
  in.skipBlanks();
  if (in.atEnd()) return 0.0L;
  long double value = in.take('&') ? readRadixNumber(in) : readDecimalNumber(in);
  in.skipBlanks();
  if (in.take(',')) in.skipBlanks();
  return value;
}

bool roundToSingle(long double value, float& result) {
  NearestRounding nearest;
  // The conversion goes through volatile values so that it happens here, at
  // run time, between clearing and testing the overflow flag.
  volatile long double source = value;
  std::feclearexcept(FE_OVERFLOW);
  volatile float rounded = static_cast<float>(source);
  bool overflow = std::fetestexcept(FE_OVERFLOW) != 0;
  result = rounded;
  return !overflow;
}

bool roundToInteger(float value, std::int16_t& result) {
  NearestRounding nearest;
  volatile float source = value;
  float whole = std::nearbyint(source);
  // Outside the 16-bit range (or not a number) is the unit's invalid
  // operation; it would store the integer indefinite.
  if (!(whole >= -32768.0f && whole <= 32767.0f)) {
    result = kIntegerIndefinite;
    return false;
  }
  result = static_cast<std::int16_t>(whole);
  return true;
}

}  // namespace herd

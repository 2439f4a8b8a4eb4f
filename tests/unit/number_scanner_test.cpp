/*
 * Checks how a typed reply becomes a number: nextNumber reads one value from a ReplyBuffer as a
 * long double, roundToSingle narrows it to a float, and roundToInteger takes that float to 16
 * bits. The first tables look at the scanner alone, at its value and at the place where it leaves
 * the buffer. The next runs the three in sequence and records which step refuses, and the last
 * ones take each rounding by itself. The scanner answers a malformed number with 0 and reports no
 * failure, so only the roundings can refuse a reply.
 */
#include "console/NumberScanner.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace herd {
namespace {

using namespace std::string_view_literals;

// Makes a reply of which nothing has been read. The terminator is not counted in the length, while
// bytes 0 inside `text` are. There is no check for space: the text and its terminator must fit
// into `characters`.
ReplyBuffer replyOf(std::string_view text) {
  ReplyBuffer buffer;
  for (char c : text) buffer.characters[buffer.length++] = static_cast<std::uint8_t>(c);
  buffer.characters[buffer.length] = 0;
  buffer.readPosition = 0;
  buffer.remaining = buffer.length;
  return buffer;
}

// --- the scanner alone: the value it yields and where it leaves the reply.

struct ScanCase {
  std::string_view reply;
  long double value;
  std::size_t readPositionAfter;
  // 0: the value is exact; otherwise the largest relative error allowed
  // (powers of ten beyond 10^18 are products of rounded steps).
  long double relativeError = 0;
};

// Names the reply in failure messages, where GoogleTest would otherwise print the raw bytes of the
// case.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << '"' << c.reply << '"'; }

class NextNumberTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(NextNumberTest, YieldsTheValueAndMovesPastIt) {
  const ScanCase& c = GetParam();
  ReplyBuffer buffer = replyOf(c.reply);
  long double value = nextNumber(buffer);
  // Equality is demanded wherever no rounding is needed. "0.0001E4" must give exactly 1: the
  // digits make 1 and the power is 4 - 4 = 0, so nothing is scaled.
  if (c.relativeError == 0) {
    EXPECT_EQ(value, c.value);
  } else {
    EXPECT_LE(std::fabs(value - c.value), std::fabs(c.value) * c.relativeError) << value;
  }
  // 0.0 and -0.0 compare equal, so the sign needs a check of its own: "-0" must keep its minus,
  // while "-" and "- 7" give a plain 0.
  EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << "sign of " << value;
  EXPECT_EQ(buffer.readPosition, c.readPositionAfter);
  // What has been read and what remains must add up to the length, or the next call would stop
  // early or run past the reply.
  EXPECT_EQ(buffer.readPosition + buffer.remaining, buffer.length);
}

// Behind a number the scanner passes blanks and at most one comma with the blanks after it: "7 ,
// 8" ends at 4, on the 8, but "7,,8" at 2, on the second comma. A failed number is treated alike:
// "1E 4" gives 0 and ends at 3. The comma is no decimal point, so "1,5" is 1. The limit applies to
// the power and not to the value: "10E306" is accepted as 1e307 while "1E307" gives 0.
INSTANTIATE_TEST_SUITE_P(
    Decimal, NextNumberTest,
    ::testing::Values(
        ScanCase{"", 0, 0}, ScanCase{"   ", 0, 3}, ScanCase{" \t\n7", 7, 4},
        // Only space, tab and line feed are blanks.
        ScanCase{"\r7", 0, 0}, ScanCase{"\0" "7"sv, 0, 0}, ScanCase{"\x0b" "7", 0, 0},
        ScanCase{" +7", 7, 3}, ScanCase{"- 7", 0, 2}, ScanCase{"7 8", 7, 2}, ScanCase{"7,8", 7, 2},
        ScanCase{"7 , 8", 7, 4}, ScanCase{"1,5", 1, 2}, ScanCase{"7,,8", 7, 2}, ScanCase{"12abc", 12, 2},
        ScanCase{"abc", 0, 0}, ScanCase{".5", 0.5L, 2}, ScanCase{"-.5", -0.5L, 3}, ScanCase{"5.", 5, 2},
        ScanCase{"1.2.3", 1.2L, 3, 1e-18L}, ScanCase{"+", 0, 1}, ScanCase{"-", 0, 1}, ScanCase{".", 0, 1},
        ScanCase{"+-7", 0, 1}, ScanCase{"--7", 0, 1}, ScanCase{"-0", -0.0L, 2}, ScanCase{"-7", -7, 2},
        ScanCase{"3.25", 3.25L, 4}, ScanCase{"0.125", 0.125L, 5},
        // Eighteen digits are read, leading zeros and digits after the point
        // included; nineteen give 0.
        ScanCase{"000000000000000001", 1, 18}, ScanCase{"0000000000000000001", 0, 19},
        ScanCase{"999999999999999999", 999999999999999999.0L, 18}, ScanCase{"9999999999999999999", 0, 19},
        ScanCase{".000000000000000001", 1e-18L, 19, 1e-18L}, ScanCase{"1.000000000000000000", 0, 20},
        ScanCase{"-123456789012345678", -123456789012345678.0L, 19},
        // Exponents: E, e, D and d alike; at least one digit after the sign.
        ScanCase{"1E4", 1e4L, 3}, ScanCase{"1e4", 1e4L, 3}, ScanCase{"1D4", 1e4L, 3},
        ScanCase{"1d+4", 1e4L, 4}, ScanCase{"25E-1", 2.5L, 5}, ScanCase{"1E", 0, 2}, ScanCase{"1E+", 0, 3},
        ScanCase{"1E-", 0, 3}, ScanCase{"1Ex", 0, 2}, ScanCase{"1E 4", 0, 3}, ScanCase{"1E4,5", 1e4L, 4},
        ScanCase{"1.5E3", 1500, 5}, ScanCase{"0.0001E4", 1, 8}, ScanCase{"1E-50", 1e-50L, 5, 1e-18L},
        ScanCase{"123456789012345678E-18", 0.123456789012345678L, 22, 1e-18L},
        // e = exponent - digits after the point must lie in -306..306.
        ScanCase{"1E306", 1e306L, 5, 1e-17L}, ScanCase{"1E307", 0, 5}, ScanCase{"-1E306", -1e306L, 6, 1e-17L},
        ScanCase{"1E-306", 1e-306L, 6, 1e-17L}, ScanCase{"1E-307", 0, 6}, ScanCase{"10E306", 1e307L, 6, 1e-17L},
        ScanCase{"0.1E307", 1e306L, 7, 1e-17L},
        // The exponent's digits may add up to 324 at most, before the point's
        // digits are taken off.
        ScanCase{".000000000000000001E324", 1e306L, 23, 1e-17L}, ScanCase{".000000000000000001E325", 0, 23},
        ScanCase{"1E324", 0, 5}, ScanCase{"1E400", 0, 5}, ScanCase{"1E-325", 0, 6},
        ScanCase{"1E0000000000000000000000004", 1e4L, 27}, ScanCase{"1E99999999999999999999", 0, 22},
        // Without an exponent the point's digits alone never reach the limit.
        ScanCase{"0.00000000000000001", 1e-17L, 19, 1e-18L}));

// The digits make a 16-bit pattern read as two's complement: &HFFFF is 65535 - 65536 = -1. A
// larger one gives 0 with its digits still passed, as &200000 does, octal for 65536. Leading zeros
// do not count towards the 16 bits. Without a letter the base is 8, as with O and Q, so &17 is 15
// and &8 has no digit to read.
INSTANTIATE_TEST_SUITE_P(
    Radix, NextNumberTest,
    ::testing::Values(ScanCase{"&H1F", 31, 4}, ScanCase{"&hff", 255, 4}, ScanCase{"&HFFFF", -1, 6},
                      ScanCase{"&H7FFF", 32767, 6}, ScanCase{"&H8000", -32768, 6}, ScanCase{"&H10000", 0, 7},
                      ScanCase{"&H0000000000FFFF", -1, 16}, ScanCase{"&HfG", 15, 3}, ScanCase{"&17", 15, 3},
                      ScanCase{"&O17", 15, 4}, ScanCase{"&o17", 15, 4}, ScanCase{"&Q17", 15, 4},
                      ScanCase{"&q17", 15, 4}, ScanCase{"&B101", 5, 5}, ScanCase{"&b102", 2, 4},
                      ScanCase{"&177777", -1, 7}, ScanCase{"&200000", 0, 7}, ScanCase{"&", 0, 1},
                      ScanCase{"&H", 0, 2}, ScanCase{"&8", 0, 1}, ScanCase{"&X1", 0, 1}, ScanCase{"& 17", 0, 2},
                      ScanCase{"&B", 0, 2}, ScanCase{"&B2", 0, 2}, ScanCase{" &H10 ,9", 16, 7},
                      ScanCase{"&B1111111111111111", -1, 18}, ScanCase{"&B10000000000000000", 0, 19}));

// The first call also passes the comma and the blank and so ends on the 3. The x starts no number
// and is left in place, so further calls go on giving 0: a 0 does not tell a caller that anything
// was read.
TEST(NextNumber, GoesOnFromTheReadPosition) {
  ReplyBuffer buffer = replyOf("12, 34 x");
  EXPECT_EQ(nextNumber(buffer), 12.0L);
  EXPECT_EQ(buffer.readPosition, 4u);
  EXPECT_EQ(nextNumber(buffer), 34.0L);
  EXPECT_EQ(buffer.readPosition, 7u);
  EXPECT_EQ(nextNumber(buffer), 0.0L);
  EXPECT_EQ(nextNumber(buffer), 0.0L);
}

TEST(NextNumber, GoesByTheRemainingCountNotTheTerminator) {
  // A reply may hold bytes 0; characters past the count are not part of it.
  ReplyBuffer buffer = replyOf("123");
  // The 3 still stands in memory right behind the 2; only the count keeps it out of the number.
  buffer.remaining = 2;
  EXPECT_EQ(nextNumber(buffer), 12.0L);
  // The sv suffix keeps the byte 0 in the literal. Taken as a plain C string it would end at once
  // and make an empty reply.
  ReplyBuffer withZero = replyOf("\0" "5"sv);
  withZero.readPosition = 1;
  withZero.remaining = 1;
  EXPECT_EQ(nextNumber(withZero), 5.0L);
}

// --- the whole conversion of a reply: scan, single precision, integer.

enum class Step { Succeeds, FailsAtSingle, FailsAtInteger };

// `integer` is compared only when the outcome is Succeeds, so the failing rows leave it at 0.
struct ConversionCase {
  std::string_view reply;
  Step outcome;
  std::int16_t integer = 0;  // when it succeeds
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << '"' << c.reply << '"'; }

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTest, ConvertsTheReplyOrFailsAtItsStep) {
  const ConversionCase& c = GetParam();
  ReplyBuffer buffer = replyOf(c.reply);
  float single = 0;
  std::int16_t integer = 0;
  Step outcome = Step::Succeeds;
  // The integer is rounded from the single and not from the scanned value, and near the limit this
  // shows. 32767.4999 becomes 32767.5 as a single, which goes on to 32768 and does not fit, while
  // 32767.49 becomes 32767.490234375 and gives 32767.
  if (!roundToSingle(nextNumber(buffer), single)) {
    outcome = Step::FailsAtSingle;
  } else if (!roundToInteger(single, integer)) {
    outcome = Step::FailsAtInteger;
  }
  EXPECT_EQ(outcome, c.outcome);
  if (c.outcome == Step::Succeeds) {
    EXPECT_EQ(integer, c.integer);
  }
}

// "1E307" succeeds with 0 because the scanner turns it down, whereas "1E306" is a real value and
// fails at the single. Between -32768 and -65536 singles lie 1/256 apart, so -32768.51 becomes
// -32768.51171875 and then -32769, which is out of range; -32768.5 is held exactly and ties to the
// even -32768.
INSTANTIATE_TEST_SUITE_P(
    Replies, ConversionTest,
    ::testing::Values(
        ConversionCase{"", Step::Succeeds, 0}, ConversionCase{"1", Step::Succeeds, 1},
        ConversionCase{"0", Step::Succeeds, 0}, ConversionCase{"2", Step::Succeeds, 2},
        ConversionCase{"-7", Step::Succeeds, -7}, ConversionCase{" +7", Step::Succeeds, 7},
        ConversionCase{"- 7", Step::Succeeds, 0}, ConversionCase{"7 8", Step::Succeeds, 7},
        ConversionCase{"7,8", Step::Succeeds, 7}, ConversionCase{"1,5", Step::Succeeds, 1},
        ConversionCase{"12abc", Step::Succeeds, 12}, ConversionCase{"abc", Step::Succeeds, 0},
        ConversionCase{".5", Step::Succeeds, 0}, ConversionCase{"1.5", Step::Succeeds, 2},
        ConversionCase{"2.5", Step::Succeeds, 2}, ConversionCase{"3.5", Step::Succeeds, 4},
        ConversionCase{"-2.5", Step::Succeeds, -2}, ConversionCase{"-0.5", Step::Succeeds, 0},
        ConversionCase{"2.5000001", Step::Succeeds, 2},  // single precision holds 2.5 exactly there
        ConversionCase{"2.51", Step::Succeeds, 3},
        ConversionCase{"32767", Step::Succeeds, 32767}, ConversionCase{"32767.49", Step::Succeeds, 32767},
        ConversionCase{"32767.4999", Step::FailsAtInteger}, ConversionCase{"32767.5", Step::FailsAtInteger},
        ConversionCase{"32768", Step::FailsAtInteger}, ConversionCase{"99999", Step::FailsAtInteger},
        ConversionCase{"-32768", Step::Succeeds, -32768}, ConversionCase{"-32768.5", Step::Succeeds, -32768},
        ConversionCase{"-32768.51", Step::FailsAtInteger}, ConversionCase{"-32769", Step::FailsAtInteger},
        ConversionCase{"1E4", Step::Succeeds, 10000}, ConversionCase{"1E5", Step::FailsAtInteger},
        ConversionCase{"1E", Step::Succeeds, 0}, ConversionCase{"1E+", Step::Succeeds, 0},
        ConversionCase{"1E400", Step::Succeeds, 0}, ConversionCase{"1E307", Step::Succeeds, 0},
        ConversionCase{"1E306", Step::FailsAtSingle}, ConversionCase{"-1E306", Step::FailsAtSingle},
        ConversionCase{"1E-50", Step::Succeeds, 0}, ConversionCase{"1E38", Step::FailsAtInteger},
        ConversionCase{"3E38", Step::FailsAtInteger}, ConversionCase{"1E39", Step::FailsAtSingle},
        ConversionCase{"-3E38", Step::FailsAtInteger}, ConversionCase{"-1E39", Step::FailsAtSingle},
        // The largest single is 3.40282346638528859811704e38; halfway to the
        // next power of two lies 3.40282356779733661637539e38, which ties
        // away to infinity.
        ConversionCase{"3.4028235E38", Step::FailsAtInteger},
        ConversionCase{"340282356779733661E21", Step::FailsAtInteger},
        ConversionCase{"340282356779733662E21", Step::FailsAtSingle},
        ConversionCase{"3.4028236E38", Step::FailsAtSingle},
        ConversionCase{"0000000000000000001", Step::Succeeds, 0},
        ConversionCase{"000000000000000001", Step::Succeeds, 1},
        ConversionCase{"99999999999999999999", Step::Succeeds, 0},
        ConversionCase{"&H1F", Step::Succeeds, 31}, ConversionCase{"&hff", Step::Succeeds, 255},
        ConversionCase{"&HFFFF", Step::Succeeds, -1}, ConversionCase{"&H8000", Step::Succeeds, -32768},
        ConversionCase{"&H10000", Step::Succeeds, 0}, ConversionCase{"&17", Step::Succeeds, 15},
        ConversionCase{"&O17", Step::Succeeds, 15}, ConversionCase{"&B101", Step::Succeeds, 5},
        ConversionCase{"&", Step::Succeeds, 0}, ConversionCase{"&8", Step::Succeeds, 0}));

// --- the two roundings on their own.

struct IntegerRoundingCase {
  float value;
  bool fits;
  std::int16_t integer;
};

class RoundToIntegerTest : public ::testing::TestWithParam<IntegerRoundingCase> {};

TEST_P(RoundToIntegerTest, GoesToNearestWithTiesToEven) {
  const IntegerRoundingCase& c = GetParam();
  // No row expects 1234, so a call that reported success without storing a result would be
  // noticed.
  std::int16_t integer = 1234;
  EXPECT_EQ(roundToInteger(c.value, integer), c.fits) << c.value;
  if (c.fits) {
    EXPECT_EQ(integer, c.integer) << c.value;
  }
}

// The range is judged after rounding: 32767.5 goes to 32768 and is refused, while -32768.5 goes to
// -32768 and fits. 0.49999997 is the largest single below one half; adding 0.5 in single precision
// and cutting off would turn it into 1.
INSTANTIATE_TEST_SUITE_P(
    Table, RoundToIntegerTest,
    ::testing::Values(IntegerRoundingCase{0.5f, true, 0}, IntegerRoundingCase{1.5f, true, 2},
                      IntegerRoundingCase{2.5f, true, 2}, IntegerRoundingCase{-2.5f, true, -2},
                      IntegerRoundingCase{-1.5f, true, -2}, IntegerRoundingCase{0.49999997f, true, 0},
                      IntegerRoundingCase{-0.0f, true, 0}, IntegerRoundingCase{32766.5f, true, 32766},
                      IntegerRoundingCase{32767.0f, true, 32767}, IntegerRoundingCase{32767.5f, false, 0},
                      IntegerRoundingCase{-32768.5f, true, -32768}, IntegerRoundingCase{-32769.0f, false, 0},
                      IntegerRoundingCase{-32767.5f, true, -32768}, IntegerRoundingCase{1e38f, false, 0},
                      IntegerRoundingCase{INFINITY, false, 0}, IntegerRoundingCase{-INFINITY, false, 0},
                      IntegerRoundingCase{NAN, false, 0}));

struct SingleRoundingCase {
  long double value;
  bool fits;
  float single;
};

class RoundToSingleTest : public ::testing::TestWithParam<SingleRoundingCase> {};

TEST_P(RoundToSingleTest, GoesToNearestAndReportsOverflow) {
  const SingleRoundingCase& c = GetParam();
  float single = 0;
  EXPECT_EQ(roundToSingle(c.value, single), c.fits) << c.value;
  if (c.fits) {
    EXPECT_EQ(single, c.single) << c.value;
  }
}

// The largest single is 0x1.fffffep127, and 0x1.ffffffp127 lies halfway to 2^128. That tie goes up
// and overflows, while the value just below it must come down. That value needs 64 significant
// bits: passed through a double it would first become the halfway value and then overflow. 1 + 3 *
// 2^-24 is a tie as well and goes up to the even 1 + 2^-22.
INSTANTIATE_TEST_SUITE_P(
    Table, RoundToSingleTest,
    ::testing::Values(SingleRoundingCase{32767.4999L, true, 32767.5f},
                      SingleRoundingCase{32767.49L, true, 32767.490234375f},
                      // 1 + 2^-24 lies halfway between 1 and the next single:
                      // it goes to the even one, 1.
                      SingleRoundingCase{1.0L + 0x1p-24L, true, 1.0f},
                      SingleRoundingCase{1.0L + 0x3p-24L, true, 1.0f + 0x1p-22f},
                      SingleRoundingCase{1e-50L, true, 0.0f}, SingleRoundingCase{-1e-50L, true, -0.0f},
                      SingleRoundingCase{0x1.fffffep127L, true, 0x1.fffffep127f},
                      SingleRoundingCase{0x1.fffffefffffffffep127L, true, 0x1.fffffep127f},
                      SingleRoundingCase{0x1.ffffffp127L, false, 0},
                      SingleRoundingCase{-0x1.ffffffp127L, false, 0}, SingleRoundingCase{1e306L, false, 0}));

TEST(Rounding, GoesToNearestWhateverModeTheUnitWasLeftIn) {
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
  float single = 0;
  std::int16_t integer = 0;
  // Both values tell the modes apart: rounded upward, 1 + 2^-30 would become the next single above
  // 1, and 2.4 would become 3. The results are kept in variables, so that the checks can wait
  // until the mode is reset.
  bool singleFits = roundToSingle(1.0L + 0x1p-30L, single);
  bool integerFits = roundToInteger(2.4f, integer);
  int modeAfter = std::fegetround();
  // Set back before the first EXPECT, so that neither the checks nor later tests run with upward
  // rounding.
  std::fesetround(FE_TONEAREST);
  EXPECT_TRUE(singleFits);
  EXPECT_EQ(single, 1.0f);
  EXPECT_TRUE(integerFits);
  EXPECT_EQ(integer, 2);
  EXPECT_EQ(modeAfter, FE_UPWARD) << "the caller's rounding mode is given back";
}

TEST(Rounding, AnOverflowLeftFlaggedEarlierIsNotThisOne) {
  // Floating-point exception flags stay raised until they are cleared. If roundToSingle judged
  // overflow by this flag without clearing it first, converting a plain 1 would be refused.
  std::feraiseexcept(FE_OVERFLOW);
  float single = 0;
  EXPECT_TRUE(roundToSingle(1.0L, single));
  EXPECT_EQ(single, 1.0f);
}

}  // namespace
}  // namespace herd

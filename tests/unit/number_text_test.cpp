/*
 * Checks numberText against a table of values and exact texts: a minus sign or, for zero and
 * above, a blank in its place, then the digits and one closing blank.
 */
#include "run/NumberText.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace herd {
namespace {

struct NumberTextCase {
  std::int64_t value;
  const char* text;
};

class NumberTextTest : public ::testing::TestWithParam<NumberTextCase> {};

TEST_P(NumberTextTest, IsSignDigitsAndOneBlank) {
  const NumberTextCase& c = GetParam();
  EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

// 4294967295 needs more than 32 bits, and INT64_MIN has no positive counterpart in 64 signed bits,
// so negating it first would overflow.
INSTANTIATE_TEST_SUITE_P(Table, NumberTextTest,
                         ::testing::Values(NumberTextCase{0, " 0 "}, NumberTextCase{6, " 6 "},
                                           NumberTextCase{53, " 53 "}, NumberTextCase{10, " 10 "},
                                           NumberTextCase{258, " 258 "}, NumberTextCase{1106, " 1106 "},
                                           NumberTextCase{65535, " 65535 "}, NumberTextCase{4294967295, " 4294967295 "},
                                           NumberTextCase{-1, "-1 "}, NumberTextCase{-32768, "-32768 "},
                                           NumberTextCase{INT64_MIN, "-9223372036854775808 "}));

}  // namespace
}  // namespace herd

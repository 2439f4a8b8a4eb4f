// herd-modpack's numbers and relocation file.
#include "modules/PackInput.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace herd {
namespace {

struct NumberCase {
  std::string text;
  std::optional<std::uint64_t> value;  // nullopt: refused
};

class PackNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(PackNumber, IsDecimalOrHexadecimalAfterOnePrefix) {
  const NumberCase& c = GetParam();
  if (c.value) {
    EXPECT_EQ(parsePackNumber(c.text, 0xFFFF, "--flags"), *c.value) << '"' << c.text << '"';
  } else {
    EXPECT_THROW(parsePackNumber(c.text, 0xFFFF, "--flags"), PackFailure) << '"' << c.text << '"';
  }
}

// A leading zero does not mean octal: "0100" is 100. The bound itself passes and one more is
// refused in either notation: 65535 and 65536, 0xFfFf and 0x10000. 18446744073709551616 is 2 to
// the 64th, which would wrap to 0 in 64 bits and then look allowed.
INSTANTIATE_TEST_SUITE_P(
    Table, PackNumber,
    ::testing::Values(NumberCase{"0", 0}, NumberCase{"0100", 100}, NumberCase{"65535", 0xFFFF},
                      NumberCase{"0x4000", 0x4000}, NumberCase{"0XfFfF", 0xFFFF}, NumberCase{"0x00", 0},
                      // Above the largest allowed, and beyond 64 bits.
                      NumberCase{"65536", std::nullopt}, NumberCase{"0x10000", std::nullopt},
                      NumberCase{"18446744073709551616", std::nullopt},
                      // Nothing but the digits: no sign, blank, second prefix or other base.
                      NumberCase{"", std::nullopt}, NumberCase{"0x", std::nullopt}, NumberCase{"-1", std::nullopt},
                      NumberCase{"+1", std::nullopt}, NumberCase{" 1", std::nullopt}, NumberCase{"1 ", std::nullopt},
                      NumberCase{"0x0x5", std::nullopt}, NumberCase{"0X0XD", std::nullopt},
                      NumberCase{"0x-5", std::nullopt}, NumberCase{"ff", std::nullopt},
                      NumberCase{"1e3", std::nullopt}));

TEST(RelocationList, HoldsThreeBytesPerPlaceInWholeUnits) {
  // Starts at 99 so that the 3 below must have been written by the call.
  std::uint32_t count = 99;
  const std::vector<std::uint8_t> list = relocationList("1\t0x20304\n 0XFFFFFF\r\n", count);
  EXPECT_EQ(count, 3u);
  // Each place is three bytes, lowest first: 0x20304 gives 04 03 02. Three places make 9 bytes,
  // and zeros fill the list up to 16.
  std::vector<std::uint8_t> expected{1, 0, 0, 0x04, 0x03, 0x02, 0xFF, 0xFF, 0xFF};
  expected.resize(16, 0);
  EXPECT_EQ(list, expected);

  // Blanks alone give no places and no padding either, and count is set back to 0.
  EXPECT_TRUE(relocationList(" \n", count).empty());
  EXPECT_EQ(count, 0u);
}

TEST(RelocationList, RefusesAWordThatIsNoPlace) {
  std::uint32_t count = 0;
  // 16777216 is 0x1000000, one more than three bytes hold. The valid word before it does not save
  // the list.
  EXPECT_THROW(relocationList("1 16777216", count), PackFailure);
  EXPECT_THROW(relocationList("1 two", count), PackFailure);
}

}  // namespace
}  // namespace herd

#include "run/ModuleName.hpp"

#include <gtest/gtest.h>

#include <string>

namespace herd {
namespace {

struct NameCase {
  std::string name;
  std::string completed;
};

class ModuleNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ModuleNameTest, CompletesTheNameByItsLastFourBytes) {
  const NameCase& c = GetParam();
  EXPECT_EQ(completeModuleName(c.name), c.completed) << '"' << c.name << '"';
}

const std::string k252 = std::string(252, 'A');

INSTANTIATE_TEST_SUITE_P(
    Table, ModuleNameTest,
    ::testing::Values(
        // The two front-ends' names, and the bare ones.
        NameCase{"HRNT40MM.TBC", "HRNT40MM.TBC"}, NameCase{"HRDN40MM.XMN", "HRDN40MM.XMN"},
        NameCase{"HRNT40MM", "HRNT40MM.TBC"}, NameCase{"HRDN40MM", "HRDN40MM.TBC"},
        // Empty, and names shorter than four bytes.
        NameCase{"", ".TBC"}, NameCase{"A", "A.TBC"}, NameCase{".", "."}, NameCase{"A.", "A."},
        NameCase{"ABC", "ABC.TBC"},
        // A full stop counts only within the last four bytes.
        NameCase{"A.BCD", "A.BCD"}, NameCase{"A.BCDE", "A.BCDE.TBC"},
        // A backslash ends the look; a slash is an ordinary byte.
        NameCase{"MODS.D\\MENU", "MODS.D\\MENU.TBC"}, NameCase{"X.Y\\Z", "X.Y\\Z.TBC"},
        NameCase{"X.Y/Z", "X.Y/Z"}, NameCase{"A.B/MENU", "A.B/MENU.TBC"}, NameCase{"DIR\\", "DIR\\.TBC"},
        NameCase{"X\\.A", "X\\.A"},
        // No trimming and no case change.
        NameCase{" menu ", " menu .TBC"}, NameCase{"menu.tbc", "menu.tbc"}, NameCase{"MENU. ", "MENU. "},
        // The cut to 255 bytes comes first: the look sees the cut name.
        NameCase{std::string(300, 'A'), std::string(255, 'A') + ".TBC"},
        NameCase{k252 + ".XYZQ", k252 + ".XY"}, NameCase{k252 + "QQQ.X", k252 + "QQQ.TBC"}));

}  // namespace
}  // namespace herd

/*
 * Checks how a named switch is read from a list of environment entries. A table of entries goes
 * through one parameterized test, which hands readSwitch a list and compares the Switch it
 * returns. Two further tests build lists for readAdapterSettings and compare the three fields it
 * fills, with the variables absent and with them present.
 */
#include "console/EnvironmentSwitch.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace herd {
namespace {

struct SwitchCase {
  const char* entry;
  const char* name;
  Switch expected;
};

class EnvironmentSwitchTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(EnvironmentSwitchTest, ReadsTheFirstCharacterAfterAnExactName) {
  const SwitchCase& c = GetParam();
  // The entry under test stands second, so the lookup has to pass over one that does not match
  // before it reaches it.
  std::vector<const char*> env{"PATH=/usr/bin", c.entry, "HOME=/root"};
  EXPECT_EQ(readSwitch(env, c.name), c.expected) << c.entry;
}

// A space separates name and value as well as an equals sign does, so "87 n" gives No. The
// character right after the separator decides: "87= Y" is NotSet because that character is a
// space. "870=Y" is NotSet because a 0 follows the name where the separator has to be.
INSTANTIATE_TEST_SUITE_P(
    Table, EnvironmentSwitchTest,
    ::testing::Values(SwitchCase{"87=Y", "87", Switch::Yes}, SwitchCase{"87=t", "87", Switch::Yes},
                      SwitchCase{"87=N", "87", Switch::No}, SwitchCase{"87=f", "87", Switch::No},
                      SwitchCase{"87=yes", "87", Switch::Yes}, SwitchCase{"87 n", "87", Switch::No},
                      SwitchCase{"87=", "87", Switch::NotSet}, SwitchCase{"87=1", "87", Switch::NotSet},
                      SwitchCase{"87= Y", "87", Switch::NotSet}, SwitchCase{"87", "87", Switch::NotSet},
                      SwitchCase{"870=Y", "87", Switch::NotSet}, SwitchCase{"HERCX=Y", "HERC", Switch::NotSet},
                      SwitchCase{"herc=Y", "HERC", Switch::NotSet}, SwitchCase{"HERC=true", "HERC", Switch::Yes},
                      SwitchCase{"XHERC=Y", "HERC", Switch::NotSet},
                      SwitchCase{"CGASNOWCHK=no", "CGASNOWCHK", Switch::No},
                      SwitchCase{"HINCOLOR y", "HINCOLOR", Switch::Yes}));

TEST(EnvironmentSwitch, AMissingVariableIsNotSet) {
  std::vector<const char*> env{"PATH=/usr/bin"};
  EXPECT_EQ(readSwitch(env, "87"), Switch::NotSet);
  AdapterSettings s = readAdapterSettings(env);
  EXPECT_EQ(s.cgaSnowCheck, Switch::NotSet);
  EXPECT_EQ(s.hercules, Switch::NotSet);
  EXPECT_EQ(s.herculesInColor, Switch::NotSet);
}

TEST(EnvironmentSwitch, ReadsAllThreeAdapterSettings) {
  std::vector<const char*> env{"CGASNOWCHK=N", "HERC=Y", "HINCOLOR=F"};
  AdapterSettings s = readAdapterSettings(env);
  EXPECT_EQ(s.cgaSnowCheck, Switch::No);
  EXPECT_EQ(s.hercules, Switch::Yes);
  EXPECT_EQ(s.herculesInColor, Switch::No);
}

}  // namespace
}  // namespace herd

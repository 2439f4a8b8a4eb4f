// The Debian packages unpacked into a scratch root: the packaged front-ends,
// started in the packaged folder of demo modules, hand over to them.
#include "kit/FrontEndSteps.hpp"

namespace herd::terminal {
namespace {

class UnpackedPackages : public FrontEndSteps {};

TEST_P(UnpackedPackages, TheFrontEndHandsOverToTheDemoModule) {
  ASSERT_TRUE(throughThePages(HERD_PACKAGE_ROOT));
  playTheModule();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, UnpackedPackages,
    ::testing::Values(ModuleRun{"Herdan",
                                "usr/bin/herdan",
                                3,
                                "usr/share/herdan",
                                {{"42", {"Module file: HRDN40MM.XMN", "Key ENTER to end the demo42"}}, {"\r", {}}}},
                      ModuleRun{"Herdnote",
                                "usr/bin/herdnote",
                                4,
                                "usr/share/herdan",
                                {{"", {"Module file: HRNT40MM.TBC", "Key ENTER to end the demo"}}, {"\r", {}}}}),
    CaseName());

}  // namespace
}  // namespace herd::terminal

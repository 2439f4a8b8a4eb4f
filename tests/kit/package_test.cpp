// The Debian packages unpacked into a scratch root: the packaged front-ends,
// started in the packaged folder of demo modules, hand over to them.
#include "kit/FrontEndSteps.hpp"
#include "terminal/DemoScreens.hpp"

namespace herd::terminal {
namespace {

class UnpackedPackages : public FrontEndSteps {};

TEST_P(UnpackedPackages, TheFrontEndHandsOverToTheDemoModule) {
  ASSERT_TRUE(throughThePages(HERD_PACKAGE_ROOT));
  playTheModule();
}

// Each front-end's demo menu, one of its demo modules started by number
// and a key back to the menu, then 0 there ends the run.
INSTANTIATE_TEST_SUITE_P(
    Programs, UnpackedPackages,
    ::testing::Values(ModuleRun{"Herdan",
                                "usr/bin/herdan",
                                3,
                                "usr/share/herdan",
                                {{"", {"Module file: HRDN40MM.XMN", demo::kMenuDrawn}},
                                 {"2", {"Sampling plan (demo module 2)", "Any key goes back to the menu"}},
                                 {"x", {}},
                                 {"0", {}}}},
                      ModuleRun{"Herdnote",
                                "usr/bin/herdnote",
                                4,
                                "usr/share/herdan",
                                {{"", {"Module file: HRNT40MM.TBC", demo::kMenuDrawn}},
                                 {"1", {"Herd register (demo module 1)", "Any key goes back to the menu"}},
                                 {"x", {}},
                                 {"0", {}}}}),
    CaseName());

}  // namespace
}  // namespace herd::terminal

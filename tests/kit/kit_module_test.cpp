// Modules built outside the tree against the installed kit alone, each
// handed over to by an installed front-end in the folder of its module file:
// the example (C++ through CMake, C through CMake) and the README's example
// and the C example built with pkg-config.
#include "kit/FrontEndSteps.hpp"

namespace herd::terminal {
namespace {

const std::string kFrameTop = "╔" + [] {
  std::string rule;
  for (int i = 0; i < 38; ++i) rule += "═";
  return rule;
}() + "╗";

// The C example's echo, with its second text moved on to column 30.
std::string cEcho(const std::string& number) {
  const std::string said = "You chose " + number;
  return said + std::string(29 - said.size(), ' ') + "(again?)";
}

class InstalledKit : public FrontEndSteps {};

TEST_P(InstalledKit, TheFrontEndHandsOverToTheModule) {
  ASSERT_TRUE(throughThePages(HERD_KIT_ROOT));
  playTheModule();
}

INSTANTIATE_TEST_SUITE_P(
    Modules, InstalledKit,
    ::testing::Values(
        // "2" and Enter typed ahead are the menu's first choice, read before
        // anything is typed at its prompt.
        ModuleRun{"ExampleInCppUnderHerdan",
                  "prefix/bin/herdan",
                  3,
                  "example",
                  {{"2\r", {kFrameTop, "║ 2  About this module", "Example main menu, built with the installed kit",
                            "Screen width: 80"}},
                   {"1\r", {"Keys typed ahead:"}},
                   {"7\r", {"No choice 7"}},
                   {"0\r", {"End of the main menu"}}}},
        ModuleRun{"ExampleInCUnderHerdnote",
                  "prefix/bin/herdnote",
                  4,
                  "example",
                  {{"", {"C main menu: took over the screen", "Constants part: C example", "Number, 0 to end:"}},
                   {"5\r", {cEcho("5")}},
                   {"0\r", {}}}},
        ModuleRun{"ReadmeExampleWithPkgConfigUnderHerdan",
                  "prefix/bin/herdan",
                  3,
                  "pkg-config",
                  {{"", {"Main menu", "Key ENTER to end"}}, {"\r", {}}}},
        ModuleRun{"ExampleInCWithPkgConfigUnderHerdnote",
                  "prefix/bin/herdnote",
                  4,
                  "pkg-config",
                  {{"-3\r", {"C main menu: took over the screen", cEcho("-3")}}, {"0\r", {}}}}),
    CaseName());

}  // namespace
}  // namespace herd::terminal

// Modules built outside the tree against the installed kit alone, each
// handed over to by an installed front-end in the folder of its module file:
// the examples (C++ in a project of C++ alone, C in one of C alone, both
// with CMake), and the README's example and the C example built with
// pkg-config. Each menu chains to a module of its own and back.
#include "kit/FrontEndSteps.hpp"

namespace herd::terminal {
namespace {

class InstalledKit : public FrontEndSteps {};

TEST_P(InstalledKit, TheFrontEndHandsOverToTheModule) {
  ASSERT_TRUE(throughThePages(HERD_KIT_ROOT));
  playTheModule();
}

// The C example's menu, then its "Note" module started with the Down arrow
// and Enter, a key back to the menu, and Enter there on its first line.
const std::vector<ModuleStep> kCExampleSteps{
    {"", {"C main menu \u00bb version 4", " Keys typed ahead", " Note", " End"}},
    {"\x1b[B\r", {"A main menu in C, built with the installed kit", "Any key goes back to the menu"}},
    {"x", {}},
    {"\r", {"Keys typed ahead: "}},
    {"\x1b", {}}};

INSTANTIATE_TEST_SUITE_P(
    Modules, InstalledKit,
    ::testing::Values(
        // The menu, "About" started by the Down arrow and Enter, a key back
        // to the menu and its first choice by number.
        ModuleRun{"ExampleInCppUnderHerdan",
                  "prefix/bin/herdan",
                  3,
                  "cpp-menu",
                  {{"", {"Main menu \u00b7 arrows, a number, Enter; Esc ends", "1  Keys typed ahead", "2  About",
                         "0  End"}},
                   {"\x1b[B\r", {"A main menu in C++, built with the installed kit", "Any key goes back to the menu"}},
                   {"x", {}},
                   {"1", {"Keys typed ahead:"}},
                   {"0", {}}}},
        ModuleRun{"ExampleInCUnderHerdnote", "prefix/bin/herdnote", 4, "c-menu", kCExampleSteps},
        ModuleRun{"ReadmeExampleWithPkgConfigUnderHerdan",
                  "prefix/bin/herdan",
                  3,
                  "pkg-config",
                  {{"", {"Main menu", "Any key ends"}}, {"x", {}}}},
        ModuleRun{"ExampleInCWithPkgConfigUnderHerdnote", "prefix/bin/herdnote", 4, "pkg-config", kCExampleSteps}),
    CaseName());

}  // namespace
}  // namespace herd::terminal

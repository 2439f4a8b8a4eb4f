// The hand-over on a real terminal. One that succeeds puts the demo
// main-menu module in the program's place: the same process on the same
// screen, with the keys typed ahead, and the module's end gives the terminal
// back as it was at the front-end's launch. One that fails reports one empty
// line below the last page's reply and gives the terminal back too.
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "terminal/PlayerTest.hpp"
#include "terminal/ScratchDirectory.hpp"

namespace herd::terminal {
namespace {

const std::string S = "$ console_player handover";
const std::string P = "Key ENTER to continue";

struct FailingModule {
  const char* name;
  friend void PrintTo(const FailingModule& c, std::ostream* out) { *out << c.name; }
  void (*make)(const std::filesystem::path& file);  // what stands under the module's name
  const char* report;
};

class FailingHandOver : public PlayerTest, public ::testing::WithParamInterface<FailingModule> {};

TEST_P(FailingHandOver, ReportsBelowTheReplyAndGivesTheTerminalBack) {
  ScratchDirectory directory;
  GetParam().make(directory.path() / "MENU.XMN");
  PtyOptions options;
  options.workingDirectory = directory.path().string();
  options.shellText = S + "\r\n";
  play({"handover", "MENU.XMN"}, options);
  ASSERT_TRUE(term().pump([&] { return term().cursorVisible() && term().screenShows(P); })) << term().screenDump();
  term().writeKeys("1\r");
  ASSERT_TRUE(expectCleanEnd());
  const std::string report = GetParam().report;
  awaitScreen({S, P + "1", "reply 1", "", report}, {5, static_cast<int>(report.size()) + 2});
  expectTerminalGivenBack();
}

INSTANTIATE_TEST_SUITE_P(
    Modules, FailingHandOver,
    ::testing::Values(FailingModule{"Missing", [](const std::filesystem::path&) {}, "Error 53  at pgm-ctr: 4242"},
                      FailingModule{"ADirectory",
                                    [](const std::filesystem::path& file) { std::filesystem::create_directory(file); },
                                    "Error 75  at pgm-ctr: 4242"},
                      FailingModule{"ShorterThanAHeader",
                                    [](const std::filesystem::path& file) { std::ofstream(file) << "not a module"; },
                                    "Error 206  at pgm-ctr: 4242"}),
    CaseName());

#ifdef HERD_RUN_DIRECTORY
const std::string kRunDirectory = HERD_RUN_DIRECTORY;
#else
const std::string kRunDirectory;
#endif

class HandOver : public PlayerTest {};

TEST_F(HandOver, TheModuleContinuesTheScreenAndGivesTheTerminalBack) {
  if (kRunDirectory.empty()) GTEST_SKIP() << "the demo main-menu modules are not part of this build";
  PtyOptions options;
  options.workingDirectory = kRunDirectory;
  options.shellText = S + "\r\n";
  play({"handover", "HRDN40MM.XMN"}, options);
  ASSERT_TRUE(term().pump([&] { return term().cursorVisible() && term().screenShows(P); })) << term().screenDump();
  // "42" is typed ahead of the module: the front-end may have read it already.
  term().writeKeys("1\r42");
  ASSERT_TRUE(waitShown("Key ENTER to end the demo42"));
  expectRows(1, {S, P + "1", "reply 1", "Demo main menu: took over the screen", "Module file: HRDN40MM.XMN",
                 "Process id: " + std::to_string(term().pid())});
  EXPECT_EQ(term().row(7).rfind("Keys typed ahead:", 0), 0u) << term().screenDump();
  expectCursor(8, 28);
  EXPECT_TRUE(term().cursorVisible());
  term().writeKeys("\r");
  ASSERT_TRUE(expectCleanEnd());
  expectCursor(9, 1);
  expectTerminalGivenBack();
}

}  // namespace
}  // namespace herd::terminal

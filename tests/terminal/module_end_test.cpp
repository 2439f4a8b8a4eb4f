// A main-menu module whose flags clear the break key (bit 14) is not ended
// by Ctrl+\ (the break key). It still ends through its ProgramEnd, with exit
// code 0, when its terminal goes away (no key will ever come) and when the
// system asks it to end (SIGTERM, SIGHUP): those are not the break key.
#include <cstdlib>
#include <ostream>
#include <string>

#include "terminal/DemoScreens.hpp"
#include "terminal/ScratchDirectory.hpp"
#include "terminal/TerminalTest.hpp"

namespace herd::terminal {
namespace {

using std::chrono::milliseconds;

const std::string kHerdan = HERD_PROGRAM_herdan;
const std::string kModulePacker = HERD_MODULE_PACKER;
const std::string kDemoMenu = HERD_DEMO_MENU;

// How much CPU time the module may use from the hang-up to its end: its
// end's own work, far less than a loop that spins on a terminal that is gone.
constexpr milliseconds kEndCpuBudget{4000};

std::string quoted(const std::string& text) { return "'" + text + "'"; }

struct EndCase {
  const char* name;
  friend void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }
  void (*end)(PtyHarness&);
  bool terminalStays;  // the modes and the screen can be looked at after the end
};

class ModuleWithoutTheBreakKey : public TerminalTest, public ::testing::WithParamInterface<EndCase> {
 protected:
  void SetUp() override {
    const std::string command = quoted(kModulePacker) + " --code " + quoted(kDemoMenu) + " --flags 0 --output " +
                                quoted((directory_.path() / "HRDN40MM.XMN").string());
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  ScratchDirectory directory_;
};

TEST_P(ModuleWithoutTheBreakKey, EndsWithExitCode0) {
  PtyOptions options;
  options.workingDirectory = directory_.path().string();
  launch(kHerdan, {}, options);
  ASSERT_TRUE(term().pump([&] { return term().cursorVisible() && term().screenShows("Key ENTER"); }))
      << term().screenDump();
  // herdan's three pages, then the module's menu; the break key typed
  // there is no key and ends nothing, the 5 after it chooses nothing.
  term().writeKeys("\r\r\r");
  ASSERT_TRUE(waitShown(demo::kTookOver));
  term().writeKeys("\x1c" "5");
  ASSERT_TRUE(waitShown("No choice: key 53 5"));

  const auto cpuBefore = term().cpuTimeSoFar();
  GetParam().end(term());
  if (GetParam().terminalStays) {
    ASSERT_TRUE(expectCleanEnd());
    expectTerminalGivenBack();
  } else {
    const auto status = term().waitExit();
    ASSERT_TRUE(status.has_value()) << "the module still runs after its terminal went away";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeStatus(*status);
    EXPECT_LT(term().cpuTimeInAll() - cpuBefore, kEndCpuBudget);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ModuleWithoutTheBreakKey,
    ::testing::Values(EndCase{"TerminalClosed", [](PtyHarness& harness) { harness.closeMaster(); }, false},
                      EndCase{"Terminate", [](PtyHarness& harness) { harness.kill(SIGTERM); }, true},
                      EndCase{"HangUpSignal", [](PtyHarness& harness) { harness.kill(SIGHUP); }, true}),
    CaseName());

}  // namespace
}  // namespace herd::terminal

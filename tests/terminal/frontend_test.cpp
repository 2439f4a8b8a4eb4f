// The two front-ends from launch to their end on a real terminal: each
// page's prompt where it waits (row, text and cursor), row 25 never written,
// then the hand-over: to the demo main-menu module, which takes the keys
// typed ahead and gives the terminal back, or, with no module in the
// directory, error 53 at the front-end's hand-over position.
#include <ostream>
#include <string>
#include <vector>

#include "terminal/ScratchDirectory.hpp"
#include "terminal/TerminalTest.hpp"

namespace herd::terminal {
namespace {

#ifdef HERD_PROGRAM_herdan
const std::string kHerdan = HERD_PROGRAM_herdan;
#else
const std::string kHerdan;
#endif
#ifdef HERD_PROGRAM_herdnote
const std::string kHerdnote = HERD_PROGRAM_herdnote;
#else
const std::string kHerdnote;
#endif
#ifdef HERD_RUN_DIRECTORY
const std::string kRunDirectory = HERD_RUN_DIRECTORY;
#else
const std::string kRunDirectory;
#endif

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

const std::string kContinue54 = blanks(54) + "Key ENTER to continue";
const std::string kContinue53 = blanks(53) + "Key ENTER to continue";
const std::string kMainMenu = blanks(50) + "Key ENTER to go to Main Menu";

// Where a page's prompt waits.
struct PromptStop {
  int row;
  const std::string& text;
  int column;  // the cursor's
};

struct FrontEnd {
  const char* name;
  friend void PrintTo(const FrontEnd& c, std::ostream* out) { *out << c.name; }
  const std::string& program;
  const char* identity;
  std::vector<PromptStop> prompts;
  const char* moduleFile;
  const char* missingModuleReport;
};

class FrontEndRun : public TerminalTest, public ::testing::WithParamInterface<FrontEnd> {
 protected:
  void SetUp() override {
    if (GetParam().program.empty()) GTEST_SKIP() << GetParam().name << " is not part of this build";
  }
  PtyHarness& launchIn(const std::string& directory) {
    PtyOptions options;
    options.workingDirectory = directory;
    options.shellText = std::string("$ ") + GetParam().name + "\r\n";
    return launch(GetParam().program, {}, options);
  }
  // Answers every page's prompt with Enter; the last with `lastReply`.
  bool answerEveryPage(const std::string& lastReply) {
    const auto& prompts = GetParam().prompts;
    for (std::size_t page = 0; page < prompts.size(); ++page) {
      const PromptStop& stop = prompts[page];
      const bool waiting = term().pump([&] {
        return term().cursorVisible() && term().cursor() == ScreenPosition{stop.row, stop.column} &&
               withoutTrailingBlanks(term().row(stop.row)) == stop.text;
      });
      if (!waiting) {
        ADD_FAILURE() << "page " << page + 1 << "'s prompt never waited at row " << stop.row << ", column "
                      << stop.column << "\n"
                      << term().screenDump();
        return false;
      }
      expectRow(25, "");
      EXPECT_FALSE(term().screenShows(GetParam().identity)) << "page " << page + 1 << " is drawn on a cleared screen";
      term().writeKeys(page + 1 < prompts.size() ? "\r" : lastReply);
    }
    return true;
  }
};

TEST_P(FrontEndRun, WithoutItsModuleEndsWithError53) {
  ScratchDirectory empty;
  launchIn(empty.path().string());
  ASSERT_TRUE(answerEveryPage("\r"));
  ASSERT_TRUE(expectCleanEnd());
  // The reply's line end and the report's each scrolled the window once.
  const std::string report = GetParam().missingModuleReport;
  expectRows(22, {GetParam().prompts.back().text, "", report, ""});
  expectCursor(24, static_cast<int>(report.size()) + 2);
  expectTerminalGivenBack();
}

TEST_P(FrontEndRun, TheDemoModuleTakesOverWithTheKeysTypedAhead) {
  if (kRunDirectory.empty()) GTEST_SKIP() << "the demo main-menu modules are not part of this build";
  launchIn(kRunDirectory);
  // "42" is typed ahead of the module: it is the module's reply.
  ASSERT_TRUE(answerEveryPage("\r42"));
  ASSERT_TRUE(waitShown("Key ENTER to end the demo42"));
  EXPECT_TRUE(term().screenShows(std::string("Module file: ") + GetParam().moduleFile)) << term().screenDump();
  EXPECT_TRUE(term().screenShows("Process id: " + std::to_string(term().pid()))) << term().screenDump();
  term().writeKeys("\r");
  ASSERT_TRUE(expectCleanEnd());
  expectRow(23, "Key ENTER to end the demo42");
  expectCursor(24, 1);
  expectTerminalGivenBack();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, FrontEndRun,
    ::testing::Values(FrontEnd{"herdan",
                               kHerdan,
                               "HERDAN40a, ver. 4.0a",
                               {{23, kContinue54, 76}, {24, kContinue54, 76}, {24, kMainMenu, 79}},
                               "HRDN40MM.XMN",
                               "Error 53  at pgm-ctr: 1106"},
                      FrontEnd{"herdnote",
                               kHerdnote,
                               "HERDAN40/HERDNOTE, 4.0a",
                               {{24, kContinue54, 76}, {24, kContinue53, 75}, {24, kContinue53, 75}, {24, kMainMenu, 79}},
                               "HRNT40MM.TBC",
                               "Error 53  at pgm-ctr: 1402"}),
    CaseName());

}  // namespace
}  // namespace herd::terminal

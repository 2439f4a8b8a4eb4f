// The two front-ends from launch to their end on a real terminal: each
// page where its prompt waits, all 25 rows as the page tables give them
// (row 25 never written) and the cursor, then the hand-over: to the demo
// main-menu module, which takes the keys typed ahead (a Down arrow moves its
// selection) and gives the terminal back, or, with no module in the directory, error 53 at the front-end's
// hand-over position. A reply at the first page either leads on to the
// second page or, when it does not convert, ends the run under the prompt.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "harness/ExpectedPages.hpp"
#include "terminal/DemoScreens.hpp"
#include "platform/protocol/Glyphs.hpp"
#include "terminal/ScratchDirectory.hpp"
#include "terminal/ShownPages.hpp"
#include "terminal/TerminalTest.hpp"

namespace herd::terminal {
namespace {

const std::string kHerdan = HERD_PROGRAM_herdan;
const std::string kHerdnote = HERD_PROGRAM_herdnote;
const std::string kRunDirectory = HERD_RUN_DIRECTORY;

using expected::PageTable;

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
  std::vector<PageTable> (*pages)();
  const char* moduleFile;
  const char* missingModuleReport;
};

class FrontEndRun : public TerminalTest, public ::testing::WithParamInterface<FrontEnd> {
 protected:
  void SetUp() override {
  }
  PtyHarness& launchIn(const std::string& directory) {
    PtyOptions options;
    options.workingDirectory = directory;
    options.shellText = std::string("$ ") + GetParam().name + "\r\n";
    return launch(GetParam().program, {}, options);
  }
  // Answers every page's prompt with Enter; the last with `lastReply`.
  // Each page, once its prompt waits, stands on the screen as its table
  // gives it.
  bool answerEveryPage(const std::string& lastReply) {
    const auto& prompts = GetParam().prompts;
    const std::vector<PageTable> pages = GetParam().pages();
    if (pages.size() != prompts.size()) {
      ADD_FAILURE() << pages.size() << " page tables for " << prompts.size() << " prompts";
      return false;
    }
    for (std::size_t page = 0; page < prompts.size(); ++page) {
      SCOPED_TRACE("page " + std::to_string(page + 1));
      const PromptStop& stop = prompts[page];
      const std::vector<std::string> shown = shownOnTerminal(pages[page]);
      const auto promptWaits = [&] {
        return term().cursorVisible() && term().cursor() == ScreenPosition{stop.row, stop.column} &&
               withoutTrailingBlanks(term().row(stop.row)) == stop.text;
      };
      // Two pages in a row may wait with the same prompt at the same place:
      // only the whole screen tells that the next page has been drawn.
      if (!term().pump([&] { return promptWaits() && showsEveryRow(shown); })) {
        if (!promptWaits()) {
          ADD_FAILURE() << "page " << page + 1 << "'s prompt never waited at row " << stop.row << ", column "
                        << stop.column << "\n"
                        << term().screenDump();
          return false;
        }
        expectRows(1, shown);
        return false;
      }
      expectRow(25, "");
      expectCursor(pages[page].cursorRow, pages[page].cursorColumn);
      EXPECT_FALSE(term().screenShows(GetParam().identity)) << "page " << page + 1 << " is drawn on a cleared screen";
      term().writeKeys(page + 1 < prompts.size() ? "\r" : lastReply);
    }
    return true;
  }
  // Every row of the screen reads as `rows` gives it.
  bool showsEveryRow(const std::vector<std::string>& rows) {
    for (int row = 1; row <= term().rows(); ++row)
      if (withoutTrailingBlanks(term().row(row)) != withoutTrailingBlanks(rows[static_cast<std::size_t>(row - 1)]))
        return false;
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
  // The shell's next line starts below the report.
  expectCursor(25, 1);
  expectTerminalGivenBack();
}

TEST_P(FrontEndRun, TheDemoModuleTakesOverWithTheKeysTypedAhead) {
  launchIn(kRunDirectory);
  // The Down arrow is typed ahead of the module: it moves the menu's
  // selection from the first choice to the second before anything else.
  ASSERT_TRUE(answerEveryPage("\r\x1b[B"));
  const CellColours selected{0, 7, false};
  ASSERT_TRUE(term().pump([&] { return term().colours(demo::kFirstChoiceRow + 1, 3) == selected; }))
      << term().screenDump();
  const std::vector<std::string> menu = demo::menuRows(GetParam().moduleFile, term().pid(), "");
  expectRows(1, {menu.begin(), menu.begin() + 3});
  EXPECT_EQ(term().row(4).rfind("Keys typed ahead:", 0), 0u) << term().screenDump();
  expectRows(5, {menu.begin() + 4, menu.end()});
  for (int column = 2; column <= 37; ++column) {
    EXPECT_EQ(term().colours(demo::kFirstChoiceRow, column), CellColours{}) << "column " << column;
    EXPECT_EQ(term().colours(demo::kFirstChoiceRow + 1, column), selected) << "column " << column;
  }
  term().writeKeys("\x1b");
  ASSERT_TRUE(expectCleanEnd());
  expectCursor(demo::kCursorRow, 1);
  expectTerminalGivenBack();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, FrontEndRun,
    ::testing::Values(FrontEnd{"herdan",
                               kHerdan,
                               "HERDAN40a, ver. 4.0a",
                               {{23, kContinue54, 76}, {24, kContinue54, 76}, {24, kMainMenu, 79}},
                               expected::herdanPages,
                               "HRDN40MM.XMN",
                               "Error 53  at pgm-ctr: 1106"},
                      FrontEnd{"herdnote",
                               kHerdnote,
                               "HERDAN40/HERDNOTE, 4.0a",
                               {{24, kContinue54, 76}, {24, kContinue53, 75}, {24, kContinue53, 75}, {24, kMainMenu, 79}},
                               expected::herdnotePages,
                               "HRNT40MM.TBC",
                               "Error 53  at pgm-ctr: 1402"}),
    CaseName());

// A reply typed at the first page's prompt.
struct FirstReply {
  const char* name;
  friend void PrintTo(const FirstReply& c, std::ostream* out) { *out << c.name; }
  const std::string& program;
  std::vector<PageTable> (*pages)();
  const char* reply;
  // Empty: the reply converts and the second page follows. Otherwise the
  // report that ends the run, on row 24, and the row where the prompt with
  // the reply stands then; every row between the two is empty.
  std::string report;
  int replyRow = 0;
};

class FirstReplyRun : public TerminalTest, public ::testing::WithParamInterface<FirstReply> {
 protected:
  void SetUp() override {
  }
};

TEST_P(FirstReplyRun, LeadsToTheSecondPageOrEndsTheRunUnderThePrompt) {
  const FirstReply& c = GetParam();
  const std::vector<PageTable> pages = c.pages();
  ASSERT_GE(pages.size(), 2U);
  const PageTable& first = pages.front();
  ScratchDirectory empty;
  PtyOptions options;
  options.workingDirectory = empty.path().string();
  launch(c.program, {}, options);
  const std::vector<std::string> firstShown = shownOnTerminal(first);
  ASSERT_TRUE(awaitScreen(firstShown, {first.cursorRow, first.cursorColumn}));

  term().writeKeys(std::string(c.reply) + "\r");
  if (c.report.empty()) {
    EXPECT_TRUE(awaitScreen(shownOnTerminal(pages[1]), {pages[1].cursorRow, pages[1].cursorColumn}));
    return;
  }
  ASSERT_TRUE(expectCleanEnd());
  // The first page stands above the reply, moved up by the scrolls of the
  // reply's line end and the report's: the second page is never drawn.
  const int moved = first.cursorRow - c.replyRow;
  ASSERT_GE(moved, 0);
  std::vector<std::string> rows;
  for (int row = 1; row < c.replyRow; ++row) rows.push_back(firstShown[static_cast<std::size_t>(row + moved - 1)]);
  rows.push_back(std::string(withoutTrailingBlanks(firstShown[static_cast<std::size_t>(first.cursorRow - 1)])) +
                 c.reply);
  rows.resize(23);
  rows.insert(rows.end(), {c.report, ""});
  expectRows(1, rows);
  expectCursor(25, 1);
  expectTerminalGivenBack();
}

// A reply that ends in column 80 leaves the cursor on the next row, so its
// line end leaves an empty row of its own, above the one before the report.
INSTANTIATE_TEST_SUITE_P(
    Replies, FirstReplyRun,
    ::testing::Values(FirstReply{"herdan_0", kHerdan, expected::herdanPages, "0", ""},
                      FirstReply{"herdan_1", kHerdan, expected::herdanPages, "1", ""},
                      FirstReply{"herdan_Minus7", kHerdan, expected::herdanPages, "-7", ""},
                      FirstReply{"herdan_2Point5", kHerdan, expected::herdanPages, "2.5", ""},
                      FirstReply{"herdan_40000", kHerdan, expected::herdanPages, "40000",
                                 "Error 6  at pgm-ctr: 642", 21},
                      FirstReply{"herdan_1E39", kHerdan, expected::herdanPages, "1E39",
                                 "Error 6  at pgm-ctr: 616", 22},
                      FirstReply{"herdnote_40000", kHerdnote, expected::herdnotePages, "40000",
                                 "Error 6  at pgm-ctr: 677", 21}),
    CaseName());

}  // namespace
}  // namespace herd::terminal

// The front-ends on terminals shorter than the 24 rows the pages use: the
// terminal shows the rows around the console's cursor, so every prompt
// waits in view with the cursor right after it, each row shown reads as the
// page table gives it, the error report of a reply that does not convert is
// on the terminal, and the shell's next line starts at column 1 below it.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "harness/ExpectedPages.hpp"
#include "terminal/ScratchDirectory.hpp"
#include "terminal/ShownPages.hpp"
#include "terminal/TerminalTest.hpp"

namespace herd::terminal {
namespace {

const std::string kHerdan = HERD_PROGRAM_herdan;
const std::string kHerdnote = HERD_PROGRAM_herdnote;

using expected::PageTable;

struct ShortCase {
  const char* name;
  friend void PrintTo(const ShortCase& c, std::ostream* out) { *out << c.name; }
  const std::string& program;
  std::vector<PageTable> (*pages)();
  int rows;
  const char* report;  // of the reply 99999 at the first page
  int replyRow;        // where the first page's prompt stands then, on 25 rows
};

class ShortTerminal : public TerminalTest, public ::testing::WithParamInterface<ShortCase> {
 protected:
  void SetUp() override {
    PtyOptions options;
    options.rows = GetParam().rows;
    options.workingDirectory = empty_.path().string();
    launch(GetParam().program, {}, options);
  }
  // The terminal shows `page` as the view of its last `rows` rows up to the
  // cursor's, the cursor shown right after the prompt.
  bool awaitPage(const PageTable& page) {
    const std::vector<std::string> shown = shownOnTerminal(page);
    const int rows = GetParam().rows;
    const int top = std::max(1, page.cursorRow - rows + 1);
    const auto viewShown = [&] {
      if (!term().cursorVisible() || term().cursor() != ScreenPosition{page.cursorRow - top + 1, page.cursorColumn})
        return false;
      for (int t = 1; t <= rows; ++t)
        if (withoutTrailingBlanks(term().row(t)) != withoutTrailingBlanks(shown[static_cast<std::size_t>(t + top - 2)]))
          return false;
      return true;
    };
    if (term().pump(viewShown)) return true;
    for (int t = 1; t <= rows; ++t) expectRow(t, shown[static_cast<std::size_t>(t + top - 2)]);
    expectCursor(page.cursorRow - top + 1, page.cursorColumn);
    return false;
  }
  ScratchDirectory empty_;
};

TEST_P(ShortTerminal, EveryPageWaitsInViewWithItsPrompt) {
  const std::vector<PageTable> pages = GetParam().pages();
  for (std::size_t page = 0; page < pages.size(); ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    ASSERT_TRUE(awaitPage(pages[page]));
    term().writeKeys("\r");
  }
  ASSERT_TRUE(expectCleanEnd());
  // The missing module's report, then the shell's next line.
  expectCursor(GetParam().rows, 1);
  expectRow(GetParam().rows - 1, GetParam().program == kHerdan ? "Error 53  at pgm-ctr: 1106" : "Error 53  at pgm-ctr: 1402");
  expectTerminalGivenBack();
}

TEST_P(ShortTerminal, AReplyThatDoesNotConvertIsReportedInView) {
  const ShortCase& c = GetParam();
  const std::vector<PageTable> pages = c.pages();
  const PageTable& first = pages.front();
  ASSERT_TRUE(awaitPage(first));
  term().writeKeys("99999\r");
  ASSERT_TRUE(expectCleanEnd());
  // The console's rows as a 25-row terminal would end: the first page moved
  // up by the scrolls of the reply's line end and the report's, the report
  // on row 24, the shell's line on row 25. This terminal shows the last of
  // them.
  const std::vector<std::string> firstShown = shownOnTerminal(first);
  const int moved = first.cursorRow - c.replyRow;
  std::vector<std::string> rows;
  for (int row = 1; row < c.replyRow; ++row) rows.push_back(firstShown[static_cast<std::size_t>(row + moved - 1)]);
  rows.push_back(std::string(withoutTrailingBlanks(firstShown[static_cast<std::size_t>(first.cursorRow - 1)])) + "99999");
  rows.resize(23);
  rows.insert(rows.end(), {c.report, ""});
  expectRows(1, std::vector<std::string>(rows.end() - c.rows, rows.end()));
  expectCursor(c.rows, 1);
  expectTerminalGivenBack();
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ShortTerminal,
    ::testing::Values(ShortCase{"herdan_20Rows", kHerdan, expected::herdanPages, 20, "Error 6  at pgm-ctr: 642", 21},
                      ShortCase{"herdan_10Rows", kHerdan, expected::herdanPages, 10, "Error 6  at pgm-ctr: 642", 21},
                      ShortCase{"herdnote_20Rows", kHerdnote, expected::herdnotePages, 20, "Error 6  at pgm-ctr: 677", 21},
                      ShortCase{"herdnote_10Rows", kHerdnote, expected::herdnotePages, 10, "Error 6  at pgm-ctr: 677", 21}),
    CaseName());

struct NarrowCase {
  const char* name;
  friend void PrintTo(const NarrowCase& c, std::ostream* out) { *out << c.name; }
  const std::string& program;
  std::size_t pages;
};

// A prompt waits on `terminal`: its cursor row holds "Key ENTER to ..."
// ending right before the cursor, on a screen other than `before`.
bool promptWaits(const PtyHarness& terminal, const std::vector<std::string>& before) {
  const ScreenPosition cursor = terminal.cursor();
  const std::string row = std::string(withoutTrailingBlanks(terminal.row(cursor.row)));
  return terminal.screen() != before && row.find("Key ENTER to ") != std::string::npos &&
         static_cast<int>(row.size()) == cursor.column - 1;
}

// `view` shows the rows of `tall` around its cursor, the cursor among them.
bool showsTheRowsAroundTheCursor(const PtyHarness& view, const PtyHarness& tall) {
  const ScreenPosition cursor = tall.cursor();
  const int top = std::max(1, cursor.row - view.rows() + 1);
  if (view.cursor() != ScreenPosition{cursor.row - top + 1, cursor.column}) return false;
  for (int t = 1; t <= view.rows(); ++t)
    if (view.row(t) != tall.row(t + top - 1)) return false;
  return true;
}

class NarrowShortTerminal : public ::testing::TestWithParam<NarrowCase> {};

// On 60 columns the console is 40 wide and the pages wrap as they do there:
// 10 rows show what 25 rows of the same width show around the cursor.
TEST_P(NarrowShortTerminal, ShowsWhatATallTerminalShowsAroundTheCursor) {
  ScratchDirectory empty;
  PtyOptions options;
  options.columns = 60;
  options.workingDirectory = empty.path().string();
  PtyHarness tall(options);
  options.rows = 10;
  PtyHarness view(options);
  tall.start(GetParam().program);
  view.start(GetParam().program);
  std::vector<std::string> before;
  for (std::size_t page = 1; page <= GetParam().pages; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    // Both are read in turn until both wait at the page's prompt.
    const auto bothWait = [&] { return promptWaits(tall, before) && showsTheRowsAroundTheCursor(view, tall); };
    const auto deadline = std::chrono::steady_clock::now() + kDefaultBound;
    while (!bothWait() && std::chrono::steady_clock::now() < deadline) {
      tall.pump(bothWait, 20ms);
      view.pump(bothWait, 20ms);
    }
    ASSERT_TRUE(bothWait()) << "10 rows:\n" << view.screenDump() << "25 rows:\n" << tall.screenDump();
    before = tall.screen();
    tall.writeKeys("\r");
    view.writeKeys("\r");
  }
  EXPECT_TRUE(tall.waitExit().has_value());
  const std::optional<int> status = view.waitExit();
  ASSERT_TRUE(status.has_value()) << view.screenDump();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeStatus(*status);
  // The last rows of both, and the shell's next line at column 1 below them.
  for (int t = 1; t <= view.rows(); ++t)
    EXPECT_EQ(view.row(t), tall.row(t + tall.rows() - view.rows())) << "row " << t << "\n" << view.screenDump();
  EXPECT_EQ(view.cursor(), (ScreenPosition{view.rows(), 1}));
}

INSTANTIATE_TEST_SUITE_P(Programs, NarrowShortTerminal,
                         ::testing::Values(NarrowCase{"herdan", kHerdan, 3}, NarrowCase{"herdnote", kHerdnote, 4}),
                         CaseName());

}  // namespace
}  // namespace herd::terminal

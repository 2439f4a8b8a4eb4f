// The front-ends on terminals shorter than the 24 rows the pages use: the
// terminal shows the rows around the console's cursor, so every prompt
// waits in view with the cursor right after it, each row shown reads as the
// page table gives it, the error report of a reply that does not convert is
// on the terminal, and the shell's next line starts at column 1 below it.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "pages/ExpectedPages.hpp"
#include "platform/protocol/Glyphs.hpp"
#include "terminal/ScratchDirectory.hpp"
#include "terminal/TerminalTest.hpp"

namespace herd::terminal {
namespace {

const std::string kHerdan = HERD_PROGRAM_herdan;
const std::string kHerdnote = HERD_PROGRAM_herdnote;

using expected::PageTable;

// Every row of a page (row 25 included) as the terminal shows it.
std::vector<std::string> shownOnTerminal(const PageTable& page) {
  std::vector<std::string> rows;
  for (const std::string& row : expected::expectedScreen(page)) {
    std::string shown;
    for (const char byte : row) shown += glyphBytes(GlyphSet::Utf8, static_cast<std::uint8_t>(byte));
    rows.push_back(shown);
  }
  return rows;
}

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

}  // namespace
}  // namespace herd::terminal

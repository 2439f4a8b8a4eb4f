/*
 * Turns the expected page tables into screen signatures and uses them to drive a front-end through
 * a terminal harness. promptWaits tests a signature against the emulated screen, and walkPages
 * holds back each Enter until that test has passed for the page before. launchBytesOf takes the
 * same walk to the first page and splits the raw output, which pageArguments puts ahead of a page
 * program's other arguments.
 */
#include "bench/FrontEndPages.hpp"

#include <stdexcept>

#include "harness/ExpectedPages.hpp"
#include "harness/ProcessWatch.hpp"

namespace herd::bench {
namespace {

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The page's longest stretch of plain ASCII text, away from the prompt: it
// reads the same on the emulated screen (UTF-8) as in the table (code page
// 437), and no two pages share it.
std::string markerOf(const expected::PageTable& page) {
  std::string longest;
  for (const expected::Row& row : page.rows) {
    if (row.row == page.cursorRow) continue;
    std::size_t start = 0;
    // Runs one index past the end, so a stretch that reaches the end of the row is closed like one
    // stopped by a non-ASCII byte. For ab, 0x82, cde: i = 2 closes "ab" and i = 6 closes "cde".
    for (std::size_t i = 0; i <= row.text.size(); ++i) {
      if (i < row.text.size() && static_cast<unsigned char>(row.text[i]) < 0x80) continue;
      std::string stretch = trimmed(std::string_view(row.text).substr(start, i - start));
      if (stretch.size() > longest.size()) longest = std::move(stretch);
      start = i + 1;
    }
  }
  return longest;
}

std::string promptOf(const expected::PageTable& page) {
  for (const expected::Row& row : page.rows)
    if (row.row == page.cursorRow) return trimmed(row.text);
  // With no row at the cursor, the empty prompt matches any row in promptWaits, so the cursor and
  // the marker alone decide.
  return {};
}

FrontEnd frontEndOf(std::string name, const std::string& program, const std::vector<expected::PageTable>& tables) {
  FrontEnd frontEnd{std::move(name), program, {}};
  for (const expected::PageTable& page : tables)
    frontEnd.pages.push_back({markerOf(page), promptOf(page), {page.cursorRow, page.cursorColumn}});
  return frontEnd;
}

}  // namespace

FrontEnd herdanFrontEnd(const std::string& program) {
  return frontEndOf("herdan", program, expected::herdanPages());
}

FrontEnd herdnoteFrontEnd(const std::string& program) {
  return frontEndOf("herdnote", program, expected::herdnotePages());
}

bool promptWaits(const terminal::PtyHarness& harness, const PageSignature& page) {
  return harness.cursorVisible() && harness.cursor() == page.promptCursor &&
         harness.row(page.promptCursor.row).find(page.prompt) != std::string::npos &&
         harness.screenShows(page.marker);
}

std::vector<ShownPage> walkPages(terminal::PtyHarness& harness, const FrontEnd& frontEnd, std::size_t count) {
  if (count == 0 || count > frontEnd.pages.size()) count = frontEnd.pages.size();
  std::vector<ShownPage> shown;
  harness.start(frontEnd.program);
  for (std::size_t i = 0; i < count; ++i) {
    ShownPage page;
    page.outputBefore = harness.output().size();
    // The launch itself brings the first page, so no key is sent for it.
    if (i > 0) harness.writeKeys(kEnterKey);
    if (!harness.pump([&] { return promptWaits(harness, frontEnd.pages[i]); }, kStepBound)) break;
    harness.pumpUntilQuiet(kDrawnQuiet, kStepBound);
    // Taken after the quiet wait, so bytes that trail the shown cursor count towards this page,
    // not the next.
    page.outputAtPrompt = harness.output().size();
    page.screen = harness.screen();
    shown.push_back(std::move(page));
  }
  return shown;
}

double peakResidentKibibytes(pid_t pid) {
  return terminal::procField("/proc/" + std::to_string(pid) + "/status", "VmHWM:");
}

LaunchBytes launchBytesOf(const FrontEnd& frontEnd) {
  constexpr std::string_view kAttributesQuery = "\x1b[c";
  terminal::PtyHarness harness;
  if (walkPages(harness, frontEnd, 1).size() != 1)
    throw std::runtime_error(frontEnd.name + "'s page 1 prompt did not come");
  // What came until the prompt waits: the bytes of the end come after it.
  const std::string output = harness.output();
  harness.writeKeys(kBreakKey);
  harness.waitExit(kStepBound);
  const std::size_t query = output.find(kAttributesQuery);
  // Both parts are later passed as program arguments, which end at their first NUL.
  if (query == std::string::npos || output.find('\0') != std::string::npos)
    throw std::runtime_error(frontEnd.name + " wrote no device attributes query, or a NUL byte");
  // The query stays in the first part: found at offset 10, its 3 bytes put the cut at 13.
  const std::size_t cut = query + kAttributesQuery.size();
  return {output.substr(0, cut), output.substr(cut)};
}

std::vector<std::string> pageArguments(const LaunchBytes& bytes, std::vector<std::string> more) {
  more.insert(more.begin(), {bytes.queries, bytes.page});
  return more;
}

}  // namespace herd::bench

#include <cstddef>
#include <string>
#include <vector>

#include "bench/FrontEndPages.hpp"
#include "bench/Measurements.hpp"
#include "bench/ScreenMinimum.hpp"

namespace herd::bench {
namespace {

// Output is the same byte for byte from run to run; a few runs confirm it,
// and a differing count would show as a range of ratios.
constexpr int kRounds = 3;
// The resize: the terminal grows, the page stays in its top-left cells.
constexpr int kResizedRows = 30;
constexpr int kResizedColumns = 100;
// After the repaint's prompt waits, the output must stay quiet this long
// before the repaint counts as whole.
constexpr std::chrono::milliseconds kRepaintQuiet{50};

// The whole run's bytes against the sum of its screens' tight minima.
void wholeRun(const FrontEnd& frontEnd, Paired& bytes) {
  terminal::PtyHarness harness;
  const std::vector<ShownPage> pages = walkPages(harness, frontEnd);
  harness.writeKeys(kBreakKey);
  harness.waitExit(kStepBound);
  if (pages.size() != frontEnd.pages.size()) return;
  std::size_t minimum = 0;
  for (const ShownPage& page : pages) minimum += minimumScreenBytes(page.screen, Moves::Relative);
  bytes.add(static_cast<double>(pages.back().outputAtPrompt), static_cast<double>(minimum));
}

// The bytes written after a resize at page 1's waiting prompt, until the
// prompt waits again and the output is quiet, against the minimum of the
// screen then shown.
void repaint(const FrontEnd& frontEnd, Paired& bytes) {
  terminal::PtyHarness harness;
  if (walkPages(harness, frontEnd, 1).size() != 1) return;
  const std::size_t before = harness.output().size();
  harness.resize(kResizedRows, kResizedColumns);
  const PageSignature& page = frontEnd.pages.front();
  const bool waits = harness.pump(
      [&] { return harness.output().size() > before && promptWaits(harness, page); }, kStepBound);
  harness.pumpUntilQuiet(kRepaintQuiet, kStepBound);
  const std::size_t written = harness.output().size() - before;
  const std::vector<std::string> screen = harness.screen();
  harness.writeKeys(kBreakKey);
  harness.waitExit(kStepBound);
  if (waits) bytes.add(static_cast<double>(written), static_cast<double>(minimumScreenBytes(screen, Moves::Relative)));
}

}  // namespace

void measureOutputBytes(const Programs& programs, ResultTable& table) {
  const FrontEnd herdan = herdanFrontEnd(programs.herdan);
  const FrontEnd herdnote = herdnoteFrontEnd(programs.herdnote);
  Paired herdanRepaint, herdanRun, herdnoteRun;
  for (int round = 0; round < kRounds; ++round) {
    repaint(herdan, herdanRepaint);
    wholeRun(herdan, herdanRun);
    wholeRun(herdnote, herdnoteRun);
  }
  table.section("Bytes written to the terminal (read on the pty master)");
  table.add({"herdan page 1, repaint after a resize", "the page's tight minimum", Unit::Bytes, herdanRepaint,
             Goal{1.1},
             "SIGWINCH (25x80 to " + std::to_string(kResizedRows) + "x" + std::to_string(kResizedColumns) +
                 ") at the waiting prompt; minimum: cell bytes, and the cheapest of CUP, CR LF, blanks, CUF and "
                 "CHA to each stretch of text"});
  const std::string runFloor = "sum of the screens' tight minima";
  table.add({"herdan, launch to the last prompt", runFloor, Unit::Bytes, herdanRun, Goal{1.05},
             "queries and every page; the tight minimum may also use CR LF, CUF and CHA"});
  table.add({"herdnote, launch to the last prompt", runFloor, Unit::Bytes, herdnoteRun, Goal{1.05}, ""});
}

}  // namespace herd::bench

#include <cstddef>
#include <string>
#include <vector>

#include "bench/FrontEndPages.hpp"
#include "bench/Measurements.hpp"
#include "bench/ScreenMinimum.hpp"

namespace herd::bench {
namespace {

// Output is the same byte for byte from run to run; a second run only
// confirms it, and a differing count would show as a spread in the samples.
constexpr int kRuns = 3;

// herdan's page 2 is the page of the front-ends that fills most cells.
constexpr std::size_t kFullScreenPage = 1;

struct RunBytes {
  Samples page;
  Samples pageMinimum;
  Samples run;
  Samples runMinimum;
  bool complete = true;
};

RunBytes measureFrontEnd(const FrontEnd& frontEnd, std::size_t pageIndex) {
  RunBytes bytes;
  for (int i = 0; i < kRuns; ++i) {
    terminal::PtyHarness harness;
    const std::vector<ShownPage> pages = walkPages(harness, frontEnd);
    harness.writeKeys(kBreakKey);
    harness.waitExit(kStepBound);
    if (pages.size() != frontEnd.pages.size()) {
      bytes.complete = false;
      continue;
    }
    std::size_t minimum = 0;
    for (const ShownPage& page : pages) minimum += minimumScreenBytes(page.screen);
    bytes.run.add(static_cast<double>(pages.back().outputAtPrompt));
    bytes.runMinimum.add(static_cast<double>(minimum));
    const ShownPage& page = pages[pageIndex];
    bytes.page.add(static_cast<double>(page.outputAtPrompt - page.outputBefore));
    bytes.pageMinimum.add(static_cast<double>(minimumScreenBytes(page.screen)));
  }
  return bytes;
}

// The note of a whole run: what it counts, or that a run fell short.
std::string complete(const RunBytes& bytes, std::string_view name) {
  if (!bytes.complete) return std::string(name) + " did not reach every page within the bound in every run";
  return "start-up queries and every page, Enter at each page but the last (whose Enter hands over: see 5)";
}

}  // namespace

void measureOutputBytes(const Programs& programs, ResultTable& table) {
  table.section("1-2. Bytes written to the terminal (read from the pty master), against the screen minimum");
  const char* minimumName = "minimum for the same screen";
  if (built(programs.herdan)) {
    const RunBytes herdan = measureFrontEnd(herdanFrontEnd(programs.herdan), kFullScreenPage);
    table.add({"herdan page 2, Enter to its prompt", herdan.page, minimumName, herdan.pageMinimum, Unit::Bytes,
               "from the Enter at page 1 until page 2's prompt waits: the reply's line end, the clear, the page, its prompt"});
    table.add({"herdan run, launch to the last prompt", herdan.run, "sum of the 3 screens' minima", herdan.runMinimum,
               Unit::Bytes, complete(herdan, "herdan")});
  } else {
    table.add({"herdan", {}, minimumName, {}, Unit::Bytes, "herdan is not built"});
  }
  if (built(programs.herdnote)) {
    const RunBytes herdnote = measureFrontEnd(herdnoteFrontEnd(programs.herdnote), kFullScreenPage);
    table.add({"herdnote run, launch to the last prompt", herdnote.run, "sum of the 4 screens' minima",
               herdnote.runMinimum, Unit::Bytes, complete(herdnote, "herdnote")});
  } else {
    table.add({"herdnote", {}, minimumName, {}, Unit::Bytes, "herdnote is not built"});
  }
}

}  // namespace herd::bench

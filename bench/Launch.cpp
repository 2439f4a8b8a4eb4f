#include <optional>
#include <string>
#include <vector>

#include "bench/FrontEndPages.hpp"
#include "bench/Measurements.hpp"
#include "bench/Timing.hpp"

namespace herd::bench {
namespace {

// Launches are a few milliseconds each; this many rounds keep two runs'
// medians within a few percent of each other.
constexpr int kRounds = 400;

struct Launch {
  double milliseconds;  // start (pty made, fork, exec) to page 1's prompt waiting
  double peakKibibytes; // VmHWM once the prompt waits
};

std::optional<Launch> launchOnce(const std::string& program, const std::vector<std::string>& arguments,
                                 const PageSignature& page) {
  terminal::PtyHarness harness;
  const Clock::time_point started = Clock::now();
  harness.start(program, arguments);
  if (!harness.pump([&] { return promptWaits(harness, page); }, kStepBound)) return std::nullopt;
  const double milliseconds = millisecondsBetween(started, Clock::now());
  const double peak = peakResidentKibibytes(harness.pid());
  harness.writeKeys(kBreakKey);
  harness.waitExit(kStepBound);
  return Launch{milliseconds, peak};
}

struct Subject {
  std::string program;
  std::vector<std::string> arguments;
};

struct PairResult {
  Paired time;
  Paired memory;
};

// One round: the program and the anchor, the first of them alternating from
// round to round so that neither always runs on the other's warm caches.
void pairOnce(const Subject& program, const Subject& anchor, const PageSignature& page, int round,
              PairResult& result) {
  std::optional<Launch> p, a;
  if (round % 2 == 0) {
    p = launchOnce(program.program, program.arguments, page);
    a = launchOnce(anchor.program, anchor.arguments, page);
  } else {
    a = launchOnce(anchor.program, anchor.arguments, page);
    p = launchOnce(program.program, program.arguments, page);
  }
  if (!p || !a) return;
  result.time.add(p->milliseconds, a->milliseconds);
  result.memory.add(p->peakKibibytes, a->peakKibibytes);
}

}  // namespace

void measureLaunch(const Programs& programs, ResultTable& table) {
  const FrontEnd herdan = herdanFrontEnd(programs.herdan);
  const FrontEnd herdnote = herdnoteFrontEnd(programs.herdnote);
  const LaunchBytes herdanBytes = launchBytesOf(herdan);
  const LaunchBytes herdnoteBytes = launchBytesOf(herdnote);
  const Subject cHerdan{programs.pageC, pageArguments(herdanBytes)};
  const Subject cHerdnote{programs.pageC, pageArguments(herdnoteBytes)};
  const Subject cxxHerdan{programs.pageCxx, pageArguments(herdanBytes)};

  PairResult herdanPair, herdnotePair, cxxPair;
  for (int round = 0; round < kRounds; ++round) {
    pairOnce({herdan.program, {}}, cHerdan, herdan.pages.front(), round, herdanPair);
    pairOnce({herdnote.program, {}}, cHerdnote, herdnote.pages.front(), round, herdnotePair);
    pairOnce(cxxHerdan, cHerdan, herdan.pages.front(), round, cxxPair);
  }

  const std::string floor = "C page program";
  const Goal goal{1.10};
  table.section("Launch to page 1's prompt waiting (pty made, fork, exec, queries answered by libvterm, page drawn)");
  table.add({"herdan", floor, Unit::Milliseconds, herdanPair.time, goal,
             "floor: raw mode, the program's own query bytes, the answers read to the device attributes, "
             "its own page bytes"});
  table.add({"herdnote", floor, Unit::Milliseconds, herdnotePair.time, goal, ""});
  table.add({"C++ page program, front-ends' linkage", floor, Unit::Milliseconds, cxxPair.time, std::nullopt,
             "the same program in C++ with the front-ends' link options: what the language's run time costs"});
  table.section("Peak resident memory at page 1's prompt (VmHWM of /proc/PID/status while the prompt waits)");
  table.add({"herdan", floor, Unit::Kibibytes, herdanPair.memory, goal, ""});
  table.add({"herdnote", floor, Unit::Kibibytes, herdnotePair.memory, goal, ""});
  table.add({"C++ page program, front-ends' linkage", floor, Unit::Kibibytes, cxxPair.memory, std::nullopt, ""});
}

}  // namespace herd::bench

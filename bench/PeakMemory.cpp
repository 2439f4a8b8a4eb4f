#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "bench/FrontEndPages.hpp"
#include "bench/Measurements.hpp"

namespace herd::bench {
namespace {

// Peak resident memory hardly moves from run to run; a few runs show that.
constexpr int kRuns = 5;

using Drive = std::function<bool(terminal::PtyHarness&)>;

// Runs one program to its end as `drive` leads it and adds its peak
// resident memory (ru_maxrss from wait4, KiB), when it ended.
void peakOnce(const Programs& programs, const Drive& drive, Samples& samples) {
  terminal::PtyOptions options;
  options.workingDirectory = programs.runDirectory;
  terminal::PtyHarness harness(options);
  if (!drive(harness)) return;
  if (harness.waitExit(kStepBound)) samples.add(static_cast<double>(harness.usage().ru_maxrss));
}

// A child's peak counts the memory it was forked with: the exec folds the
// forked copy's peak into the process's. A child that ends at once after
// fork shows that floor; every figure below is the larger of it and the
// program's own peak, so a floor under the anchor's figure leaves the
// figures the programs' own.
void forkFloorOnce(Samples& samples) {
  const pid_t child = fork();
  if (child < 0) return;
  if (child == 0) _exit(0);
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) == child) samples.add(static_cast<double>(usage.ru_maxrss));
}

// Every page, then the break key at the last prompt: the front-end alone.
Drive frontEndAlone(const FrontEnd& frontEnd) {
  return [frontEnd](terminal::PtyHarness& harness) {
    if (walkPages(harness, frontEnd).size() != frontEnd.pages.size()) return false;
    harness.writeKeys(kBreakKey);
    return true;
  };
}

// Waits until the cursor, hidden since `fromChange`, is shown again (a
// prompt of the module waits), then ends the prompt with Enter.
bool endModulePrompt(terminal::PtyHarness& harness, std::size_t fromChange) {
  const bool waits = harness.pump(
      [&] {
        const auto& changes = harness.cursorVisibilityChanges();
        bool hidden = false;
        for (std::size_t i = fromChange; i < changes.size(); ++i) {
          if (!changes[i]) hidden = true;
          else if (hidden) return true;
        }
        return false;
      },
      kStepBound);
  harness.writeKeys(kEnterKey);
  return waits;
}

// Every page, Enter at the last: the hand-over, then the module to its end.
Drive frontEndThenModule(const FrontEnd& frontEnd) {
  return [frontEnd](terminal::PtyHarness& harness) {
    if (walkPages(harness, frontEnd).size() != frontEnd.pages.size()) return false;
    const std::size_t changes = harness.cursorVisibilityChanges().size();
    harness.writeKeys(kEnterKey);
    return endModulePrompt(harness, changes);
  };
}

Drive startedAlone(const std::string& program) {
  return [program](terminal::PtyHarness& harness) {
    harness.start(program);
    return true;
  };
}

Drive moduleAlone(const std::string& program) {
  return [program](terminal::PtyHarness& harness) {
    harness.start(program);
    return endModulePrompt(harness, 0);
  };
}

}  // namespace

void measurePeakMemory(const Programs& programs, ResultTable& table) {
  table.section("6. Peak resident memory (ru_maxrss from wait4)");
  const std::string anchorName = "tty_one_byte";
  if (!built(programs.ttyOneByte)) {
    table.add({"peak memory", {}, anchorName, {}, Unit::Kibibytes, "the anchor is not built"});
    return;
  }
  struct Subject {
    std::string measure;
    bool ready;
    std::string missing;
    Drive drive;
    Samples peak;
  };
  const FrontEnd herdan = herdanFrontEnd(programs.herdan);
  const FrontEnd herdnote = herdnoteFrontEnd(programs.herdnote);
  const bool haveModule =
      built(programs.demoModule) && fileThere(programs.runDirectory + "/HRDN40MM.XMN");
  std::vector<Subject> subjects{
      {"herdan, all pages, break at the last", built(programs.herdan), "herdan is not built",
       frontEndAlone(herdan), {}},
      {"herdnote, all pages, break at the last", built(programs.herdnote), "herdnote is not built",
       frontEndAlone(herdnote), {}},
      {"demo module started directly, to its end", built(programs.demoModule),
       "the demo module's executable is not built", moduleAlone(programs.demoModule), {}},
      {"herdan handing over to the demo module, to its end", built(programs.herdan) && haveModule,
       "herdan or the demo module is not built", frontEndThenModule(herdan), {}},
  };
  Samples anchor, forkFloor;
  for (int i = 0; i < kRuns; ++i) {
    forkFloorOnce(forkFloor);
    peakOnce(programs, startedAlone(programs.ttyOneByte), anchor);
    for (Subject& subject : subjects)
      if (subject.ready) peakOnce(programs, subject.drive, subject.peak);
  }
  for (Subject& subject : subjects)
    table.add({subject.measure, subject.peak, anchorName, anchor, Unit::Kibibytes,
               subject.ready ? "" : subject.missing});
  const bool floorBelow = forkFloor.count() > 0 && forkFloor.median() < anchor.median();
  table.add({"floor: a child ending right after fork", forkFloor, anchorName, anchor, Unit::Kibibytes,
             floorBelow ? "below the anchor: every figure above is the program's own peak"
                        : "NOT below the anchor: the figures above are this process's forked memory, not the programs'"});
}

}  // namespace herd::bench

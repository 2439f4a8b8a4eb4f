#include <optional>
#include <string>

#include "bench/FrontEndPages.hpp"
#include "bench/Measurements.hpp"
#include "bench/Timing.hpp"

namespace herd::bench {
namespace {

constexpr int kHandOvers = 60;

struct HandOverTimes {
  Samples firstOutput;   // ms to the module's first byte
  Samples promptWaits;   // ms to the module's prompt waiting (cursor shown)
  int merged = 0;        // samples where the front-end's last bytes and the module's came in one read
};

// Watches the cursor's visibility from `fromChange` on: the front-end's
// last flush hides the cursor (its reply is ended), the module's prompt
// shows it again. Bytes read after the read that brought the hiding are the
// module's.
class ModuleWatch {
 public:
  ModuleWatch(const terminal::PtyHarness& harness, std::size_t fromChange)
      : harness_(harness), fromChange_(fromChange) {}

  // Called after every read; true once the module's prompt waits.
  bool update() {
    const auto& changes = harness_.cursorVisibilityChanges();
    const Clock::time_point now = Clock::now();
    bool shownAgain = false;
    for (std::size_t i = fromChange_; i < changes.size(); ++i) {
      if (!changes[i] && !hideSeen_) {
        hideSeen_ = true;
        outputAtHide_ = harness_.output().size();
      } else if (changes[i] && hideSeen_) {
        shownAgain = true;
      }
    }
    fromChange_ = changes.size();
    if (hideSeen_ && !firstOutput_ && harness_.output().size() > outputAtHide_) firstOutput_ = now;
    if (shownAgain && !firstOutput_) {
      firstOutput_ = now;
      merged_ = true;
    }
    if (shownAgain && !promptWaits_) promptWaits_ = now;
    return promptWaits_.has_value();
  }

  const std::optional<Clock::time_point>& firstOutput() const { return firstOutput_; }
  const std::optional<Clock::time_point>& promptWaits() const { return promptWaits_; }
  bool merged() const { return merged_; }

 private:
  const terminal::PtyHarness& harness_;
  std::size_t fromChange_;
  bool hideSeen_ = false;
  std::size_t outputAtHide_ = 0;
  bool merged_ = false;
  std::optional<Clock::time_point> firstOutput_;
  std::optional<Clock::time_point> promptWaits_;
};

terminal::PtyOptions inRunDirectory(const Programs& programs) {
  terminal::PtyOptions options;
  options.workingDirectory = programs.runDirectory;
  return options;
}

void handOverOnce(const Programs& programs, const FrontEnd& frontEnd, HandOverTimes& times) {
  terminal::PtyHarness harness(inRunDirectory(programs));
  if (walkPages(harness, frontEnd).size() != frontEnd.pages.size()) return;
  ModuleWatch watch(harness, harness.cursorVisibilityChanges().size());
  const Clock::time_point entered = Clock::now();
  harness.writeKeys(kEnterKey);
  if (harness.pump([&] { return watch.update(); }, kStepBound)) {
    times.firstOutput.add(millisecondsBetween(entered, *watch.firstOutput()));
    times.promptWaits.add(millisecondsBetween(entered, *watch.promptWaits()));
    if (watch.merged()) ++times.merged;
  }
  harness.writeKeys(kEnterKey);
  harness.waitExit(kStepBound);
}

// The module's executable started directly: its first byte is its own
// start-up's, its prompt waits once it has shown what it received.
void bareStartOnce(const Programs& programs, HandOverTimes& times) {
  terminal::PtyHarness harness(inRunDirectory(programs));
  // The emulator starts with the cursor shown: the module hides it at open
  // and shows it at its prompt.
  ModuleWatch watch(harness, 0);
  std::optional<Clock::time_point> firstByte;
  const Clock::time_point launched = Clock::now();
  harness.start(programs.demoModule);
  const bool waits = harness.pump(
      [&] {
        if (!firstByte && !harness.output().empty()) firstByte = Clock::now();
        return watch.update();
      },
      kStepBound);
  if (waits && firstByte) {
    times.firstOutput.add(millisecondsBetween(launched, *firstByte));
    times.promptWaits.add(millisecondsBetween(launched, *watch.promptWaits()));
  }
  harness.writeKeys(kEnterKey);
  harness.waitExit(kStepBound);
}

}  // namespace

void measureHandOver(const Programs& programs, ResultTable& table) {
  table.section("5. Hand-over: Enter at herdan's last prompt until the demo module's output, against the module "
                "started directly");
  const std::string anchorName = "module run directly";
  const std::string moduleFile = programs.runDirectory + "/HRDN40MM.XMN";
  std::string missing;
  if (!built(programs.herdan)) missing = "herdan is not built";
  else if (!built(programs.demoModule)) missing = "the demo module's executable is not built";
  else if (!fileThere(moduleFile)) missing = "the module file " + moduleFile + " is not there";
  if (!missing.empty()) {
    table.add({"hand-over", {}, anchorName, {}, Unit::Milliseconds, missing});
    return;
  }

  const FrontEnd herdan = herdanFrontEnd(programs.herdan);
  HandOverTimes handOver, bare;
  for (int i = 0; i < kHandOvers; ++i) {
    bareStartOnce(programs, bare);
    handOverOnce(programs, herdan, handOver);
  }
  table.add({"Enter to the module's first output", handOver.firstOutput, anchorName + ": 1st byte",
             bare.firstOutput, Unit::Milliseconds,
             "first output: the first read after the one that brought the front-end's last flush (cursor hidden); "
             "in one read with it: " +
                 std::to_string(handOver.merged) + " of " + std::to_string(handOver.firstOutput.count())});
  table.add({"Enter to the module's prompt waiting", handOver.promptWaits, anchorName + ": prompt",
             bare.promptWaits, Unit::Milliseconds, ""});
}

}  // namespace herd::bench

#include <functional>
#include <optional>
#include <string>

#include "bench/FrontEndPages.hpp"
#include "bench/Measurements.hpp"
#include "bench/Timing.hpp"

namespace herd::bench {
namespace {

// Launches of each program, interleaved with the anchor's so that a change
// of the machine's load falls on both alike.
constexpr int kLaunches = 200;
// A terminal that never answers makes the program wait out its bound on
// every launch; a few launches show that bound.
constexpr int kUnansweredLaunches = 5;

struct LaunchTimes {
  Samples firstByte;  // ms from start (pty made, fork, exec) to the first byte read
  Samples ready;      // ms from start to `ready` holding
};

// One launch of `program`: the time to its first byte, and to `ready` when
// one is given; then the program is ended with `endKeys` (nothing: it ends
// by itself).
void launchOnce(const std::string& program, terminal::QueryAnswers answers,
                const std::function<bool(const terminal::PtyHarness&)>& ready, std::string_view endKeys,
                LaunchTimes& times) {
  terminal::PtyOptions options;
  options.answers = answers;
  terminal::PtyHarness harness(options);
  std::optional<Clock::time_point> firstByte;
  std::optional<Clock::time_point> readyAt;
  const Clock::time_point launched = Clock::now();
  harness.start(program);
  harness.pump(
      [&] {
        if (!firstByte && !harness.output().empty()) firstByte = Clock::now();
        if (firstByte && !readyAt && ready && ready(harness)) readyAt = Clock::now();
        return firstByte && (readyAt || !ready);
      },
      kStepBound);
  if (firstByte) times.firstByte.add(millisecondsBetween(launched, *firstByte));
  if (readyAt) times.ready.add(millisecondsBetween(launched, *readyAt));
  if (!endKeys.empty()) harness.writeKeys(endKeys);
  harness.waitExit(kStepBound);
}

std::function<bool(const terminal::PtyHarness&)> firstPromptOf(const FrontEnd& frontEnd) {
  const PageSignature page = frontEnd.pages.front();
  return [page](const terminal::PtyHarness& harness) { return promptWaits(harness, page); };
}

}  // namespace

void measureLaunchTime(const Programs& programs, ResultTable& table) {
  table.section("3. Launch on a pty: start (pty made, fork, exec) to the first byte read on the master / to page 1's "
                "prompt waiting");
  const std::string anchorName = "tty_one_byte, to its byte";
  if (!built(programs.ttyOneByte)) {
    table.add({"launch", {}, anchorName, {}, Unit::Milliseconds, "the anchor is not built"});
    return;
  }
  const bool haveHerdan = built(programs.herdan);
  const bool haveHerdnote = built(programs.herdnote);
  const FrontEnd herdan = herdanFrontEnd(programs.herdan);
  const FrontEnd herdnote = herdnoteFrontEnd(programs.herdnote);
  const auto answered = terminal::QueryAnswers::All;

  LaunchTimes anchor, herdanTimes, herdnoteTimes;
  for (int i = 0; i < kLaunches; ++i) {
    launchOnce(programs.ttyOneByte, answered, nullptr, {}, anchor);
    if (haveHerdan) launchOnce(herdan.program, answered, firstPromptOf(herdan), kBreakKey, herdanTimes);
    if (haveHerdnote) launchOnce(herdnote.program, answered, firstPromptOf(herdnote), kBreakKey, herdnoteTimes);
  }
  LaunchTimes unansweredAnchor, unanswered;
  if (haveHerdan) {
    for (int i = 0; i < kUnansweredLaunches; ++i) {
      launchOnce(programs.ttyOneByte, terminal::QueryAnswers::None, nullptr, {}, unansweredAnchor);
      launchOnce(herdan.program, terminal::QueryAnswers::None, firstPromptOf(herdan), kBreakKey, unanswered);
    }
  }

  const std::string answeredNote = "the emulator (libvterm) answers the cursor report and the device attributes";
  if (haveHerdan) {
    table.add({"herdan, to its first byte", herdanTimes.firstByte, anchorName, anchor.firstByte,
               Unit::Milliseconds, answeredNote});
    table.add({"herdan, to page 1's prompt waiting", herdanTimes.ready, anchorName, anchor.firstByte,
               Unit::Milliseconds, ""});
    table.add({"herdan, terminal never answers: to the prompt", unanswered.ready, anchorName,
               unansweredAnchor.firstByte, Unit::Milliseconds,
               "no answer to the cursor report: the program waits out its bound, then starts on the last row"});
  } else {
    table.add({"herdan", {}, anchorName, anchor.firstByte, Unit::Milliseconds, "herdan is not built"});
  }
  if (haveHerdnote) {
    table.add({"herdnote, to its first byte", herdnoteTimes.firstByte, anchorName, anchor.firstByte,
               Unit::Milliseconds, answeredNote});
    table.add({"herdnote, to page 1's prompt waiting", herdnoteTimes.ready, anchorName, anchor.firstByte,
               Unit::Milliseconds, ""});
  } else {
    table.add({"herdnote", {}, anchorName, anchor.firstByte, Unit::Milliseconds, "herdnote is not built"});
  }
}

}  // namespace herd::bench

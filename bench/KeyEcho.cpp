#include <functional>
#include <string>

#include "bench/FrontEndPages.hpp"
#include "bench/Measurements.hpp"
#include "bench/Timing.hpp"

namespace herd::bench {
namespace {

// Keys typed at each program, alternating with the anchor's. A typed
// character and a Backspace take turns, so the reply never reaches its cap
// and every key has an echo.
constexpr int kKeyPairs = 500;
// The anchor writes this byte once its terminal is in raw mode.
constexpr char kEchoReady = '>';

constexpr std::string_view kTypedKey = "x";
constexpr std::string_view kBackspaceKey = "\x7f";

// Writes `key` and pumps until `echoed` holds; adds the time in
// microseconds, nothing when the echo did not come within the bound.
void timeKey(terminal::PtyHarness& harness, std::string_view key, const std::function<bool()>& echoed,
             Samples& samples) {
  const Clock::time_point sent = Clock::now();
  harness.writeKeys(key);
  if (harness.pump(echoed, kStepBound)) samples.add(microsecondsBetween(sent, Clock::now()));
}

// The character in `column` of an ASCII row.
char cellOf(const std::string& row, int column) {
  const auto index = static_cast<std::size_t>(column - 1);
  return index < row.size() ? row[index] : '\0';
}

}  // namespace

void measureKeyEcho(const Programs& programs, ResultTable& table) {
  table.section("4. Key echo: a key written to the master until its echo is read back, at a waiting prompt");
  const std::string anchorName = "raw_echo, raw-mode echo loop";
  if (!built(programs.rawEcho)) {
    table.add({"key echo", {}, anchorName, {}, Unit::Microseconds, "the anchor is not built"});
    return;
  }
  terminal::PtyHarness anchor;
  anchor.start(programs.rawEcho);
  const bool anchorReady =
      anchor.pump([&] { return anchor.output().find(kEchoReady) != std::string::npos; }, kStepBound);

  const bool haveHerdan = built(programs.herdan);
  terminal::PtyHarness herdan;
  const FrontEnd frontEnd = herdanFrontEnd(programs.herdan);
  const PageSignature& page = frontEnd.pages.front();
  bool herdanReady = false;
  if (haveHerdan) {
    herdan.start(frontEnd.program);
    herdanReady = herdan.pump([&] { return promptWaits(herdan, page); }, kStepBound);
  }

  // The reply is echoed where the prompt left the cursor.
  const int row = page.promptCursor.row;
  const int column = page.promptCursor.column;
  Samples anchorTimes, herdanTimes;
  for (int i = 0; i < 2 * kKeyPairs; ++i) {
    const std::string_view key = i % 2 == 0 ? kTypedKey : kBackspaceKey;
    if (anchorReady) {
      const std::size_t before = anchor.output().size();
      timeKey(anchor, key, [&] { return anchor.output().size() > before; }, anchorTimes);
    }
    if (herdanReady) {
      const bool typed = key == kTypedKey;
      const terminal::ScreenPosition after{row, typed ? column + 1 : column};
      const char shown = typed ? kTypedKey[0] : ' ';
      timeKey(herdan, key, [&] { return herdan.cursor() == after && cellOf(herdan.row(row), column) == shown; },
              herdanTimes);
    }
  }
  anchor.writeKeys(kBreakKey);
  anchor.waitExit(kStepBound);
  if (haveHerdan) {
    herdan.writeKeys(kBreakKey);
    herdan.waitExit(kStepBound);
  }

  std::string note = "keys alternate 'x' and Backspace; herdan: until the cell and the cursor show the echo";
  if (!haveHerdan) note = "herdan is not built";
  else if (!herdanReady) note = "herdan's page 1 prompt did not come within the bound";
  table.add({"herdan page 1 prompt", herdanTimes, anchorName, anchorTimes, Unit::Microseconds, note});
}

}  // namespace herd::bench
